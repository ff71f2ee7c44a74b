// Names compare as identifiers do, ASCII letters without regard to case, under whatever C
// locale the process has chosen. A program that calls setlocale(LC_ALL, "") on a Turkish
// desktop must still bind ONCLICK to OnClick: there the C library's tolower('I') is a
// dotless i (ISO-8859-9) or 'I' itself (UTF-8), and under a single-byte locale it also
// folds bytes such as 0xC9 (capital E acute) that are no letters of a name at all.
//
// The Turkish locales are compiled into the build directory and found through LOCPATH;
// where the build could not compile them, their rows are skipped and say why.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "description_text.h"
#include "mainwindow/unit1.h"
#include "test_support.h"
#include "toolkit/component.h"
#include "toolkit/controls.h"
#include "toolkit/description.h"

using namespace toolkit;

namespace {

// Switches the process to a C locale for one test and back again afterwards.
class ScopedLocale {
 public:
  ~ScopedLocale() {
    if (!previous_) return;
    std::setlocale(LC_ALL, previous_->c_str());
    if (locpath_) {
      setenv("LOCPATH", locpath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }

  bool Set(const char* name) {
    previous_ = std::setlocale(LC_ALL, nullptr);
    if (const char* value = std::getenv("LOCPATH")) locpath_ = value;
    setenv("LOCPATH", HB_TEST_LOCPATH, 1);
    return std::setlocale(LC_ALL, name) != nullptr;
  }

 private:
  std::optional<std::string> previous_;
  std::optional<std::string> locpath_;
};

class NamesInLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!locale_.Set(GetParam())) {
      GTEST_SKIP() << "locale " << GetParam() << " is not available in " HB_TEST_LOCPATH
                   << ": the build compiles it only where localedef and the locale sources "
                      "(Debian package locales) are installed";
    }
  }

 private:
  ScopedLocale locale_;
};

TEST_P(NamesInLocale, FoldOnlyAsciiLetters) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } rows[] = {
      {"OnClick", "ONCLICK", true},
      {"Button1Click", "bUTTON1cLICK", true},
      {"TForm1", "tform1", true},
      {"Font.Name_2", "FONT.NAME_2", true},
      {"", "", true},
      {"Form1", "Form2", false},
      {"Form", "Form1", false},
      {"\xC9", "\xE9", false},  // E acute in both cases, in Latin-1 and ISO-8859-9
      {"I", "\xFD", false},     // dotless i in ISO-8859-9
      {"i", "\xDD", false},     // dotted capital I in ISO-8859-9
      {"@", "`", false},        // one case bit apart, but no letters
      {"[", "{", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(SameName(row.a, row.b), row.same) << row.a << " vs " << row.b;
    EXPECT_EQ(NameKey(row.a) == NameKey(row.b), row.same) << row.a << " vs " << row.b;
  }
  EXPECT_EQ(NameKey("Button1Click"), "BUTTON1CLICK");
  EXPECT_EQ(NameKey("az_AZ09@[`{\xE9\xFD\xDD"), "AZ_AZ09@[`{\xE9\xFD\xDD");
}

std::string SwapCase(std::string name) {
  for (char& c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
  }
  return name;
}

void SwapCaseOfNames(StoredObject& object) {
  object.className = SwapCase(object.className);
  object.name = SwapCase(object.name);
  for (StoredProperty& p : object.properties) {
    p.name = SwapCase(p.name);
    if (p.value.kind == ValueKind::Ident) p.value.text = SwapCase(p.value.text);
  }
  for (StoredObject& child : object.children) SwapCaseOfNames(child);
}

TEST_P(NamesInLocale, DescriptionWithEveryNameInTheOtherCaseBuildsTheSameForm) {
  const auto golden = testing_support::Form1Description();
  StoredObject root = ReadDescription("TFORM1", golden.data(), golden.size());
  SwapCaseOfNames(root);
  ASSERT_EQ(root.children.at(0).properties.at(5).name, "oNcLICK");

  ClassRegistry classes;
  RegisterStandardClasses(classes);
  TComponent owner(nullptr);
  auto* form = new TForm1(&owner);
  ApplyDescription(*form, root, classes, "TFORM1");
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Button1->Caption(), testing_support::kButton1Caption);
  EXPECT_EQ(form->Button1->OnClick.Code(), static_cast<TMethodCode>(&TForm1::Button1Click));
  EXPECT_EQ(form->Caption(), "Form1");
}

TEST_P(NamesInLocale, TextFormTakesOnlyAsciiLettersInBareNames) {
  const std::string accented = "object Form1: TForm1\n  OnClick = Caf\xE9\nend\n";
  EXPECT_THROW(tools::ParseDescriptionText(accented, "t"), tools::TextError);

  // The dumper must quote such a name rather than write it bare.
  const StoredObject root{"TForm1", "Form1", {{"OnClick", {ValueKind::Ident, 0, "Caf\xE9"}, 0}}, {}, 0};
  const std::string text = tools::FormatDescriptionText(root);
  EXPECT_EQ(text.find('\xE9'), std::string::npos) << text;
  EXPECT_EQ(tools::ParseDescriptionText(text, "t"), root) << text;
}

INSTANTIATE_TEST_SUITE_P(Locales, NamesInLocale, ::testing::Values("C", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.' || c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
