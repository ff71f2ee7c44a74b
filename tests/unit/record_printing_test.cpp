// What a failing comparison of the headless back-end's records says: every field by its
// record's path and member name, and, through SameRecord, the fields that differ.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_support.h"
#include "toolkit/controls.h"
#include "toolkit/headless.h"

using namespace toolkit;
using headless::ControlRecord;
using headless::DialogRecord;
using headless::FormRecord;
using testing_support::SameRecord;

namespace {

// Each test starts from a filled record, changes a copy and searches the resulting text for exact
// fragments. Window() supplies the form for the first two tests, which read the message of
// SameRecord(actual, expected); the order of those arguments decides the wording. The dialog test
// compares PrintToString output before and after each change instead. The macro evaluates its text
// a second time when the check fails, to show it whole.
#define EXPECT_THAT_TEXT(text, part) EXPECT_NE((text).find(part), std::string::npos) << (text)

// Builds a new record on each call, so tests may change theirs freely. Members not set here keep
// their defaults, and a row that writes one must choose another value to make a difference.
FormRecord Window() {
  FormRecord form;
  form.className = "TForm1";
  form.name = form.caption = "Form1";
  form.clientWidth = 320;
  form.clientHeight = 240;
  form.focused = "Button1";
  form.focusIndex = 0;
  form.active = true;
  // Values go by position, in the member order of ControlRecord: the third string is the name used
  // in the path Form1.Button1, the fourth the text, then left 110, top 93, width 94, height 31.
  form.controls.push_back(
      {"push button", "TButton", "Button1", "Button1", 110, 93, 94, 31, 0, 0, true, true, "", true});
  return form;
}

// Each row changes one field; the failure must name that field and nothing else.
TEST(RecordPrinting, SameRecordNamesTheOneFieldThatDiffers) {
  // Some members share a reported name: left, top, clientWidth and clientHeight come out as
  // bounds, fontHeight and fontName as font, focused and focusIndex as focused. Each still has its
  // own row.
  const struct {
    const char* field;
    std::function<void(FormRecord&)> change;
  } rows[] = {
      {"Form1.className", [](FormRecord& f) { f.className = "TForm2"; }},
      {"Form1.caption", [](FormRecord& f) { f.caption = "Form1\r"; }},
      {"Form1.bounds", [](FormRecord& f) { f.left = 1; }},
      {"Form1.bounds", [](FormRecord& f) { f.top = 1; }},
      {"Form1.bounds", [](FormRecord& f) { f.clientWidth = 321; }},
      {"Form1.bounds", [](FormRecord& f) { f.clientHeight = 241; }},
      {"Form1.font", [](FormRecord& f) { f.fontHeight = -16; }},
      {"Form1.font", [](FormRecord& f) { f.fontName = "Courier New"; }},
      {"Form1.enabled", [](FormRecord& f) { f.enabled = false; }},
      {"Form1.visible", [](FormRecord& f) { f.visible = false; }},
      {"Form1.focused", [](FormRecord& f) { f.focused.clear(); }},
      {"Form1.focused", [](FormRecord& f) { f.focusIndex = -1; }},
      {"Form1.active", [](FormRecord& f) { f.active = false; }},
      {"Form1.Button1.kind", [](FormRecord& f) { f.controls[0].kind = "label"; }},
      {"Form1.Button1.className", [](FormRecord& f) { f.controls[0].className = "TLabel"; }},
      {"Form1.Button1.text", [](FormRecord& f) { f.controls[0].text = "Press me"; }},
      {"Form1.Button1.bounds", [](FormRecord& f) { f.controls[0].left = 111; }},
      {"Form1.Button1.bounds", [](FormRecord& f) { f.controls[0].top = 94; }},
      {"Form1.Button1.bounds", [](FormRecord& f) { f.controls[0].width = 95; }},
      {"Form1.Button1.bounds", [](FormRecord& f) { f.controls[0].height = 32; }},
      {"Form1.Button1.font", [](FormRecord& f) { f.controls[0].fontHeight = -13; }},
      {"Form1.Button1.font", [](FormRecord& f) { f.controls[0].fontName = "Courier New"; }},
      {"Form1.Button1.tabOrder", [](FormRecord& f) { f.controls[0].tabOrder = 1; }},
      {"Form1.Button1.hasClickHandler", [](FormRecord& f) { f.controls[0].hasClickHandler = false; }},
      {"Form1.Button1.visible", [](FormRecord& f) { f.controls[0].visible = false; }},
      {"Form1.Button1.enabled", [](FormRecord& f) { f.controls[0].enabled = false; }},
      {"Form1.Button1.state", [](FormRecord& f) { f.controls[0].state = "checked"; }},
  };
  const FormRecord expected = Window();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    // A new copy for each row, or the changes of earlier rows would add up and be named too.
    FormRecord actual = expected;
    row.change(actual);
    const auto result = SameRecord(actual, expected);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    // Cuts the message before the record as it is, where a printed field could pass for a named
    // difference. Without that marker, find returns npos and substr keeps the whole message.
    const std::string differences = message.substr(0, message.find("\nthe record as it is:"));
    EXPECT_NE(differences.find("\n  " + std::string(row.field) + ": "), std::string::npos) << message;
    // Each difference starts with a line break and two spaces, and the search from one past the
    // first must find no second. With none at all, npos + 1 wraps to 0 and this passes; the check
    // above catches that case.
    EXPECT_EQ(differences.find("\n  ", differences.find("\n  ") + 1), std::string::npos)
        << "more than one field named: " << message;
  }
}

