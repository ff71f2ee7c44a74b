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
# The toolkit runs on one thread, so function-local statics need no locks (which would
# pull in the thread library).
#
# No -ffunction-sections or -fdata-sections: on PE they make the executable larger, not
# smaller. The linker script keeps every unwind entry (.pdata), and with it every function
# that has one, so unused functions are not dropped anyway; each function's own section is
# aligned to 16 bytes; and a zero-initialised variable in a section of its own is written
# into the file as .data instead of taking no room in .bss. Without them the program is
# 3.5 KiB smaller.
set(CMAKE_CXX_FLAGS_INIT "-fno-threadsafe-statics")

# Replacements for a few functions of GCC's C++ run-time library that keep it small in a
# static executable (see the file). They belong to this toolchain, not to the program: the
# top-level CMakeLists.txt builds them and links them into each Windows program, ahead of
# the library they replace. Another toolchain names none.
set(HB_TOOLCHAIN_RUNTIME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-runtime.cpp)
