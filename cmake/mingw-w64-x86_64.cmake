# Cross-compiles for 64-bit Windows with Debian's mingw-w64. The win32 thread model: the
# toolkit runs on one thread, and the posix model would link its thread library (some
# 25 KiB) into every executable for nothing.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HB_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HB_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${HB_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${HB_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${HB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Self-contained executables: no libstdc++, libgcc or libwinpthread DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Small executables: unused functions and data are dropped at link time. The toolkit runs
# on one thread, so function-local statics need no locks (which would pull in the thread
# library).
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections -fno-threadsafe-statics")
