// The text form of stored descriptions and the build-time tool that compiles it.

#include "description_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "test_support.h"

using namespace toolkit;
using testing_support::Form1Description;
using testing_support::ReadFileBytes;

namespace {

std::string ReadText(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(DescriptionText, BuildCompiledTheSourceIntoTheExactStoredBytes) {
  EXPECT_EQ(ReadFileBytes(HB_TFORM1_PATH), Form1Description());
}

TEST(DescriptionText, SourceRoundTripsThroughBinaryUnchanged) {
  const std::string source = ReadText(HB_FORM_SOURCE_PATH);
  const auto bytes = WriteDescription(tools::ParseDescriptionText(source, "unit1.form"));
  EXPECT_EQ(tools::FormatDescriptionText(ReadDescription("TFORM1", bytes.data(), bytes.size())), source);
}

TEST(DescriptionText, EveryValueFormSurvivesTheRoundTrip) {
  const std::string text =
      "object Form1: TForm1\n"
      "  Left = -129\n"
      "  Top = 127\n"
      "  Width = 32768\n"
      "  Height = -32768\n"
      "  Caption = 'it''s'#13#10'two lines'#9#200\n"
      "  Empty = ''\n"
      "  Scaled = False\n"
      "  Visible = True\n"
      "  Font.Height = -2147483648\n"
      "  object Button1: TButton\n"
      "    OnClick = Button1Click\n"
      "    object Inner: TPanel\n"
      "    end\n"
      "  end\n"
      "end\n";
  const StoredObject root = tools::ParseDescriptionText(text, "t");
  EXPECT_EQ(root.properties[0].value.kind, ValueKind::Int16);
  EXPECT_EQ(root.properties[1].value.kind, ValueKind::Int8);
  EXPECT_EQ(root.properties[2].value.kind, ValueKind::Int32);
  EXPECT_EQ(root.properties[3].value.kind, ValueKind::Int16);
  EXPECT_EQ(root.properties[4].value.text, "it's\r\ntwo lines\t\xC8");
  EXPECT_EQ(root.properties[8].value.integer, INT32_MIN);
  const auto bytes = WriteDescription(root);
  const StoredObject back = ReadDescription("t", bytes.data(), bytes.size());
  EXPECT_EQ(back, root);
  EXPECT_EQ(tools::FormatDescriptionText(back), text);
}

TEST(DescriptionText, ErrorsNameLineAndColumn) {
  const struct {
    const char* text;
    const char* where;
    const char* what;
  } rows[] = {
      {"", "src:1:1:", "expected 'object'"},
      {"object Form1 TForm1\nend\n", "src:1:14:", "expected ':' after the component name"},
      {"object Form1: TForm1\n  Left 0\nend\n", "src:2:8:", "expected '=' after the property name"},
      {"object Form1: TForm1\n  Left = \nend\n", "src:2:10:", "expected a value"},
      {"object Form1: TForm1\n  Caption = 'open\nend\n", "src:2:18:", "string not closed on its line"},
      {"object Form1: TForm1\n  Left = 2147483648\nend\n", "src:2:10:", "integer does not fit in 32 bits"},
      {"object Form1: TForm1\n  Caption = #256\nend\n", "src:2:13:", "character code above 255"},
      {"object Form1: TForm1\n  Left = 1\n", "src:3:1:", "missing 'end' of object Form1"},
      {"object Form1: TForm1\nend\nend\n", "src:3:1:", "text after the final 'end'"},
      {"object Form1: TForm1\n  object B: TButton\n  end\n  Left = 1\nend\n",
       "src:4:3:", "property Left after a child object"},
  };
  for (const auto& row : rows) {
    try {
      tools::ParseDescriptionText(row.text, "src");
      ADD_FAILURE() << "no error for: " << row.text;
    } catch (const tools::TextError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(row.where, 0), 0u) << message;
      EXPECT_NE(message.find(row.what), std::string::npos) << message;
    }
  }
}

TEST(DescriptionText, ToolCompilesAndDumpsAndReportsErrors) {
  const std::string dir = ::testing::TempDir();
  const std::string bad = dir + "/bad.form", out = dir + "/out.bin", text = dir + "/dump.form";
  std::ofstream(bad) << "object Form1: TForm1\n  Left = x'\nend\n";
  const std::string tool = HB_FORMTOOL_PATH;
  EXPECT_NE(std::system((tool + " compile " + bad + " " + out + " 2>/dev/null").c_str()), 0);
  EXPECT_EQ(std::system((tool + " dump " + HB_TFORM1_PATH + " " + text).c_str()), 0);
  EXPECT_EQ(ReadText(text), ReadText(HB_FORM_SOURCE_PATH));
  EXPECT_EQ(std::system((tool + " compile " + text + " " + out).c_str()), 0);
  EXPECT_EQ(ReadFileBytes(out), Form1Description());
}

}  // namespace
