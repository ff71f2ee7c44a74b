// The text form of stored descriptions and the build-time tool that compiles it.

#include "description_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "test_support.h"

using namespace toolkit;
using testing_support::Bytes;
using testing_support::Form1Description;
using testing_support::ReadFileBytes;
using testing_support::SameDescription;

namespace {

// Checks the text form of stored descriptions in both directions, through the parse and format
// functions and, at the end, through the command line tool. Round trips go from text to tree to
// bytes, or from bytes to tree to text and back, and compare the outcome exactly. Other tests
// check what is reported: how a changed form is described, where a test description strays from
// the product's form, and which line and column a faulty text names.
std::string ReadText(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The one test of this file that pins the program's stored form: a change to
// resources/unit1.form fails here, saying where, until Form1Description() changes with it.
TEST(DescriptionText, BuildCompiledTheSourceIntoTheExactStoredBytes) {
  EXPECT_TRUE(SameDescription(ReadFileBytes(HB_TFORM1_PATH), Form1Description()))
      << "resources/unit1.form and Form1Description() in tests/unit/test_support.h change together";
}

// What a test that pins a stored form says when it fails: the first differing offset and
// the property there, with its value on both sides.
TEST(DescriptionText, AChangedFormIsReportedByItsFirstDifferingProperty) {
  // Builds a small description whose parts can be varied one at a time. With the caption Button1
  // and a TabOrder it has 112 bytes: the form's names and caption end at 33, the first button
  // fills 33 to 86, the second 86 to 111, and one zero closes the form.
  const auto form = [](const std::string& caption, int buttonLeft, bool withTabOrder) {
    Bytes b;
    b.Raw("TPF0").Str("TForm1").Str("Form1").S("Caption", "Form1").U8(0);
    b.Str("TButton").Str("Button1").I8("Left", buttonLeft).S("Caption", caption);
    if (withTabOrder) b.I8("TabOrder", 0);
    b.U8(0).U8(0);
    b.Str("TButton").Str("Button2").I8("Left", 1).U8(0).U8(0);
    b.U8(0);
    return b.data;
  };
  const auto expected = form("Button1", 110, true);
  auto cut = expected;
  // Byte 40 holds the last letter of the first button's class name, so the cut falls inside a name
  // and the message can give only the component, not a property.
  cut.resize(40);
  auto longer = expected;
  longer.push_back(0);
  auto secondButton = expected;
  secondButton[secondButton.size() - 4] = 2;  // Button2's Left, before three end markers
  // The offsets follow from the layout. The first button's Left begins at 49 and its value is at
  // 55, or 0x37. Its Caption begins at 56, so the string's length, 8 instead of 7, already differs
  // at 65, or 0x41. A TabOrder left out shows at 73, or 0x49, where its name would begin.
  const struct {
    const char* change;
    std::vector<std::uint8_t> actual;
    std::vector<const char*> says;
  } rows[] = {
      {"a caption",
       form("Press me", 110, true),
       {"the stored form changed (113 bytes, expected 112): the first difference is at offset 0x41,",
        "in property Form1.Button1.Caption (expected 'Button1'), now 'Press me'"}},
      {"an integer",
       form("Button1", 111, true),
       {"offset 0x37,", "property Form1.Button1.Left (expected 110), now 111"}},
      {"a property left out",
       form("Button1", 110, false),
       {"offset 0x49,", "property Form1.Button1.TabOrder (expected 0), which the actual form no longer has"}},
      {"the second of two children", secondButton, {"property Form1.Button2.Left (expected 1), now 2"}},
      {"a cut",
       cut,
       {"(40 bytes, expected 112)", "offset 0x28,", "names or end markers of component Form1.Button1",
        "the actual form does not read: "}},
      {"a byte more", longer, {"after the end of the expected form", "the actual form does not read: "}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    const auto result = SameDescription(row.actual, expected);
    ASSERT_FALSE(result);
    for (const char* part : row.says)
      EXPECT_NE(std::string(result.message()).find(part), std::string::npos) << result.message();
  }
  EXPECT_TRUE(SameDescription(expected, expected));
}

// Every component's class and every property of a read description, by path
// ("Form1.Button1.Caption"), with its value as the text form writes it.
void Flatten(const StoredObject& object, const std::string& prefix, std::map<std::string, std::string>& out) {
  const std::string path = prefix + object.name;
  // The space and brackets keep this entry apart from the properties, which are joined to the path
  // with a dot.
  out[path + " (class)"] = object.className;
  for (const auto& p : object.properties)
    out[path + "." + p.name] = testing_support::detail::ValueText(p.value);
  // The map sorts by path, so the order of properties and children in the source plays no part in
  // a comparison.
  for (const auto& child : object.children) Flatten(child, path + ".", out);
}

std::map<std::string, std::string> FormProperties(const std::string& path) {
  std::map<std::string, std::string> properties;
  // The path serves twice: to fetch the text, and as the name a parse error puts before its line
  // and column.
  Flatten(tools::ParseDescriptionText(ReadText(path), path), "", properties);
  return properties;
}

// The test descriptions in tests/fixtures are the product's form with changes of their own,
// which their end-to-end rows expect: Button1's caption among them, which is each one's own
// and never the product's (a caption that follows the product's may no longer fit the
// button in a fixture's font). In everything else each follows resources/unit1.form, so
// that the rows that start it find the product's window.
TEST(DescriptionText, EachTestDescriptionIsTheProductsFormWithItsOwnChangesOnly) {
  // An entry of own either replaces a value of the product, as each caption does, or adds a
  // property the product does not store, as the two Font entries of button_font do.
  const struct {
    const char* fixture;
    std::map<std::string, std::string> own;  // its changes, as the rows that start it expect them
  } rows[] = {
      {"button_font",
       {{"Form1.Button1.Caption", "'Courier'"},
        {"Form1.Button1.Font.Height", "-19"},
        {"Form1.Button1.Font.Name", "'Courier New'"}}},
      {"access_key", {{"Form1.Button1.Caption", "'&Button1 A&&B_c'"}}},
      {"latin1_caption", {{"Form1.Button1.Caption", "'Caf\xE9 au lait'"}}},
  };
  const auto product = FormProperties(HB_FORM_SOURCE_PATH);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    const std::string path = std::string(HB_FIXTURES_PATH) + "/" + row.fixture + ".form";
    const auto fixture = FormProperties(path);
    // Lays the row's own changes over a copy of the product's properties. A change to
    // resources/unit1.form is therefore expected of each fixture at once, except where the row has
    // its own value.
    std::map<std::string, std::string> expected = product;
    for (const auto& change : row.own) expected[change.first] = change.second;
    // Finds properties that are missing or have another value. ADD_FAILURE does not end the test,
    // so one run lists the differences of all the fixtures.
    for (const auto& property : expected) {
      const auto found = fixture.find(property.first);
      if (found == fixture.end()) {
        ADD_FAILURE() << path << " has no " << property.first << "; it should have " << property.second;
      } else if (found->second != property.second) {
        ADD_FAILURE() << path << ": " << property.first << " is " << found->second << ", expected "
                      << property.second
                      << (row.own.count(property.first) != 0 ? " (its own, which its end-to-end rows expect)"
                                                             : " (as resources/unit1.form has it)");
      }
    }
    // The other direction: a property that only the fixture has is not in expected, so the loop
    // above cannot see it.
    for (const auto& property : fixture) {
      if (expected.count(property.first) == 0) {
        ADD_FAILURE() << path << " has " << property.first << " = " << property.second
                      << ", which neither resources/unit1.form nor its own changes have";
      }
    }
  }
}

TEST(DescriptionText, SourceWithWindowsLineEndingsCompilesToTheSameBytes) {
  // A checkout on Windows may turn the source's line ends into CR LF.
  std::string source;
  // Puts a CR before each LF. The parser must take the pair as one line end, although a CR alone
  // is none, as a row of ErrorsNameLineAndColumn shows.
  for (const char c : ReadText(HB_FORM_SOURCE_PATH))
    source += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Without a line end in the source, the test would only compile the unchanged text once more.
  ASSERT_NE(source.find("\r\n"), std::string::npos);
  const auto bytes = WriteDescription(tools::ParseDescriptionText(source, "unit1.form"));
  EXPECT_TRUE(SameDescription(bytes, ReadFileBytes(HB_TFORM1_PATH)));
}

TEST(DescriptionText, SourceRoundTripsThroughBinaryUnchanged) {
  const std::string source = ReadText(HB_FORM_SOURCE_PATH);
  const auto bytes = WriteDescription(tools::ParseDescriptionText(source, "unit1.form"));
  // The binary form keeps no spacing, so this holds only while the source is written in the layout
  // the formatter produces. An extra indent or blank line would fail here.
  EXPECT_EQ(tools::FormatDescriptionText(ReadDescription("TFORM1", bytes.data(), bytes.size())), source);
}

TEST(DescriptionText, EveryValueFormSurvivesTheRoundTrip) {
  // The integers sit at the edges of their kinds: -129 is one below an Int8 and 127 its top, 32768
  // is one above an Int16 and -32768 its bottom. The layout is the formatter's own, because the
  // last check compares the whole text.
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
  // A doubled quote stands for one quote, and #n for the byte with that code: #13#10 is a line
  // break, #9 a tab and #200 the byte 0xC8.
  EXPECT_EQ(root.properties[4].value.text, "it's\r\ntwo lines\t\xC8");
  // Index 8 is Font.Height. Its digits without the sign are one too high for 32 bits, so the
  // parser has to judge the range with the sign included.
  EXPECT_EQ(root.properties[8].value.integer, INT32_MIN);
  const auto bytes = WriteDescription(root);
  const StoredObject back = ReadDescription("t", bytes.data(), bytes.size());
  EXPECT_EQ(back, root);
  EXPECT_EQ(tools::FormatDescriptionText(back), text);
}

// Descriptions the reader accepts whose dumps did not compile back to the same bytes. Each
// is written by hand; `expected` is empty where the bytes must come back unchanged, and
// `shows` is a line the dump must hold, to pin how such a name or value is written.
struct RoundTripRow {
  const char* name;
  std::vector<std::uint8_t> input;
  const char* shows;
  std::vector<std::uint8_t> expected;
};

// Leaves the object open after its names. The caller adds the properties, the zero that ends them
// and the zero that ends the children.
Bytes Root(const std::string& className = "TForm1", const std::string& name = "Form1") {
  return Bytes().Raw("TPF0").Str(className).Str(name);
}

// One property on the root, which has no children.
std::vector<std::uint8_t> WithProperty(Bytes property) {
  // Takes the bytes of a property without signature or end marker and puts them behind the root's
  // names. The two zeros then end the property list and the empty child list.
  return Root().Raw(std::string(property.data.begin(), property.data.end())).U8(0).U8(0).data;
}

std::string Run(int from, int to) {
  std::string text;
  // The counter is an int so that a run up to 255 ends; an 8-bit one would wrap to 0 and never
  // pass 255. Both ends are included, and byte 0 is a character of the string like the rest.
  for (int c = from; c <= to; ++c) text += static_cast<char>(c);
  return text;
}

// A name the parser could not read back bare is written in quotes, with control bytes and bytes
// that form no UTF-8 character as #n: it's with a line break becomes 'it''s'#10. A property called
// end or object is quoted in either letter case, because the bare word is a keyword.
std::vector<RoundTripRow> RoundTripRows() {
  const auto empty = [](Bytes b) { return b.U8(0).U8(0).data; };
  // An identifier that cannot stand bare gets & before its quotes: a bare True would come back as
  // a Boolean, and 'True' without the & as a string. In strings, a broken character is coded byte
  // by byte: E2 80 begins a three-byte character that C3 cuts off, so #226#128 is written, and C3
  // A9 follows as a whole character inside quotes.
  return {
      {"root without a component name", empty(Root("TForm1", "")), "object '': TForm1\n", {}},
      {"child without a component name",
       Root().U8(0).Str("TButton").Str("").U8(0).U8(0).U8(0).data,
       "  object '': TButton\n",
       {}},
      {"component name with a space", empty(Root("TForm1", "Form 1")), "object 'Form 1': TForm1\n", {}},
      {"component name with a quote and a line break",
       empty(Root("TForm1", "it's\n")),
       "object 'it''s'#10: TForm1\n",
       {}},
      {"class name with a dot", empty(Root("Unit1.TForm1")), "object Form1: 'Unit1.TForm1'\n", {}},
      {"class name starting with a digit", empty(Root("1Form")), "object Form1: '1Form'\n", {}},
      {"class name with a byte above 0x7F", empty(Root("TForm\xE9")), "object Form1: 'TForm'#233\n", {}},
      {"class name of one control byte", empty(Root("\x01")), "object Form1: #1\n", {}},
      {"property named end", WithProperty(Bytes().I8("end", 1)), "  'end' = 1\n", {}},
      {"property named End, a keyword in other letters' case",
       WithProperty(Bytes().I8("End", 1)),
       "  'End' = 1\n",
       {}},
      {"property named OBJECT", WithProperty(Bytes().I8("OBJECT", 1)), "  'OBJECT' = 1\n", {}},
      {"property named object", WithProperty(Bytes().I8("object", 1)), "  'object' = 1\n", {}},
      {"property name ending in a dot", WithProperty(Bytes().I8("Font.", 1)), "  'Font.' = 1\n", {}},
      {"property name with two dots in a row",
       WithProperty(Bytes().I8("Font..Name", 1)),
       "  'Font..Name' = 1\n",
       {}},
      {"property name with a space", WithProperty(Bytes().I8("Left Top", 1)), "  'Left Top' = 1\n", {}},
      {"property name that starts a comment", WithProperty(Bytes().I8("//", 1)), "  '//' = 1\n", {}},
      {"property name of one byte above 0x7F", WithProperty(Bytes().I8("\xFF", 1)), "  #255 = 1\n", {}},
      {"identifier True", WithProperty(Bytes().Id("OnClick", "True")), "  OnClick = &'True'\n", {}},
      {"identifier false in other letters' case",
       WithProperty(Bytes().Id("OnClick", "fALSE")),
       "  OnClick = &'fALSE'\n",
       {}},
      {"empty identifier", WithProperty(Bytes().Id("OnClick", "")), "  OnClick = &''\n", {}},
      {"identifier with a space",
       WithProperty(Bytes().Id("OnClick", "Button1 Click")),
       "  OnClick = &'Button1 Click'\n",
       {}},
      {"identifier with a byte above 0x7F",
       WithProperty(Bytes().Id("OnClick", "Caf\xE9")),
       "  OnClick = &'Caf'#233\n",
       {}},
      {"dotted identifier",
       WithProperty(Bytes().Id("ActiveControl", "Form1.Button1")),
       "  ActiveControl = Form1.Button1\n",
       {}},
      {"identifier with a trailing dot",
       WithProperty(Bytes().Id("ActiveControl", "Form1.")),
       "  ActiveControl = &'Form1.'\n",
       {}},
      {"strings holding every byte value",
       WithProperty(Bytes().S("Low", Run(0, 127)).S("High", Run(128, 255)).S("Quotes", "''")),
       "  Quotes = ''''''\n",
       {}},
      // UTF-8 reads as the characters it spells; only what is no character, or an invisible
      // one, is written by its codes.
      {"caption with characters beyond ASCII",
       WithProperty(Bytes().S("Caption", "Caf\xC3\xA9 \xE2\x80\x93 ok \xF0\x9F\x98\x80")),
       "  Caption = 'Caf\xC3\xA9 \xE2\x80\x93 ok \xF0\x9F\x98\x80'\n",
       {}},
      {"caption with a character cut short, then a whole one",
       WithProperty(Bytes().S("Caption", "a\xE2\x80\xC3\xA9")),
       "  Caption = 'a'#226#128'\xC3\xA9'\n",
       {}},
      {"caption with an overlong form and a surrogate",
       WithProperty(Bytes().S("Caption", "\xC0\xAF\xED\xA0\x80")),
       "  Caption = #192#175#237#160#128\n",
       {}},
      {"caption with a control character beyond ASCII (U+0085)",
       WithProperty(Bytes().S("Caption", "x\xC2\x85y\xC2\xA0z")),
       "  Caption = 'x'#194#133'y\xC2\xA0z'\n",
       {}},
      // The edges of the control characters written by their codes: DEL, U+0080 and U+009F;
      // U+00A0, the first character past them, stays inside the quotes.
      {"caption with DEL",
       WithProperty(Bytes().S("Caption",
                              "a\x7F"
                              "b")),
       "  Caption = 'a'#127'b'\n",
       {}},
      {"caption with U+0080 and U+009F",
       WithProperty(Bytes().S("Caption",
                              "a\xC2\x80"
                              "b\xC2\x9F"
                              "c")),
       "  Caption = 'a'#194#128'b'#194#159'c'\n",
       {}},
      {"name of a class with DEL", empty(Root("TForm\x7F")), "object Form1: 'TForm'#127\n", {}},
      {"identifier with U+009F",
       WithProperty(Bytes().Id("OnClick", "Click\xC2\x9F")),
       "  OnClick = &'Click'#194#159\n",
       {}},
      {"component and class names beyond ASCII",
       empty(Root("TFen\xC3\xAAtre", "Fen\xC3\xAAtre1")),
       "object 'Fen\xC3\xAAtre1': 'TFen\xC3\xAAtre'\n",
       {}},
      // The one change a round trip may make: integers come back in the smallest kind.
      {"integers stored wider than they need",
       WithProperty(Bytes().I16("A", 5).I32("B", -1).I32("C", 32767).I32("D", INT32_MIN)),
       "  D = -2147483648\n",
       WithProperty(Bytes().I8("A", 5).I8("B", -1).I16("C", 32767).I32("D", INT32_MIN))},
  };
}

TEST(DescriptionText, EveryDescriptionTheReaderAcceptsDumpsToTextThatCompilesBack) {
  for (const RoundTripRow& row : RoundTripRows()) {
    SCOPED_TRACE(row.name);
    // An empty list stands for the input itself. Only the row with integers stored too wide fills
    // it: there 5 in 16 bits comes back in 8.
    const std::vector<std::uint8_t>& expected = row.expected.empty() ? row.input : row.expected;
    const std::string text =
        tools::FormatDescriptionText(ReadDescription("t", row.input.data(), row.input.size()));
    EXPECT_NE(text.find(row.shows), std::string::npos) << text;
    try {
      EXPECT_EQ(WriteDescription(tools::ParseDescriptionText(text, "dump")), expected) << text;
    } catch (const tools::TextError& error) {
      // Shows the dump that did not compile and lets the loop go on to the remaining rows.
      ADD_FAILURE() << error.what() << " in\n" << text;
    }
  }
}

TEST(DescriptionText, KeywordsAreMatchedWithoutRegardToCase) {
  // Only the keywords and the Boolean are matched without regard to case; names keep the letters
  // they were written in.
  const StoredObject root = tools::ParseDescriptionText(
      "OBJECT Form1: TForm1\n  Scaled = FALSE\n  Object Button1: TButton\n  END\nEnd\n", "src");
  EXPECT_EQ(root.className, "TForm1");
  ASSERT_EQ(root.properties.size(), 1u);
  EXPECT_EQ(root.properties[0].value.kind, ValueKind::False);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, "Button1");
}

TEST(DescriptionText, ErrorsNameLineAndColumn) {
  // Lines and columns count from 1, and misplaced text is reported at its first character: in the
  // row with 12px the number fills columns 10 and 11, so the error is at 12. An unclosed string is
  // reported at the end of its line. A CR without an LF does not start a new line but counts as
  // text after the value, at 2:11.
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
      {"object Form1: TForm1\n  Left = 1 Top = 2\nend\n",
       "src:2:12:", "text after the value of property Left; each property"},
      {"object Form1: TForm1\n  Caption = 'a' Top = 2\nend\n",
       "src:2:17:", "text after the value of property Caption"},
      {"object Form1: TForm1 Left = 1\nend\n", "src:1:22:", "text after the class name"},
      {"object Form1: TForm1\r\n  Left = 1\rTop = 2\r\nend\r\n",
       "src:2:11:", "text after the value of property Left"},
      {"object Form1: TForm1\n  object B: TButton\n  end object C: TButton\n  end\nend\n",
       "src:3:7:", "text after 'end'"},
      {"object Form1: TForm1\n  Left = 12px\nend\n", "src:2:12:", "text after the value of property Left"},
      {"object Form1: ''\nend\n", "src:1:15:", "empty class name"},
      {"object Form1: TForm1\n  '' = 1\nend\n", "src:2:3:", "empty property name"},
      {"object Form1: TForm1\n  OnClick = &Button1Click\nend\n",
       "src:2:14:", "expected a quoted identifier after '&'"},
      {"object Form1: TForm1\n  OnClick = &\nend\n", "src:2:14:", "expected a quoted identifier after '&'"},
      {"object Form1: TForm1\n  'Left = 1\nend\n", "src:2:12:", "string not closed on its line"},
  };
  for (const auto& row : rows) {
    try {
      tools::ParseDescriptionText(row.text, "src");
      ADD_FAILURE() << "no error for: " << row.text;
    } catch (const tools::TextError& error) {
      const std::string message = error.what();
      // With position 0, rfind looks only at the start, so the message has to begin with the
      // place.
      EXPECT_EQ(message.rfind(row.where, 0), 0u) << message;
      EXPECT_NE(message.find(row.what), std::string::npos) << message;
    }
  }
}

