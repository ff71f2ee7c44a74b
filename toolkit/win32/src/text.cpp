// Text between the toolkit and Windows: the toolkit's UTF-8 is already valid, so the
// conversions need no repair; Windows' own strings (file names, system messages) may hold
// lone surrogates, which become U+FFFD on the way in.

#include "native.h"

namespace toolkit::win32 {

WideText Widen(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  WideText out(static_cast<std::size_t>(length) + 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

std::string Narrow(const wchar_t* utf16, std::size_t length) {
  if (length == 0) return {};
  const int size = static_cast<int>(length);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

WideText WidenWithWindowsLineBreaks(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (const char c : utf8) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return Widen(text);
}

}  // namespace toolkit::win32
