// The steps of a sequence: their slots and values, bytes to steps, steps to words.

#include "sequence.h"

#include <algorithm>
#include <iterator>

namespace sequences {

// Indexed by form slot. A name too many would not compile, but a missing one would leave a null
// pointer that the descriptions then read.
const char* const kFormNames[kFormSlots] = {"Form1", "Form2", "Form3"};

// The position is the slot number that a step's byte selects, so inserting or reordering entries
// makes saved sequences act on other controls. This is why slot 11, a control of the first form,
// stands at the end and not beside the others of that form.
const ControlSlot kControls[kControlSlots] = {
    {0, "Button1", false}, {0, "Button2", false}, {0, "Label1", false}, {0, "Extra1", true},
    {0, "Extra2", true},   {1, "Button1", false}, {1, "Label1", false}, {1, "Extra1", true},
    {1, "Extra2", true},   {2, "Extra1", true},   {2, "Extra2", true},  {0, "CheckBox1", false},
};

// In the pixels of the forms' design resolution, 120 per inch; for a form, its place on
// the screen and its client size. Some reach past a form's edge, one is a single pixel.
const Rectangle kRectangles[] = {
    {10, 10, 90, 30}, {110, 93, 94, 31}, {200, 150, 150, 60},
    {0, 0, 1, 1},     {-20, 5, 80, 25},  {40, 30, 400, 300},
};
// Steps take their value modulo this count, so lengthening a table can change what existing bytes
// pick: with six rectangles b = 7 means entry 1, with seven it would mean entry 0.
const std::size_t kRectangleCount = std::size(kRectangles);

const Font kFonts[] = {
    {"", 0}, {"", -15}, {"DejaVu Sans Mono", 0}, {"DejaVu Sans", -20}, {"DejaVu Serif", -12},
};
const std::size_t kFontCount = std::size(kFonts);

// The escapes are the two UTF-8 bytes of one letter, which puts a caption with more bytes than
// characters among the values. The "l" after them ends the hexadecimal escape; a letter from a to
// f there would be read as part of it.
const char* const kCaptions[] = {
    "OK", "&Name:", "A&&B", "A much longer caption than fits", "", "Zw\xC3\xB6lf", "&_x",
};
const std::size_t kCaptionCount = std::size(kCaptions);

// Some of these are also field names in kControls, so a rename can give a control the name another
// one on its form already has.
const char* const kNames[] = {"", "Button1", "Renamed", "Label1", "Extra1"};
const std::size_t kNameCount = std::size(kNames);

const int kTabOrders[] = {-1, 0, 1, 2, 5};
const std::size_t kTabOrderCount = std::size(kTabOrders);

// 'N' and '_' are the keys that the captions "&Name:" and "&_x" mark, so a key step can meet a
// control that answers to it.
const char kAccessKeys[] = {'N', 'O', 'B', 'x', '_', 'K'};
const std::size_t kAccessKeyCount = std::size(kAccessKeys);

const int kWrongResolutions[] = {0, -96, 23, 2401, 1000000};
const std::size_t kWrongResolutionCount = std::size(kWrongResolutions);

const Size kSizes[] = {{0, 0}, {-1, 30}, {90, -1}, {-32768, -32768}};
const std::size_t kSizeCount = std::size(kSizes);

// The same byte means different things to different operations: a = 14 is form slot 2, control
// slot 2 and target 14, which is Form3 as a target.
int FormSlotOf(const Step& step) { return step.a % kFormSlots; }
int ControlSlotOf(const Step& step) { return step.a % kControlSlots; }
// Targets 0 to 11 are the controls and 12 to 14 the forms, the split that TargetName undoes.
int TargetOf(const Step& step) { return step.a % kTargets; }

// A range test on the order of Op: an input operation declared outside Click to Answer would be
// taken for a step of the program, and Groups could then join it to others.
bool IsInput(Op op) { return op >= Op::Click && op <= Op::Answer; }

// Also rests on the order of Op. Call and SetChecked come after WrongDialog and so don't count as
// wrong calls.
bool IsWrongCall(Op op) { return op >= Op::SetDesignTimePPI && op <= Op::WrongDialog; }

// b carries two numbers, the call as the remainder and its value as the quotient. With nine calls,
// b = 20 is call 2, SetFontHeight, with value 2. A new call changes the divisor and with it the
// meaning of every saved Call step.
PublicCall CallOf(const Step& step) {
  return static_cast<PublicCall>(step.b % static_cast<int>(PublicCall::Count));
}
// At most 28, from b = 255 divided by nine. Tables are shorter than that, so DescribeCall reduces
// the value again for each of them.
int CallValueOf(const Step& step) { return step.b / static_cast<int>(PublicCall::Count); }

// SetChecked is named on its own because it stands after Answer in Op, where the comparison
// doesn't reach it.
bool ReplayableOnEverySystem(const Step& step) { return step.op <= Op::Answer || step.op == Op::SetChecked; }

// True for an empty sequence; a single step that can't be replayed rules out the whole sequence.
bool ReplayableOnEverySystem(const std::vector<Step>& steps) {
  return std::all_of(steps.begin(), steps.end(), [](const Step& s) { return ReplayableOnEverySystem(s); });
}

namespace {
constexpr std::uint8_t kWithPreviousBit = 0x80;
constexpr std::uint8_t kFromTimerBit = 0x40;
constexpr std::uint8_t kOpBits = 0x3F;
// Above 64 operations the highest ones could not be written in the six bits and would run into the
// timer flag.
static_assert(static_cast<int>(Op::Count) <= kOpBits + 1, "the operation has six bits");
}  // namespace

// Accepts any bytes. One or two left over at the end are ignored, as is everything after kMaxSteps
// steps, and with a size of 0 the pointer is never read.
std::vector<Step> Decode(const std::uint8_t* data, std::size_t size) {
  std::vector<Step> steps;
  for (std::size_t at = 0; at + 3 <= size && steps.size() < kMaxSteps; at += 3) {
    // The modulo makes every head byte a valid operation: there are 39, so 40 in the low six bits
    // wraps to 1, ShowForm. A head of 0x94 is Click, number 20, with the withPrevious bit set.
    const int op = (data[at] & kOpBits) % static_cast<int>(Op::Count);
    steps.push_back({static_cast<Op>(op), data[at + 1], data[at + 2], (data[at] & kWithPreviousBit) != 0,
                     (data[at] & kFromTimerBit) != 0});
  }
  return steps;
}

// Decode gives the same steps back, up to kMaxSteps of them. The other way round the bytes can
// differ, since an operation that wrapped in Decode is written with its reduced number.
std::vector<std::uint8_t> Encode(const std::vector<Step>& steps) {
  std::vector<std::uint8_t> bytes;
  for (const Step& s : steps) {
    const int head =
        static_cast<int>(s.op) | (s.withPrevious ? kWithPreviousBit : 0) | (s.fromTimer ? kFromTimerBit : 0);
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(head), s.a, s.b});
  }
  return bytes;
}

