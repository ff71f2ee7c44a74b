// The rules for text handed to a desktop: line breaks, UTF-8 repair, a caption's access key,
// and the title taken from the executable's name.

#include <gtest/gtest.h>

#include <string_view>

#include "toolkit/text.h"

using namespace toolkit;

TEST(LineBreaks, EveryFormBecomesOneNewline) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"this is a test named TForm1.Button1Click", "this is a test named TForm1.Button1Click"},
      {"", ""},
      {"a\rb", "a\nb"},
      {"a\nb", "a\nb"},
      {"a\r\nb", "a\nb"},
      {"a\n\rb", "a\nb"},
      {"a\r\n\r\nb", "a\n\nb"},
      {"a\n\nb", "a\n\nb"},
      {"a\r\rb", "a\n\nb"},
      {"\n", "\n"},
      {"end\r", "end\n"},
      {"a\n\r\nb", "a\n\nb"},
  };
  for (const auto& row : rows) EXPECT_EQ(NormalizeLineBreaks(row.in), row.out) << row.in;
}

TEST(Utf8Repair, EachMaximalInvalidPartBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string in;
    std::string out;
    const char* why;
  } rows[] = {
      {"Button1", "Button1", "ASCII stays"},
      {"h\xC3\xA9llo \xE4\xBD\xA0\xF0\x9F\x98\x80", "h\xC3\xA9llo \xE4\xBD\xA0\xF0\x9F\x98\x80",
       "valid stays"},
      {"hello\xE9", "hello" + r, "a Latin-1 name: a lead byte cut off by the end"},
      {"caf\xE9 au lait", "caf" + r + " au lait", "a lead byte followed by ASCII"},
      {"\xE9t\xE9", r + "t" + r, "two Latin-1 letters"},
      {"\x80\xBF", r + r, "lone continuation bytes, one each"},
      {"\xC0\xAF", r + r, "an overlong slash: C0 can begin nothing"},
      {"\xE0\x80\xAF", r + r + r, "an overlong three-byte form"},
      {"\xED\xA0\x80", r + r + r, "a surrogate"},
      {"\xF4\x90\x80\x80", r + r + r + r, "beyond U+10FFFF"},
      {"\xF5\x80", r + r, "F5 can begin nothing"},
      {"\xE4\xBD", r, "a three-byte sequence cut short is one part"},
      {"\xF0\x9F\x98", r, "a four-byte sequence cut short is one part"},
      {"\xF0\x9F\x98"
       "A",
       r + "A", "and the byte that cut it stays"},
      {std::string("a\0b", 3), std::string("a\0b", 3), "NUL is valid UTF-8"},
  };
  for (const auto& row : rows) EXPECT_EQ(ValidUtf8(row.in), row.out) << row.why;
}

TEST(DisplayText, RepairsAndBreaksLinesInOnePass) {
  EXPECT_EQ(DisplayText("caf\xE9\r\nbar"), "caf\xEF\xBF\xBD\nbar");
  EXPECT_EQ(DisplayText("this is a test named TForm1.Button1Click"),
            "this is a test named TForm1.Button1Click");
}

TEST(ApplicationTitle, FileNameWithoutDirectoryAndLastExtension) {
  const struct {
    const char* path;
    const char* title;
  } rows[] = {
      {"C:\\Program Files\\hellobutton.exe", "hellobutton"},
      {"C:\\apps\\my.hello.button.exe", "my.hello.button"},
      {"C:\\apps\\hellobutton", "hellobutton"},
      {"/opt/apps/hellobutton.exe", "hellobutton"},
      {"C:\\dir.with.dots\\hello", "hello"},
      {"C:/mixed\\sep/prog.EXE", "prog"},
      {"hellobutton.exe", "hellobutton"},
      {"C:\\apps\\.exe", ".exe"},
  };
  for (const auto& row : rows) EXPECT_EQ(TitleFromExecutablePath(row.path), row.title) << row.path;
}

TEST(AccessKeys, TheKeyIsTheCharacterAfterTheFirstSingleAmpersand) {
  const struct {
    const char* caption;
    char32_t key;
    std::size_t position;
  } rows[] = {
      {"&OK", U'O', 1},
      {"Save && &Quit", U'Q', 9},
      {"&_x", U'_', 1},
      {"A&&B", 0, std::string_view::npos},
      {"&&", 0, std::string_view::npos},
      {"Trailing&", 0, std::string_view::npos},
      {"", 0, std::string_view::npos},
      {"&&&x", U'x', 3},
      {"&Name: &Other", U'N', 1},
      {"Zw&\xC3\xB6lf", U'\u00F6', 3},
      {"&\xE2\x82\xAC", U'\u20AC', 1},
      {"No marker", 0, std::string_view::npos},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(AccessKeyOf(row.caption), row.key);
    EXPECT_EQ(AccessKeyPosition(row.caption), row.position);
  }
}
