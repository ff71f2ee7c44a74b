# What makes two builds of the same commit ship the same bytes, whoever builds them, where,
# when and under which umask. Included from the top CMakeLists.txt after
# source_date_epoch.cmake, before any directory that links or packages.
include_guard(GLOBAL)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Debug information names the directories a build ran in, and the linker's build id is a
  # hash over the whole file, debug information included, so a build with -g (Debug and
  # RelWithDebInfo, or Debian's CXXFLAGS) differs with its path even once stripped. Source
  # paths are written relative to the source tree instead; the same map covers __FILE__.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
  # A build that stamps its own date or time into the program can never be repeated.
  add_compile_options(-Wdate-time)
endif()

if(MINGW)
  # The PE header's time stamp (and the checksum over it) would carry the time of the link.
  # Without it the file depends on nothing but its inputs, however old the build directory.
  # Appended to the toolchain's -static, never replacing it.
  add_link_options(LINKER:--no-insert-timestamp)
endif()

# Directories that an install creates get these permissions whatever the umask of whoever
# packages, as the files already do (install() gives them 644 and 755).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# cpack reads cmake/cpack_project_config.cmake before it makes each package; CPack writes
# every CPACK_ variable into the build's CPackConfig.cmake, which is how the time reaches it.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_project_config.cmake)
set(CPACK_HB_SOURCE_DATE_EPOCH "${HB_SOURCE_DATE_EPOCH}")
