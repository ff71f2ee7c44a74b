# Fails when a test module in DIR (test_*.py) is not among REGISTERED, the modules CTest
# was configured with: a module added since then would otherwise be left out of a suite
# run without a word, until the next build configures the folder again.
#   cmake -DDIR=<folder> -DREGISTERED=<module,module,...> -DPRESET=<preset> -P check_registered_modules.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" REGISTERED "${REGISTERED}")
file(GLOB _files ${DIR}/test_*.py)
set(_missing)
foreach(_file ${_files})
  get_filename_component(_module ${_file} NAME_WE)
  if(NOT _module IN_LIST REGISTERED)
    list(APPEND _missing ${_module})
  endif()
endforeach()
if(_missing)
  list(JOIN _missing ", " _names)
  message(FATAL_ERROR "${DIR} holds test modules that CTest does not know yet: ${_names}. "
                      "Build the preset first (cmake --build --preset ${PRESET}), which configures "
                      "it again and registers them, then run the suite.")
endif()
