#pragma once
// Conversions between the toolkit's UTF-8 strings and Windows' UTF-16.
//
// Wide text is kept in a NUL-terminated vector rather than a std::wstring: the back-end
// only hands it to Windows, and the vector spares the executable the run-time library's
// whole wide-string instantiation (about 24 KiB).

#include <string>
#include <string_view>
#include <vector>

namespace toolkit::win32 {

using WideText = std::vector<wchar_t>;

// Always NUL-terminated: pass .data() to Windows.
WideText Widen(std::string_view utf8);
std::string Narrow(const wchar_t* utf16, std::size_t length);

}  // namespace toolkit::win32
