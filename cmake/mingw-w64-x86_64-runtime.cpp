// Part of the mingw-w64 toolchain's set-up (mingw-w64-x86_64.cmake), not of the program:
// keeps GCC's run-time library small in a statically linked executable.
//
// It relies on how a static link resolves names: the functions below have the names of
// functions of that library, and a name already defined by an object file the linker was
// given is not looked up in the library again, so the library's own definition (and what
// its object file drags in) stays out. Standard C++ leaves a program that defines anything
// in namespace std undefined, so this is a matter of this toolchain alone: it is compiled
// only by GCC, and no other toolchain (MSVC, clang) links it.
//
// The library's default terminate handler prints the demangled type of an uncaught
// exception to a console that a GUI program does not have, and it drags the whole
// demangler (some 45 KiB) into the file. Every error the toolkit raises is caught by its
// unhandled-error path, so a plain abort loses nothing a user could see.
//
// The library's own checks (a string grown past its maximum, an index out of range) throw
// through functions whose object file also builds std::logic_error and its kin, which keep
// their messages in the library's copy-on-write string: with them comes that whole second
// string implementation, some 30 KiB, since the linker keeps every function of an object
// file it takes in. The same checks throw here as an exception of the standard's base
// class with the library's message, which every handler of the toolkit catches alike.

#if defined(__GNUC__) && !defined(__clang__)
#include <cstdlib>
#include <exception>
#include <new>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

class LibraryCheckFailed : public std::exception {
 public:
  explicit LibraryCheckFailed(const char* what) : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
};

}  // namespace

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* what) { throw LibraryCheckFailed(what); }
void __throw_logic_error(const char* what) { throw LibraryCheckFailed(what); }
// The message keeps its format's placeholders: a check that fails is a programming error,
// and its kind is what matters.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryCheckFailed(format); }
}  // namespace std
#endif
