#pragma once
// A sequence of calls a program can make and of what a person does, on two or three forms
// with a few controls: the language of the sequence fuzzer and of the replay on the real
// systems. A step names its forms and controls by slot (the form "Form2", its control
// "Form2.Label1"), never by pointer, so that the same bytes mean the same steps on every
// back-end; each step does nothing when its slot is empty.
//
// The encoding, three bytes a step (Decode, Encode):
//   byte 0: bit 7 withPrevious, bit 6 fromTimer, bits 0-5 the operation (Op), taken
//           modulo Op::Count;
//   byte 1: a, byte 2: b, the operation's two arguments, each brought into its range
//           where it is used (FormSlotOf, ControlSlotOf, TargetOf, the value tables).
// Not every step can be played on the real systems: ReplayableOnEverySystem says which
// (the wrong calls, say, are checked against the headless back-end's record alone).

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

  // Reaching the rest of the public toolkit. Kept together, after the steps above, so that
  // the bytes of earlier sequences keep their meaning; none of these is played on the real
  // systems yet (ReplayableOnEverySystem).
  ShowMessage,       // the program shows a message and waits (with fromTimer, a second one)
  BindHandler,       // a: control slot; b: the form slot whose ButtonClick becomes its OnClick
  CreateScreenForm,  // Form3 made by its constructor with the screen object as its owner
  // The calls a program can make wrongly: each must be refused with a typed error and
  // nothing changed, in the core or on the screen (WrongCallRefused).
  SetDesignTimePPI,  // a: form slot; b: a resolution of kWrongResolutions
  FormIntoForm,      // a: form slot; b: the form slot made its parent (itself too)
  FormOfClass,       // CreateFormOfClass of a class that is no form; b: one of kNoFormClasses
  SetSize,           // a: target; b: a size of kSizes (0 is a size; below 0 is refused)
  SameParent,        // a: control slot, put into the form it is in: nothing changes
  WrongDialog,       // ShowDialog with no button (b even) or a button twice (b odd)
  // The rest of the public calls (PublicCall), each checked as it returns.
  Call,  // a: target; b: the call (b modulo PublicCall::Count) and its value (b divided by it)
  // A check box's state set from code; played on every system, as the program's steps
  // before Click are.
  SetChecked,  // a: control slot (a check box's; any other does nothing); b: bit 0
  Count
};
// What a Call step calls.
enum class PublicCall : std::uint8_t {
  SetTitle,         // the application's title: a caption of kCaptions
  ShowDialog,       // a dialog of a kind, with a set of buttons, over the active form; waits
  SetFontHeight,    // on the target: a height of kFonts
  SetFontName,      // on the target: a name of kFonts
  SetClientWidth,   // on the target form: a width of kRectangles
  SetClientHeight,  // on the target form: a height of kRectangles
  SetScaled,        // on the target form
  FindComponent,    // on the target form: a name of kNames; it must find a component so named
  Focused,          // on the target control: it must say what its form's ActiveControl says
  Count
};
// What the steps after Answer's reach: CreateFormOfClass's classes that are no form.
enum class NoFormClass : std::uint8_t { Button, Label, Control, Component, Count };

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
  FreeItsForm,                // deletes the form of its own button while it runs
  ShowSecondFormThenMessage,  // shows Form2, then "Clicked"
  Count
};

struct Step {
  Op op = Op::Terminate;
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  // A step of the program that runs in the same callback as the program's step before it
  // (a handler that releases its button and then frees its form, say).
  bool withPrevious = false;
  // A step of the program run by a timer's code, which fires in an open message's loop
  // too: it runs whether or not a message is open (the first step of a group decides for
  // the group). Without it, a step of the program waits for no message to be open, as the
  // program's own code would, and is dropped otherwise.
  bool fromTimer = false;

  bool operator==(const Step& o) const {
    return op == o.op && a == o.a && b == o.b && withPrevious == o.withPrevious && fromTimer == o.fromTimer;
  }
};

// The slots: three forms and twelve controls, each control a published field of its form.
inline constexpr int kFormSlots = 3;
inline constexpr int kControlSlots = 12;
// A target of SetVisible, SetEnabled, SetBounds, SetFont, SetCaption: a control slot, or a
// form slot after them.
inline constexpr int kTargets = kControlSlots + kFormSlots;
// The form slot of SetParent that means no form.
inline constexpr int kNoForm = kFormSlots;

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a table of twelve, read by slot.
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
// Design resolutions a program may try to set: 0, below 0, and out of the range the
// stored descriptions allow (24 to 2400).
extern const int kWrongResolutions[];
extern const std::size_t kWrongResolutionCount;
// Sizes a program may set: a width and height of 0 (taken), and below 0 (refused).
struct Size {
  int width, height;
};
extern const Size kSizes[];
extern const std::size_t kSizeCount;

// A step's numbers brought into their ranges: a slot, a value's index.
int FormSlotOf(const Step& step);
int ControlSlotOf(const Step& step);
int TargetOf(const Step& step);
bool IsInput(Op op);
// Whether the step is a call a program can make wrongly, which must be refused.
bool IsWrongCall(Op op);
PublicCall CallOf(const Step& step);
// The value a Call step passes: b divided by the number of calls.
int CallValueOf(const Step& step);
// Whether the replay on the real systems can play the step (hellobutton_replay, and
// `sequence_tool list`, which names the sequences it plays): the steps up to Answer, also
// from a timer while a message is open. The others are played on the headless back-end alone.
bool ReplayableOnEverySystem(const Step& step);
bool ReplayableOnEverySystem(const std::vector<Step>& steps);

// Bytes to steps, three a step (the encoding above), at most kMaxSteps; and back.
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
