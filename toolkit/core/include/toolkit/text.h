#pragma once
// The rules for text that the toolkit hands to a desktop, the same on every system: it is
// valid UTF-8 and breaks lines with "\n". A back-end converts it to what its system wants
// (UTF-16 and CR LF on Windows) and repairs nothing itself.

#include <string>
#include <string_view>

namespace toolkit {

// Rewrites every line break (CR, LF, CR LF or LF CR) as "\n".
std::string NormalizeLineBreaks(std::string_view text);

// The text with every invalid UTF-8 sequence replaced by U+FFFD: one replacement for each
// maximal part of a sequence that could have begun a valid character, or for a byte that
// could begin none. This is the Unicode standard's recommended practice, which Windows'
// UTF-8 decoder and the WHATWG decoder follow too; overlong forms, surrogates and values
// beyond U+10FFFF are invalid. A Latin-1 name such as "hello" + 0xE9 becomes "hello\uFFFD".
std::string ValidUtf8(std::string_view text);

// The length of the valid UTF-8 sequence that starts at text[at] (1 for ASCII), or 0 when
// the bytes there begin no valid character.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// What a desktop is given to show: valid UTF-8 with "\n" line breaks.
std::string DisplayText(std::string_view text);

// A caption's access key: the character after its first single "&" ("&&" is a literal "&",
// never a marker), so "Save && &Quit" has the key Q and "&_x" the key "_". The position is
// the byte where that character begins, or npos when the caption marks none (no single
// "&", or one at its very end); the key is that character's code point, or 0.
std::size_t AccessKeyPosition(std::string_view caption);
char32_t AccessKeyOf(std::string_view caption);

// The executable's file name without its directory and without its last extension.
std::string TitleFromExecutablePath(std::string_view path);

}  // namespace toolkit
