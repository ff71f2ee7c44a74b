#pragma once
// Conversions between the toolkit's UTF-8 strings and Windows' UTF-16.

#include <string>
#include <string_view>

namespace toolkit::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace toolkit::win32
