/*
 * Converts between UTF-8 and UTF-16 by calling Windows twice, first to measure, then to fill a
 * buffer of that size.
 */
#include "win32_text.h"

#include <windows.h>

namespace toolkit::win32 {

WideText Widen(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  // Given an explicit size, Windows adds no terminator; the extra zeroed element supplies it, so
  // "abc" yields four elements and empty input one.
  WideText out(static_cast<std::size_t>(length) + 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

std::string Narrow(const wchar_t* utf16, std::size_t length) {
  // Windows fails a conversion whose input size is 0, so empty text returns early.
  if (length == 0) return {};
  const int size = static_cast<int>(length);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace toolkit::win32
