#include "toolkit/text.h"

#include <cstdint>

namespace toolkit {

std::string NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    // A CR LF or LF CR pair is one break; a lone CR or LF is one break too.
    const char partner = c == '\r' ? '\n' : '\r';
    if (i + 1 < text.size() && text[i + 1] == partner) ++i;
    out += '\n';
  }
  return out;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of a valid sequence at text[i], or 0 when the bytes there are invalid; then
// `skip` is the length of the maximal part that could have begun a character (at least 1).
std::size_t ValidSequence(std::string_view text, std::size_t i, std::size_t& skip) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  skip = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;   // the range of the second byte, narrowed to exclude overlong
  std::uint8_t high = 0xBF;  // forms, surrogates and values beyond U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) return 0;
    const std::uint8_t b = byte(i + k);
    const bool fits = k == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
    if (!fits) return 0;
    skip = k + 1;
  }
  return length;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  std::size_t skip = 0;
  return ValidSequence(text, at, skip);
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t skip = 1;
    const std::size_t length = ValidSequence(text, i, skip);
    if (length != 0) {
      out.append(text, i, length);
      i += length;
    } else {
      out += kReplacement;
      i += skip;
    }
  }
  return out;
}

std::string DisplayText(std::string_view text) { return ValidUtf8(NormalizeLineBreaks(text)); }

std::string TitleFromExecutablePath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A name that is only an extension (".exe") is kept whole rather than left empty.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

std::size_t AccessKeyPosition(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return i + 1;
    ++i;  // "&&": a literal "&"
  }
  return std::string_view::npos;
}

char32_t AccessKeyOf(std::string_view caption) {
  const std::size_t at = AccessKeyPosition(caption);
  if (at == std::string_view::npos) return 0;
  // Captions are valid UTF-8 by the time they are shown (DisplayText); a stray byte is no key.
  const std::size_t length = Utf8SequenceLength(caption, at);
  if (length == 0) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(caption[at + k]); };
  static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t key = byte(0) & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) key = (key << 6) | (byte(k) & 0x3F);
  return key;
}

}  // namespace toolkit