// The groups cover all steps in order, without gaps or overlaps, and `end` is one past the last
// step. An empty sequence has no groups.
std::vector<Group> Groups(const std::vector<Step>& steps) {
  std::vector<Group> groups;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // withPrevious is only a request: it is ignored on the first step, on an input, and right
    // after an input. ShowForm, HideForm with the bit, Click, FreeForm with the bit give the
    // groups 0-2, 2-3 and 3-4.
    const bool joins = i > 0 && steps[i].withPrevious && !IsInput(steps[i].op) && !IsInput(steps[i - 1].op);
    if (joins) {
      // groups.back() exists here, because the first step can't join and so has opened a group.
      groups.back().end = i + 1;
    } else {
      groups.push_back({i, i + 1});
    }
  }
  return groups;
}

namespace {

std::string ControlName(int slot) {
  return std::string(kFormNames[kControls[slot].form]) + "." + kControls[slot].field;
}

// Expects a target already reduced by TargetOf: 11 gives "Form1.CheckBox1", 12 gives "Form1". A
// larger number would read past kFormNames.
std::string TargetName(int target) {
  return target < kControlSlots ? ControlName(target) : kFormNames[target - kControlSlots];
}

// Indexed by Handler, so the lines must stand in the order of that enum. The assertion below
// catches a missing or extra line, but not two that are swapped.
const char* const kHandlerNames[] = {
    "does nothing",
    "shows a message",
    "releases itself",
    "releases itself and changes its caption",
    "frees itself",
    "releases itself, then frees itself",
    "throws",
    "closes its form",
    "closes its form and says bye",
    "releases its form",
    "terminates the program",
    "shows a message, then releases itself",
    "hides itself",
    "disables itself",
    "frees its form",
    "shows the second window, then a message",
};
static_assert(std::size(kHandlerNames) == static_cast<std::size_t>(Handler::Count));

std::string Quoted(const char* text) { return std::string("'") + text + "'"; }

// In the order of NoFormClass, which is the index; here too the assertion checks the count alone.
const char* const kNoFormClassNames[] = {"TButton", "TLabel", "TControl", "TComponent"};
static_assert(std::size(kNoFormClassNames) == static_cast<std::size_t>(NoFormClass::Count));

std::string DescribeCall(const Step& step, const std::string& target) {
  const int value = CallValueOf(step);
  // Both lookups are made before the call is known, which works because the modulo gives a valid
  // index for any value. Value 7 picks font 2 and rectangle 1.
  const Font& font = kFonts[static_cast<std::size_t>(value) % kFontCount];
  const Rectangle& r = kRectangles[static_cast<std::size_t>(value) % kRectangleCount];
  switch (CallOf(step)) {
    case PublicCall::SetTitle:
      return "the application's title " + Quoted(kCaptions[static_cast<std::size_t>(value) % kCaptionCount]);
    case PublicCall::ShowDialog:
      // Shows the value as the step carries it, not reduced to a kind or a set of buttons.
      return "show dialog " + std::to_string(value);
    case PublicCall::SetFontHeight:
      return target + ": font height " + std::to_string(font.height);
    case PublicCall::SetFontName:
      return target + ": font name " + Quoted(font.name);
    case PublicCall::SetClientWidth:
      return target + ": client width " + std::to_string(r.width);
    case PublicCall::SetClientHeight:
      return target + ": client height " + std::to_string(r.height);
    case PublicCall::SetScaled:
      return target + ((value & 1) != 0 ? ": scaled" : ": not scaled");
    case PublicCall::FindComponent:
      return target + ": find " + Quoted(kNames[static_cast<std::size_t>(value) % kNameCount]);
    case PublicCall::Focused:
      return target + ": focused?";
    case PublicCall::Count:
      break;
  }
  return "?";
}

// The steps after Answer (sequence.h keeps them together).
std::string DescribeReach(const Step& step, const std::string& form, const std::string& control,
                          const std::string& target) {
  switch (step.op) {
    case Op::ShowMessage:
      return "show a message";
    case Op::BindHandler:
      // The two arguments name different things: a the control that is clicked, b the form whose
      // handler runs. With a = 0 and b = 1 a click on Form1.Button1 runs Form2's handler.
      return control + ": its click bound to " + kFormNames[step.b % kFormSlots] + "'s handler";
    case Op::CreateScreenForm:
      return "create Form3 owned by the screen object";
    case Op::SetDesignTimePPI:
      return form + ": design resolution " +
             std::to_string(kWrongResolutions[step.b % kWrongResolutionCount]);
    case Op::FormIntoForm:
      return form + ": into " + kFormNames[step.b % kFormSlots];
    case Op::FormOfClass:
      return std::string("create a form of class ") +
             kNoFormClassNames[step.b % static_cast<int>(NoFormClass::Count)];
    case Op::SetSize: {
      const Size& size = kSizes[step.b % kSizeCount];
      return target + ": size " + std::to_string(size.width) + " x " + std::to_string(size.height);
    }
    case Op::SameParent:
      return control + ": into the form it is in";
    case Op::WrongDialog:
      // Only the lowest bit of b counts, so all even values describe the same call.
      return (step.b & 1) != 0 ? "show a dialog with a button twice" : "show a dialog with no button";
    case Op::Call:
      return DescribeCall(step, target);
    default:
      return "?";
  }
}

// Works out all three readings of a up front, though an operation uses one at most or none. Each
// is reduced to its range, so none can fail for an operation it isn't meant for.
std::string DescribeOp(const Step& step) {
  const std::string form = kFormNames[FormSlotOf(step)];
  const std::string control = ControlName(ControlSlotOf(step));
  const std::string target = TargetName(TargetOf(step));
  const bool on = (step.b & 1) != 0;
  switch (step.op) {
    case Op::CreateForm:
      return "create " + form + (FormSlotOf(step) == 2 ? " by its constructor" : " by CreateForm");
    case Op::ShowForm:
      return "show " + form;
    case Op::HideForm:
      return "hide " + form;
    case Op::CloseForm:
      return "close " + form;
    case Op::FreeForm:
      return "free " + form;
    case Op::ReleaseForm:
      return "release " + form;
    case Op::AddControl:
      // b holds two independent bits, the kind and whether the control gets a parent. With a = 3
      // and b = 3 the text is "add a label as Form1.Extra1, put in its form".
      return "add a " + std::string(on ? "label" : "button") + " as " + control +
             ((step.b & 2) != 0 ? ", put in its form" : "");
    case Op::SetParent:
      // Taken modulo 4, not 3, to leave room for no form: b = 3 takes the control out of any form
      // and b = 5 puts it into Form2. Code that plays the step has to use the same modulus, or the
      // text tells of another step.
      return step.b % (kFormSlots + 1) == kNoForm
                 ? control + ": out of any form"
                 : control + ": into " + kFormNames[step.b % (kFormSlots + 1)];
    case Op::Rename:
      return control + ": rename to " + Quoted(kNames[step.b % kNameCount]);
    case Op::FreeControl:
      return "free " + control;
    case Op::ReleaseControl:
      return "release " + control;
    case Op::SetVisible:
      return target + (on ? ": show" : ": hide");
    case Op::SetEnabled:
      return target + (on ? ": enable" : ": disable");
    case Op::SetFocus:
      return control + ": set focus";
    case Op::SetTabOrder:
      return control + ": tab order " + std::to_string(kTabOrders[step.b % kTabOrderCount]);
    case Op::SetBounds: {
      const Rectangle& r = kRectangles[step.b % kRectangleCount];
      return target + ": bounds " + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
             std::to_string(r.width) + " x " + std::to_string(r.height);
    }
    case Op::SetFont: {
      const Font& f = kFonts[step.b % kFontCount];
      return target + ": font " + Quoted(f.name) + " " + std::to_string(f.height);
    }
    case Op::SetCaption:
      return target + ": caption " + Quoted(kCaptions[step.b % kCaptionCount]);
    case Op::SetHandler:
      return control + ": its click " + kHandlerNames[step.b % static_cast<int>(Handler::Count)];
    case Op::Terminate:
      return "terminate";
    case Op::Click:
      return "click " + control;
    case Op::PressTab:
      return "Tab on " + form;
    case Op::PressSpace:
      return "Space on " + form;
    case Op::PressReturn:
      return "Return on " + form;
    case Op::PressAccessKey:
      // The std::string has to come first: adding a char to a string literal would move the
      // pointer instead of appending the letter.
      return std::string("Alt+") + kAccessKeys[step.b % kAccessKeyCount] + " on " + form;
    case Op::CloseBox:
      return "close box of " + form;
    case Op::EndSession:
      return "end of the session";
    case Op::Answer: {
      static const char* const kAnswers[] = {"answer the message with its first button",
                                             "answer the message with its last button",
                                             "close the message without a button"};
      return kAnswers[step.b % 3];
    }
    case Op::SetChecked:
      return control + (on ? ": check" : ": uncheck");
    // Listed one by one, with no default, so that a compiler that warns about unhandled
    // enumerators points here when an operation is added. An operation listed here also needs its
    // case in DescribeReach, or it reads "?".
    case Op::ShowMessage:
    case Op::BindHandler:
    case Op::CreateScreenForm:
    case Op::SetDesignTimePPI:
    case Op::FormIntoForm:
    case Op::FormOfClass:
    case Op::SetSize:
    case Op::SameParent:
    case Op::WrongDialog:
    case Op::Call:
      return DescribeReach(step, form, control, target);
    case Op::Count:
      break;
  }
  return "?";
}

}  // namespace