TEST(RecordPrinting, SameRecordNamesBothSidesAndControlsOnOneSideOnly) {
  // Generic, to take forms and controls alike; the std::string copies the message before the
  // temporary result is destroyed.
  const auto differences = [](const auto& actual, const auto& expected) {
    return std::string(SameRecord(actual, expected).message());
  };
  FormRecord pressed = Window();
  pressed.controls[0].text = "Press me";
  EXPECT_THAT_TEXT(differences(pressed, Window()), "Form1.Button1.text: \"Press me\", expected \"Button1\"");

  FormRecord added = Window();
  added.controls.push_back(
      {"push button", "TButton", "Button2", "OK", 0, 0, 75, 25, 0, 1, false, true, "", true});
  // An added control gives a line for the count and lines for its own fields, worded "not
  // expected", or "missing" once the arguments are swapped.
  EXPECT_THAT_TEXT(differences(added, Window()), "Form1.controls: 2, expected 1");
  EXPECT_THAT_TEXT(differences(added, Window()), "Form1.Button2.text: \"OK\", not expected");
  EXPECT_THAT_TEXT(differences(Window(), added), "Form1.Button2.text: missing, expected \"OK\"");

  // A control compared alone has no form in its path. Changing left alone still prints all four
  // figures of both bounds.
  ControlRecord moved = Window().controls[0];
  moved.left = 0;
  EXPECT_THAT_TEXT(differences(moved, Window().controls[0]),
                   "Button1.bounds: left 0, top 93, 94 x 31, expected left 110, top 93, 94 x 31");
  EXPECT_TRUE(SameRecord(Window(), Window()));
  EXPECT_TRUE(SameRecord(Window().controls[0], Window().controls[0]));
}

// A dialog has no equality of its own: tests compare its fields, and a printed record
// (in a vector of them, say) must show each.
TEST(RecordPrinting, ADialogPrintsEveryFieldOfItsRequestAndItsAnswer) {
  // Static, so that the captureless lambda of the owner row can take its address.
  static TForm owner(nullptr);
  DialogRecord dialog;
  dialog.request.kind = DialogKind::Plain;
  dialog.request.title = "hellobutton";
  dialog.request.text = "one\ntwo";
  dialog.request.buttons = {DialogButton::OK};
  dialog.owner = "Form1";
  dialog.answer = DialogButton::OK;
  // Each line is the full text expected after the change and must be absent from the unchanged
  // dialog, so a change has to write a value the dialog does not already hold.
  const struct {
    const char* line;
    std::function<void(DialogRecord&)> change;
  } rows[] = {
      {"dialog.request.kind: Confirmation",
       [](DialogRecord& d) { d.request.kind = DialogKind::Confirmation; }},
      {"dialog.request.title: \"Error\"", [](DialogRecord& d) { d.request.title = "Error"; }},
      {"dialog.request.text: \"one\\r\\ntwo\"", [](DialogRecord& d) { d.request.text = "one\r\ntwo"; }},
      {"dialog.request.buttons: [Yes, No]",
       [](DialogRecord& d) {
         d.request.buttons = {DialogButton::Yes, DialogButton::No};
       }},
      {"dialog.request.defaultButton: Cancel",
       [](DialogRecord& d) { d.request.defaultButton = DialogButton::Cancel; }},
      {"dialog.request.owner: a form", [](DialogRecord& d) { d.request.owner = &owner; }},
      {"dialog.owner: \"\"", [](DialogRecord& d) { d.owner.clear(); }},
      {"dialog.answer: none, closed without a button", [](DialogRecord& d) { d.answer.reset(); }},
      {"dialog.answer: Retry", [](DialogRecord& d) { d.answer = DialogButton::Retry; }},
      {"dialog.unattended: true", [](DialogRecord& d) { d.unattended = true; }},
  };
  const std::string before = ::testing::PrintToString(dialog);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    DialogRecord changed = dialog;
    row.change(changed);
    const std::string after = ::testing::PrintToString(changed);
    EXPECT_EQ(before.find(row.line), std::string::npos) << before;
    // The line breaks on both sides demand the whole line, so the carriage return and line feed
    // inside request.text must be printed as escapes.
    EXPECT_NE(after.find(std::string("\n  ") + row.line + "\n"), std::string::npos) << after;
  }
}

}  // namespace
