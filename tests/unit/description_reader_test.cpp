// Reading stored descriptions and applying them to a form: the real description, and a
// table of every kind of malformed input, each of which must end in a typed read error
// that says what went wrong and where.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "mainwindow/unit1.h"
#include "test_support.h"
#include "toolkit/application.h"
#include "toolkit/description_writer.h"

using namespace toolkit;
using testing_support::Bytes;
using testing_support::Form1Description;

namespace {

// A control class the form has no field for, to show a child of the wrong class.
class TTestLabel : public TControl {
 public:
  explicit TTestLabel(TComponent* owner) : TControl(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    // A function-local static is built on the first call and then shared. The class goes by the
    // name TLabel, which the test rows write, not by its C++ name.
    static const TClassInfo info =
        ClassBuilder<TTestLabel>("TLabel", TControl::StaticClass()).Creatable().Build();
    return info;
  }
};

// Builds the registry once and hands out the same one on each call. The label has to be in it for
// a TLabel child to get past the lookup of its class and reach the check of the field's type.
const ClassRegistry& TestClasses() {
  static ClassRegistry registry = [] {
    ClassRegistry r;
    RegisterStandardClasses(r);
    r.Register(TTestLabel::StaticClass());
    return r;
  }();
  return registry;
}

// Reads and applies a description to a fresh TForm1 that is freed afterwards.
void Load(const std::vector<std::uint8_t>& bytes) {
  // The form belongs to this owner, so it is freed when the function ends, also when reading or
  // applying throws.
  TComponent owner(nullptr);
  auto* form = new TForm1(&owner);
  const StoredObject root = ReadDescription("TFORM1", bytes.data(), bytes.size());
  ApplyDescription(*form, root, TestClasses(), "TFORM1");
}

// Gives the first place the text occurs, or the size of the input when it occurs nowhere. Callers
// put the length byte before a name, so the result is where the stored name begins and a longer
// name with the same ending does not match.
std::size_t OffsetOf(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  const auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  return static_cast<std::size_t>(it - bytes.begin());
}

// The real description's tree with one change made to it.
std::vector<std::uint8_t> Mutated(const std::function<void(StoredObject&)>& change) {
  // Changes the tree rather than the bytes, so the writer works out lengths and end markers anew.
  // What comes before the changed item keeps its place, which is why rows can take offsets from
  // the unchanged description.
  const auto golden = Form1Description();
  StoredObject root = ReadDescription("TFORM1", golden.data(), golden.size());
  change(root);
  return WriteDescription(root);
}

// Returns a reference into the object, so callers change the tree itself. A missing name raises a
// logic_error, not a read error, so a mistyped name cannot pass for the failure a row expects.
StoredProperty& Prop(StoredObject& object, const std::string& name) {
  for (auto& p : object.properties) {
    if (p.name == name) return p;
  }
  throw std::logic_error("no property " + name);
}

// Objects nested `levels` deep, written by hand; returns the bytes and the offset of the
// innermost object.
std::pair<std::vector<std::uint8_t>, std::size_t> Nested(int levels) {
  Bytes b;
  b.Raw("TPF0");
  std::size_t innermost = 0;
  for (int i = 0; i < levels; ++i) {
    // Overwritten on each pass, so it ends as the offset of the last object's class name. With one
    // level it is 4, just past the signature.
    innermost = b.data.size();
    // The zero ends this object's empty property list. Its child list stays open, so the next
    // object becomes its child; the loop below closes one child list per level.
    b.Str(i == 0 ? "TForm1" : "TButton").Str("B" + std::to_string(i)).U8(0);
  }
  for (int i = 0; i < levels; ++i) b.U8(0);
  return {b.data, innermost};
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

struct Row {
  std::string name;
  std::vector<std::uint8_t> input;
  std::string message;  // must appear in the error's text
  std::size_t offset;   // the error's offset
};

std::vector<Row> MalformedRows() {
  const auto g = Form1Description();
  // A property is stored as length byte, name, kind byte and value. Left takes 1 + 4 bytes, so
  // adding 5 lands on its kind.
  const std::size_t leftKind = OffsetOf(g, "\x04Left") + 5;
  // Caption takes 1 + 7 bytes and its kind one more, so adding 9 lands on the length byte of the
  // string. The literal is split because a hex escape runs on over the hex digits that follow,
  // here C and a.
  const std::size_t captionLength = OffsetOf(g,
                                             "\x07"
                                             "Caption") +
                                    9;
  const auto [deep, deepest] = Nested(kMaxNesting + 1);
  return {
      {"empty input", {}, "empty input", 0},
      {"signature cut short", Bytes().Raw("TPF").data, "signature runs past the end", 0},
      {"bad signature", WithByte(g, 3, '1'), "bad signature", 0},
      {"empty class name", Bytes().Raw("TPF0").U8(0).data, "empty class name", 4},
      {"length prefix past the end", WithByte(g, captionLength, 200),
       "string of length 200 runs past the end", captionLength},
      {"unknown value kind", WithByte(g, leftKind, 11),
       "unknown value kind 11 for property Left of TForm1 Form1", leftKind},
      {"end marker of the root missing", std::vector<std::uint8_t>(g.begin(), g.end() - 1),
       "end marker of the children of TForm1 Form1 missing", g.size() - 1},
      {"trailing bytes", Bytes().Raw(std::string(g.begin(), g.end())).U8(0).data,
       "1 byte(s) after the end of the root object", g.size()},
      {"nesting too deep", deep, "objects nest deeper than 32 levels", deepest},
      // The bytes are well formed from here on; what they say does not fit TForm1.
      {"string for an integer property", Mutated([](StoredObject& r) {
         Prop(r, "Left").value = {ValueKind::String, 0, "zero"};
       }),
       "TForm1, component Form1: property Left takes an integer, not a string", OffsetOf(g, "\x04Left")},
      {"identifier for a string property", Mutated([](StoredObject& r) {
         Prop(r, "Caption").value = {ValueKind::Ident, 0, "Form1"};
       }),
       "property Caption takes a string, not an identifier",
       OffsetOf(g,
                "\x07"
                "Caption")},
      {"integer above the property's range", Mutated([](StoredObject& r) {
         // 70000 needs 32 bits, so the kind changes with it. The writer can then store it, and the
         // property's range is what refuses it.
         Prop(r, "Width").value = {ValueKind::Int32, 70000, ""};
       }),
       "value 70000 of property Width is outside 0..32767", OffsetOf(g, "\x05Width")},
      {"negative size", Mutated([](StoredObject& r) {
         // Both objects have a Height. The search text includes the kind byte 2, which matches the
         // button's 8-bit value and passes over the form's 16-bit one.
         Prop(r.children[0], "Height").value = {ValueKind::Int8, -1, ""};
       }),
       "component Button1: value -1 of property Height is outside 0..32767", OffsetOf(g, "\x06Height\x02")},
      {"unknown property", Mutated([](StoredObject& r) { Prop(r, "Top").name = "Colour"; }),
       "TForm1, component Form1: unknown property Colour of class TForm1", OffsetOf(g, "\x03Top")},
      {"root of another class", Mutated([](StoredObject& r) { r.className = "TForm2"; }),
       "root object is of class TForm2, expected TForm1", 4},
      {"unknown class", Mutated([](StoredObject& r) { r.children[0].className = "TBotton"; }),
       "component Button1: unknown class TBotton", OffsetOf(g, "\x07TButton")},
      {"form as a child", Mutated([](StoredObject& r) { r.children[0].className = "TForm"; }),
       "class TForm cannot be a child control", OffsetOf(g, "\x07TButton")},
      {"child without a published field", Mutated([](StoredObject& r) { r.children[0].name = "Button2"; }),
       "component Button2: no published field Button2 in TForm1", OffsetOf(g, "\x07TButton")},
      {"child of a class its field cannot hold",
       Mutated([](StoredObject& r) { r.children[0].className = "TLabel"; }),
       "published field Button1 of TForm1 holds a TButton, not a TLabel", OffsetOf(g, "\x07TButton")},
      {"event naming no published method",
       Mutated([](StoredObject& r) { Prop(r.children[0], "OnClick").value.text = "Button2Click"; }),
       "event OnClick names Button2Click, which is no published method of TForm1",
       OffsetOf(g, "\x07OnClick")},
      {"event given as a string",
       Mutated([](StoredObject& r) { Prop(r.children[0], "OnClick").value.kind = ValueKind::String; }),
       "property OnClick takes a method name, not a string", OffsetOf(g, "\x07OnClick")},
      {"duplicate component name", Mutated([](StoredObject& r) { r.children.push_back(r.children[0]); }),
       "duplicate component name Button1", g.size() - 1},
      {"child named like the form", Mutated([](StoredObject& r) { r.children[0].name = "Form1"; }),
       "duplicate component name Form1", OffsetOf(g, "\x07TButton")},
      {"button holding a child", Mutated([](StoredObject& r) {
         // The new child begins where the button's end-of-children marker stood, with only the
         // root's marker after it: size - 2, or 225 of 227. The duplicate button above begins one
         // byte later, in place of the root's marker.
         r.children[0].children.push_back({"TButton", "Inner", {}, {}, 0});
       }),
       "a TButton cannot hold child components", g.size() - 2},
  };
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class MalformedDescription : public ::testing::TestWithParam<Row> {};

TEST_P(MalformedDescription, RaisesReadErrorNamingWhatAndWhere) {
  const Row& row = GetParam();
  try {
    Load(row.input);
    // Reached only when nothing was thrown. An exception of another type passes the catch below
    // and GoogleTest reports it as a failure, so the type is checked too.
    FAIL() << "no error for " << row.name;
  } catch (const EReadError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("stored description TFORM1: "), std::string::npos) << text;
    EXPECT_NE(text.find(row.message), std::string::npos) << text;
    EXPECT_EQ(error.Offset(), row.offset) << text;
    char hex[32];
    // Upper-case digits without padding: offset 227 must appear as 0xE3. The buffer has room for
    // the 12 characters of text, 16 digits and the final zero.
    std::snprintf(hex, sizeof hex, "at offset 0x%zX", row.offset);
    EXPECT_NE(text.find(hex), std::string::npos) << text;
  }
}

// The row's name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores: "empty input" turns into empty_input. Names must stay distinct after this change.
INSTANTIATE_TEST_SUITE_P(Rows, MalformedDescription, ::testing::ValuesIn(MalformedRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           std::string name;
                           for (char c : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(StoredDescription, EveryTruncationOfTheRealDescriptionIsAReadError) {
  const auto g = Form1Description();
  for (std::size_t length = 0; length < g.size(); ++length) {
    const std::vector<std::uint8_t> cut(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(length));
    try {
      ReadDescription("TFORM1", cut.data(), cut.size());
      FAIL() << "no error at length " << length;
    } catch (const EReadError& error) {
      // The error may point at the very end of the cut input, where a byte was expected, so the
      // offset may equal the length but not pass it. Without its last byte, the description gives
      // offset 226 at length 226.
      EXPECT_LE(error.Offset(), length) << error.what();
    }
  }
}

// The form the test below expects Form1Description() to hold, written out again: 227
// bytes, Form1 320 x 240 at 120 pixels per inch holding Button1. A change to the program's
// form changes it here too; until it does, the test says which property differs.
std::vector<std::uint8_t> ExpectedForm1() {
  Bytes b;
  b.Raw("TPF0").Str("TForm1").Str("Form1");
  // Integers take the narrowest kind that holds them: 240 and 320 are past 127 and need 16 bits,
  // 120 needs 8. The order of the properties counts too, as the bytes are compared.
  b.I8("Left", 0).I16("Height", 240).I8("Top", 0).I16("Width", 320).S("Caption", "Form1");
  b.I16("ClientHeight", 240).I16("ClientWidth", 320).I8("DesignTimePPI", 120).S("LCLVersion", "7.6");
  b.U8(0);
  b.Str("TButton").Str("Button1");
  b.I8("Left", 110).I8("Height", 31).I8("Top", 93).I8("Width", 94).S("Caption", "Button1");
  b.Id("OnClick", "Button1Click").I8("TabOrder", 0);
  // The first zero ends the button's properties, the second its empty list of children; the one on
  // the next line ends the form's children.
  b.U8(0).U8(0);
  b.U8(0);
  return b.data;
}

TEST(StoredDescription, RealDescriptionBuildsTheFormAndBindsByName) {
  const auto g = Form1Description();
  // Stops the test when the form has changed, since the expectations below repeat its values.
  ASSERT_TRUE(testing_support::SameDescription(g, ExpectedForm1()))
      << "Form1Description() and ExpectedForm1() in tests/unit/description_reader_test.cpp change together";
  TComponent owner(nullptr);
  auto* form = new TForm1(&owner);
  ApplyDescription(*form, ReadDescription("TFORM1", g.data(), g.size()), TestClasses(), "TFORM1");

  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Form1");
  EXPECT_EQ(form->Width(), 320);
  EXPECT_EQ(form->Height(), 240);
  EXPECT_EQ(form->DesignTimePPI(), 120);
  EXPECT_TRUE(form->Scaled());
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Owner(), form);
  EXPECT_EQ(form->Button1->Parent(), form);
  EXPECT_EQ(form->Button1->Caption(), "Button1");
  EXPECT_EQ(form->Button1->TabOrder(), 0);
  EXPECT_EQ(form->Button1->Left(), 110);
  EXPECT_EQ(form->Button1->Top(), 93);
  EXPECT_EQ(form->Button1->Width(), 94);
  EXPECT_EQ(form->Button1->Height(), 31);
  ASSERT_TRUE(form->Button1->OnClick);
  // The stored text Button1Click has become a bound method whose instance is the form, not the
  // button that raises the event. The cast below brings the TForm1 member pointer to the type of
  // Code(), so that the two compare.
  EXPECT_EQ(form->Button1->OnClick.Instance(), form);
  EXPECT_EQ(form->Button1->OnClick.Code(), static_cast<TMethodCode>(&TForm1::Button1Click));
}

// A form's Width and Height are its client size; a stored ClientWidth or ClientHeight records
// the same size again, so when the two disagree the later one in the description holds.
TEST(StoredDescription, WidthAndClientWidthSetOneSizeAndTheLaterHolds) {
  // The description stores Height, Width, ClientHeight and ClientWidth in that order. So
  // ClientWidth 400 replaces Width 320, while Height 100 is replaced by ClientHeight 240.
  const struct {
    const char* why;
    std::function<void(StoredObject&)> change;
    int width, height;
  } rows[] = {
      {"as stored: both agree", [](StoredObject&) {}, 320, 240},
      {"ClientWidth after Width", [](StoredObject& r) { Prop(r, "ClientWidth").value.integer = 400; }, 400,
       240},
      {"Height before ClientHeight", [](StoredObject& r) { Prop(r, "Height").value.integer = 100; }, 320,
       240},
      {"Width moved after ClientWidth",
       [](StoredObject& r) {
         auto& props = r.properties;
         const auto width =
             std::find_if(props.begin(), props.end(), [](auto& p) { return p.name == "Width"; });
         // Copied before the erase, which makes the iterator invalid. Appended at the end, Width
         // comes after ClientWidth, so 500 holds over 320.
         StoredProperty moved = *width;
         moved.value.integer = 500;
         props.erase(width);
         props.push_back(moved);
       },
       500, 240},
  };
  for (const auto& row : rows) {
    const auto bytes = Mutated(row.change);
    TComponent owner(nullptr);
    auto* form = new TForm1(&owner);
    ApplyDescription(*form, ReadDescription("TFORM1", bytes.data(), bytes.size()), TestClasses(), "TFORM1");
    EXPECT_EQ(form->Width(), row.width) << row.why;
    EXPECT_EQ(form->Height(), row.height) << row.why;
  }
}

// Captions reach a desktop as valid UTF-8, whatever bytes the description holds.
TEST(StoredDescription, CaptionsAndFontNamesAreHeldAsValidUtf8) {
  // The bytes E9 and A0 stand alone here and form no UTF-8 character. They are stored as they are;
  // the replacement happens when the description is applied.
  const auto bytes = Mutated([](StoredObject& r) {
    Prop(r, "Caption").value.text = "Form\xE9";
    Prop(r.children[0], "Caption").value.text = "caf\xE9\r\n&OK";
    r.children[0].properties.push_back({"Font.Name", {ValueKind::String, 0, "Courier\xA0New"}, 0});
  });
  TComponent owner(nullptr);
  auto* form = new TForm1(&owner);
  ApplyDescription(*form, ReadDescription("TFORM1", bytes.data(), bytes.size()), TestClasses(), "TFORM1");
  EXPECT_EQ(form->Caption(), "Form\xEF\xBF\xBD");
  // The stray byte becomes U+FFFD, which is three bytes long, CR LF becomes a single LF, and the
  // ampersand stays in the caption.
  EXPECT_EQ(form->Button1->Caption(), "caf\xEF\xBF\xBD\n&OK");
  EXPECT_EQ(form->Button1->Font().Name, "Courier\xEF\xBF\xBDNew");
}

TEST(StoredDescription, WriterReproducesTheBytesItReads) {
  const auto g = Form1Description();
  EXPECT_EQ(WriteDescription(ReadDescription("TFORM1", g.data(), g.size())), g);
}

TEST(StoredDescription, WriterRefusesWhatCannotBeStored) {
  // The length of a name is stored in one byte, so 255 is the most it can say.
  StoredObject tooLong{"TForm1", std::string(256, 'x'), {}, {}, 0};
  EXPECT_THROW(WriteDescription(tooLong), EWriteError);
  // The writer keeps the kind it is given and does not widen it. 300 is outside the -128..127 of
  // an Int8; its low byte alone would read back as 44.
  StoredObject misfit{"TForm1", "Form1", {{"Left", {ValueKind::Int8, 300, ""}, 0}}, {}, 0};
  EXPECT_THROW(WriteDescription(misfit), EWriteError);
}

}  // namespace
