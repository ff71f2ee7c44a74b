# Hardening: every program this tree builds gets what its system's own builds give theirs.
# Included from the top CMakeLists.txt. Options are appended to the toolchain's and the
# builder's flags, never put in their place.
include_guard(GLOBAL)

option(HB_HARDENING "Build with the system's hardening flags (Debian's on Linux; the stack protector and the PE security flags on Windows)" ON)
if(NOT HB_HARDENING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

if(MINGW)
  # The stack protector, which the system's own compiler puts into every function that has
  # an array or takes a local's address. GCC's check and its failure handler live in libssp,
  # which the driver links when it sees the option at link time too; with the toolchain's
  # -static it is linked into the executable, so no libssp DLL travels with it.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
  # Address space layout randomisation over the whole 64-bit range and no execution of data
  # pages (binutils 2.40 sets these by default; said here so that no other linker drops
  # them), and TERMINAL_SERVER_AWARE, which the system's own linker sets for every program:
  # without it Remote Desktop Services treats the program as one from before it existed and
  # gives it a per-user Windows folder and a rewritten view of the registry.
  add_link_options(LINKER:--dynamicbase,--high-entropy-va,--nxcompat,--tsaware)
  return()
endif()

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# A position-independent executable, loaded at a random address (Debian's compiler does this
# by default; said here for any other). Everything this tree compiles ends up in an
# executable, its static libraries too, so all of it is compiled for one (-fPIE), never as
# for a shared library (-fPIC, which CMake's POSITION_INDEPENDENT_CODE would give the static
# libraries and which reaches even the program's own functions through the GOT).
add_compile_options(-fPIE)
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>)

# Full RELRO: the dynamic linker resolves every symbol at start (-z now) and then makes the
# relocated data, the GOT included, read-only (-z relro).
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(HB_SANITIZE OR HB_FUZZ)
  # The sanitizer builds check memory themselves: FORTIFY's checking copies of the C
  # library's functions hide calls from AddressSanitizer's interceptors, and a debug build
  # without optimisation has no object sizes for FORTIFY to check.
  return()
endif()

# Debian's flags, as `dpkg-buildflags --get CPPFLAGS / CXXFLAGS / LDFLAGS` (dpkg-dev) gives
# them on Debian 12 with hardening=+all: the stack protector in every function with an array
# or an address-taken local; FORTIFY's checking copies of memcpy, snprintf and the like
# wherever the compiler knows the size of the buffer written; printf formats that are not
# string literals refused. And the two that dpkg 1.22 (Debian 13) adds on amd64: a probe of
# every page of a large stack frame, so that the stack cannot be made to jump over its guard
# page, and Intel's control-flow enforcement (indirect branch targets marked, shadow stack
# allowed) where it can take effect (below).
add_compile_options(
  -fstack-protector-strong
  -fstack-clash-protection
  -Wformat
  -Werror=format-security)
# Control-flow enforcement needs the program marked as built for it, and the linker marks it
# only when every object it links is marked, the C library's start files (crt1.o, crti.o)
# included. Debian 12's are not, so there the program is never run with the enforcement on,
# and the marks on every function (an endbr64 each, some 2 KiB here) would only cost space.
# The option is used where a program built with it comes out marked.
set(_hb_cet_probe ${CMAKE_BINARY_DIR}/CMakeFiles/cet_probe)
file(WRITE ${_hb_cet_probe}/probe.c "int main(void) { return 0; }\n")
try_compile(_hb_cet_links ${_hb_cet_probe}/build SOURCES ${_hb_cet_probe}/probe.c
            COMPILE_DEFINITIONS -fcf-protection COPY_FILE ${_hb_cet_probe}/probe)
set(HB_CET_MARKED OFF)
if(_hb_cet_links)
  file(READ ${_hb_cet_probe}/probe _hb_cet_bytes HEX)
  # The GNU property that marks a program: X86_FEATURE_1_AND (0xc0000002), four bytes of
  # data, IBT and SHSTK (3).
  string(FIND "${_hb_cet_bytes}" "020000c00400000003000000" _hb_cet_at)
  if(NOT _hb_cet_at EQUAL -1)
    set(HB_CET_MARKED ON)
  endif()
endif()
if(HB_CET_MARKED)
  add_compile_options(-fcf-protection)
else()
  message(STATUS "The C library's start files carry no CET mark: no -fcf-protection")
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT CMAKE_C_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