TEST(DescriptionText, ToolCompilesAndDumpsAndReportsErrors) {
  const std::string dir = ::testing::TempDir();
  const std::string bad = dir + "/bad.form", out = dir + "/out.bin", text = dir + "/dump.form";
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // tool opens the file. The stray quote after x is the error.
  std::ofstream(bad) << "object Form1: TForm1\n  Left = x'\nend\n";
  const std::string tool = HB_FORMTOOL_PATH;
  EXPECT_NE(std::system((tool + " compile " + bad + " " + out + " 2>/dev/null").c_str()), 0);
  // Dumping the stored bytes must give the source, and compiling that dump must give the stored
  // bytes again, so the second run depends on the file the first one wrote.
  EXPECT_EQ(std::system((tool + " dump " + HB_TFORM1_PATH + " " + text).c_str()), 0);
  EXPECT_EQ(ReadText(text), ReadText(HB_FORM_SOURCE_PATH));
  EXPECT_EQ(std::system((tool + " compile " + text + " " + out).c_str()), 0);
  EXPECT_TRUE(SameDescription(ReadFileBytes(out), ReadFileBytes(HB_TFORM1_PATH)));
}

// A failed run says why in one line, exits with 1, and leaves what was there before: the
// build must never pick up a half-written description.
TEST(DescriptionText, AFailedRunLeavesNoOutputBehind) {
  const std::string dir = ::testing::TempDir() + "/formtool_failures";
  // Clears what an earlier run may have left, since an old partial file would fail the last check.
  ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0) << dir;
  const std::string bad = dir + "/bad.form", truncated = dir + "/truncated.bin", out = dir + "/out";
  std::ofstream(bad) << "object Form1: TForm1\n  Left = x'\nend\n";
  const auto golden = Form1Description();
  // Byte 100 falls among the form's own properties, which end at 128, so the tool fails while it
  // reads.
  std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(golden.data()), 100);
  const std::string tool = HB_FORMTOOL_PATH;
  // A file size limit of zero, with the signal that would end the process ignored: each
  // write then fails as on a full disk.
  const std::string noRoom = "trap '' XFSZ; ulimit -f 0; ";
  // The first three rows fail on the input, before there is anything to write. The others fail on
  // the output: its folder is missing, or the writes themselves do not succeed.
  const struct {
    const char* why;
    std::string command;
    const char* says;
    // Runs in the shell that then becomes the tool through exec. A size limit and an ignored
    // signal both carry over exec, so they hold for the tool, while the test's own process can
    // still write its files.
    std::string shell = "";  // set-up before the tool starts
  } rows[] = {
      {"a text with an error", " compile " + bad + " " + out, "bad.form:2:11: "},
      {"a binary that runs short", " dump " + truncated + " " + out, "stored description truncated.bin: "},
      {"an input that is a folder", " dump " + dir + " " + out, "cannot read "},
      {"an output in a missing folder",
       " compile " + std::string(HB_FORM_SOURCE_PATH) + " " + dir + "/no/out", "cannot write "},
      {"a compiled output that cannot be written", " compile " + std::string(HB_FORM_SOURCE_PATH) + " " + out,
       "cannot write ", noRoom},
      {"a dump that cannot be written", " dump " + std::string(HB_TFORM1_PATH) + " " + out, "cannot write ",
       noRoom},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Fills the output before each run, so the checks below can tell an untouched file from one
    // that was emptied, replaced or removed.
    std::ofstream(out) << "what an earlier run left";
    // The tool's standard error through a pipe, which no file size limit touches.
    std::FILE* pipe = popen((row.shell + "exec " + tool + row.command + " 2>&1 >/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // Receives standard error alone: the redirections point it at the pipe first and only then
    // send standard output to /dev/null. In the other order both would end there.
    std::string said;
    // The int keeps EOF apart from a byte 0xFF. Reading to the end before pclose lets the tool
    // finish its message while the pipe is still open.
    for (int c; (c = std::fgetc(pipe)) != EOF;) said += static_cast<char>(c);
    const int status = pclose(pipe);
    // A process ended by a signal has no exit status to compare, so that case stops the test
    // first.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said.rfind("formtool: error: ", 0), 0u) << said;
    EXPECT_NE(said.find(row.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // In the row with the missing folder the tool is given another output path, so there this
    // shows only that it left the neighbouring file alone.
    EXPECT_EQ(ReadText(out), "what an earlier run left");
    EXPECT_FALSE(std::ifstream(out + ".partial").good()) << "a partial file was left behind";
  }
}

}  // namespace