std::string Describe(const Step& step) {
  // Only the program's steps run from a timer; a person's input has no such thing.
  return (step.fromTimer && !IsInput(step.op) ? "a timer, message or not: " : "") + DescribeOp(step);
}

std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The same test as in Groups, and the two must change together, or the text would show steps
    // as joined that are played apart.
    const bool joins = i > 0 && steps[i].withPrevious && !IsInput(steps[i].op) && !IsInput(steps[i - 1].op);
    text +=
        std::to_string(i + 1) + ". " + (joins ? "and in the same call: " : "") + Describe(steps[i]) + "\n";
  }
  return text;
}

// `index` counts from 0 and the line from 1, so index 2 begins "3. ". The index isn't checked and
// must lie within `steps`.
std::string Heading(const std::vector<Step>& steps, std::size_t index) {
  return std::to_string(index + 1) + ". " + Describe(steps[index]) +
         (steps[index].withPrevious ? " (in the same call as the step before)" : "") + "\n";
}

// Two lowercase digits a byte, the high half first, so six a step: a click with a = 1 and b = 0
// gives "steps=140100".
std::string StepsWord(const std::vector<Step>& steps) {
  static const char kDigits[] = "0123456789abcdef";
  std::string word = kStepsPrefix;
  for (const std::uint8_t byte : Encode(steps)) {
    word += kDigits[byte >> 4];
    word += kDigits[byte & 0xF];
  }
  return word;
}

bool ReadStepsWord(const std::string& word, std::vector<Step>& steps) {
  const std::string prefix = kStepsPrefix;
  // The prefix is tested first because a word shorter than it would make the subtraction wrap
  // around. Six digits make a step, so a cut-off step is refused here, and the bare prefix passes
  // as an empty sequence.
  if (word.compare(0, prefix.size(), prefix) != 0 || (word.size() - prefix.size()) % 6 != 0) return false;
  // Uppercase digits are refused, as StepsWord writes none.
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::vector<std::uint8_t> bytes;
  // The length is a multiple of six by now, so the second digit of each pair exists.
  for (std::size_t at = prefix.size(); at < word.size(); at += 2) {
    const int high = digit(word[at]), low = digit(word[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  steps = Decode(bytes.data(), bytes.size());
  // Decode stops at kMaxSteps, so a longer word yields fewer steps than its bytes hold and is
  // refused. `steps` has then been overwritten with the first 64, while the earlier failures leave
  // it untouched.
  return steps.size() * 3 == bytes.size();
}

}  // namespace sequences
