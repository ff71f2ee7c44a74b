// Keeps GCC's run-time library small in the executable. The library's default terminate
// handler prints the demangled type of an uncaught exception to a console that a GUI
// program does not have, and it drags the whole demangler (some 45 KiB) into the file.
// Every error the toolkit raises is caught by its unhandled-error path, so a plain abort
// loses nothing a user could see.

#if defined(__GNUC__) && !defined(__clang__)
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif
