#pragma once
// A sequence of calls a program can make and of what a person does, on two or three forms
// with a few controls: the language of the sequence fuzzer and of the replay on the real
// systems. A step names its forms and controls by slot (the form "Form2", its control
// "Form2.Label1"), never by pointer, so that the same bytes mean the same steps on every
// back-end; each step does nothing when its slot is empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sequences {

enum class Op : std::uint8_t {
  // What the program does, as code a system callback runs (a timer's), when no dialog is
  // open: the toolkit's public calls.
  CreateForm,      // a: form slot; Form1 and Form2 by CreateForm, Form3 by its constructor
  ShowForm,        // a: form slot
  HideForm,        // a: form slot
  CloseForm,       // a: form slot
  FreeForm,        // a: form slot (delete)
  ReleaseForm,     // a: form slot
  AddControl,      // a: one of the Extra control slots; b: bit 0 a label, bit 1 put in its form
  SetParent,       // a: control slot; b: form slot, or none
  Rename,          // a: control slot; b: a name of kNames
  FreeControl,     // a: control slot (delete)
  ReleaseControl,  // a: control slot
  SetVisible,      // a: target; b: bit 0
  SetEnabled,      // a: target; b: bit 0
  SetFocus,        // a: control slot (refused as the toolkit refuses it)
  SetTabOrder,     // a: control slot; b: an order of kTabOrders
  SetBounds,       // a: target; b: a rectangle of kRectangles
  SetFont,         // a: target; b: a font of kFonts
  SetCaption,      // a: target; b: a caption of kCaptions
  SetHandler,      // a: control slot; b: a handler of Handler
  Terminate,
  // What a person does (a back-end's input), at any time.
  Click,           // a: control slot
  PressTab,        // a: form slot
  PressSpace,      // a: form slot
  PressReturn,     // a: form slot
  PressAccessKey,  // a: form slot; b: a key of kAccessKeys
  CloseBox,        // a: form slot
  EndSession,
  Answer,  // b: the open dialog's first button, last button, or closed without one
  Count
};

// What a button's click handler does: the program code a click runs.
enum class Handler : std::uint8_t {
  Nothing,
  ShowMessage,  // "Clicked" and waits for the answer
  ReleaseItself,
  ReleaseItselfAndUseIt,  // releases its own button, then changes its caption
  FreeItself,             // deletes its own button
  ReleaseThenFreeItself,  // releases its own button, then deletes it
  Throw,                  // an error escapes the handler
  CloseItsForm,
  CloseItsFormAndSayBye,  // closes its form, then shows "bye"
  ReleaseItsForm,
  TerminateProgram,
  MessageThenRelease,  // shows a message, then releases its own button
  HideItself,
  DisableItself,
  Count
};

struct Step {
  Op op = Op::Terminate;
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  // A step of the program that runs in the same callback as the program's step before it
  // (a handler that releases its button and then frees its form, say).
  bool withPrevious = false;

  bool operator==(const Step& o) const {
    return op == o.op && a == o.a && b == o.b && withPrevious == o.withPrevious;
  }
};

// The slots: three forms and eleven controls, each control a published field of its form.
inline constexpr int kFormSlots = 3;
inline constexpr int kControlSlots = 11;
// A target of SetVisible, SetEnabled, SetBounds, SetFont, SetCaption: a control slot, or a
// form slot after them.
inline constexpr int kTargets = kControlSlots + kFormSlots;
// The form slot of SetParent that means no form.
inline constexpr int kNoForm = kFormSlots;

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a table of eleven, read by slot.
struct ControlSlot {
  int form;           // the form slot that owns it
  const char* field;  // its published field there
  bool extra;         // added from code (AddControl); the others come from the description
};
extern const ControlSlot kControls[kControlSlots];
extern const char* const kFormNames[kFormSlots];

// The values steps choose from.
struct Rectangle {
  int left, top, width, height;
};
extern const Rectangle kRectangles[];
extern const std::size_t kRectangleCount;
struct Font {
  const char* name;
  int height;
};
extern const Font kFonts[];
extern const std::size_t kFontCount;
extern const char* const kCaptions[];
extern const std::size_t kCaptionCount;
extern const char* const kNames[];
extern const std::size_t kNameCount;
extern const int kTabOrders[];
extern const std::size_t kTabOrderCount;
extern const char kAccessKeys[];
extern const std::size_t kAccessKeyCount;

// A step's numbers brought into their ranges: a slot, a value's index.
int FormSlotOf(const Step& step);
int ControlSlotOf(const Step& step);
int TargetOf(const Step& step);
bool IsInput(Op op);

// Bytes to steps, three a step (operation, a, b; the operation's top bit is withPrevious),
// at most kMaxSteps; and back.
inline constexpr std::size_t kMaxSteps = 64;
std::vector<Step> Decode(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> Encode(const std::vector<Step>& steps);

// The steps as they are played: each input step alone, each run of program steps joined
// by withPrevious together, in one callback. Begins are indexes into `steps`.
struct Group {
  std::size_t begin, end;
};
std::vector<Group> Groups(const std::vector<Step>& steps);

// "Form2.Label1: hide", "click Form1.Button2", one line a step, numbered.
std::string Describe(const Step& step);
std::string Describe(const std::vector<Step>& steps);
// The line that heads what is seen after the step at `index`, the same from every run of
// it: "3. click Form1.Button1", with " (in the same call as the step before)" for a step
// played with the one before.
std::string Heading(const std::vector<Step>& steps, std::size_t index);

// The steps as one word for a command line, the same on every system: "steps=" and their
// bytes (Encode) in hexadecimal. Reading one gives false for a word that is not such.
inline constexpr const char* kStepsPrefix = "steps=";
std::string StepsWord(const std::vector<Step>& steps);
bool ReadStepsWord(const std::string& word, std::vector<Step>& steps);

}  // namespace sequences
