// The message's text and title rules.

#include <gtest/gtest.h>

#include "toolkit/application.h"

using namespace toolkit;

TEST(LineBreaks, EveryFormBecomesCrLf) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"this is a test named TForm1.Button1Click", "this is a test named TForm1.Button1Click"},
      {"", ""},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\nb"},
      {"a\r\n\r\nb", "a\r\n\r\nb"},
      {"a\n\nb", "a\r\n\r\nb"},
      {"a\r\rb", "a\r\n\r\nb"},
      {"\n", "\r\n"},
      {"end\r", "end\r\n"},
      {"a\n\r\nb", "a\r\n\r\nb"},
  };
  for (const auto& row : rows) EXPECT_EQ(NormalizeLineBreaks(row.in), row.out) << row.in;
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
