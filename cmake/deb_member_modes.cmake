# Run by cpack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS): gives each
# member of the package's ar container (debian-binary, control.tar.gz, data.tar.gz) the mode
# 100644, as dpkg-deb writes it.
#
# CPack writes each member to a file of its own first and copies that file's mode into the
# member's header, so under a umask of 002 the package says 100664 and differs from the same
# package made under 022. CPack has no setting for it; the mode field is eight ASCII bytes at
# a fixed place in each 60-byte member header, overwritten in place here.
cmake_minimum_required(VERSION 3.25)

set(_hb_mode_file "${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode")
file(WRITE "${_hb_mode_file}" "100644  ")

foreach(_hb_package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _hb_package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${_hb_package}" _hb_magic LIMIT 8)
  if(NOT _hb_magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${_hb_package}: not an ar archive (starts with \"${_hb_magic}\")")
  endif()
  file(SIZE "${_hb_package}" _hb_size)
  # An ar member header: name (16 bytes), time (12), owner (6), group (6), mode (8), size
  # (10), and the two bytes "`\n"; the member's data follows, padded to an even length.
  set(_hb_offset 8)
  while(_hb_offset LESS _hb_size)
    file(READ "${_hb_package}" _hb_header OFFSET ${_hb_offset} LIMIT 60 HEX)
    string(SUBSTRING "${_hb_header}" 116 4 _hb_end)
    if(NOT _hb_end STREQUAL "600a")
      message(FATAL_ERROR "${_hb_package}: no ar member header at offset ${_hb_offset}")
    endif()
    file(READ "${_hb_package}" _hb_member_size OFFSET ${_hb_offset} LIMIT 58)
    string(SUBSTRING "${_hb_member_size}" 48 10 _hb_member_size)
    string(STRIP "${_hb_member_size}" _hb_member_size)
    if(NOT _hb_member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${_hb_package}: ar member at offset ${_hb_offset} has the size "
                          "\"${_hb_member_size}\"")
    endif()
    math(EXPR _hb_mode_offset "${_hb_offset} + 40")
    execute_process(
      COMMAND dd of=${_hb_package} bs=1 seek=${_hb_mode_offset} count=8 conv=notrunc status=none
      INPUT_FILE "${_hb_mode_file}"
      RESULT_VARIABLE _hb_result)
    if(NOT _hb_result EQUAL 0)
      message(FATAL_ERROR "${_hb_package}: could not write the mode of the ar member at "
                          "offset ${_hb_offset} (dd: ${_hb_result})")
    endif()
    math(EXPR _hb_offset "${_hb_offset} + 60 + ${_hb_member_size} + ${_hb_member_size} % 2")
  endwhile()
endforeach()
