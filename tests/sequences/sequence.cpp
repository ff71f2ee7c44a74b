// The steps of a sequence: their slots and values, bytes to steps, steps to words.

#include "sequence.h"

#include <iterator>

namespace sequences {

const char* const kFormNames[kFormSlots] = {"Form1", "Form2", "Form3"};

const ControlSlot kControls[kControlSlots] = {
    {0, "Button1", false}, {0, "Button2", false}, {0, "Label1", false}, {0, "Extra1", true},
    {0, "Extra2", true},   {1, "Button1", false}, {1, "Label1", false}, {1, "Extra1", true},
    {1, "Extra2", true},   {2, "Extra1", true},   {2, "Extra2", true},
};

// In the pixels of the forms' design resolution, 120 per inch; for a form, its place on
// the screen and its client size. Some reach past a form's edge, one is a single pixel.
const Rectangle kRectangles[] = {
    {10, 10, 90, 30}, {110, 93, 94, 31}, {200, 150, 150, 60},
    {0, 0, 1, 1},     {-20, 5, 80, 25},  {40, 30, 400, 300},
};
const std::size_t kRectangleCount = std::size(kRectangles);

const Font kFonts[] = {
    {"", 0}, {"", -15}, {"DejaVu Sans Mono", 0}, {"DejaVu Sans", -20}, {"DejaVu Serif", -12},
};
const std::size_t kFontCount = std::size(kFonts);

const char* const kCaptions[] = {
    "OK", "&Name:", "A&&B", "A much longer caption than fits", "", "Zw\xC3\xB6lf",
};
const std::size_t kCaptionCount = std::size(kCaptions);

const char* const kNames[] = {"", "Button1", "Renamed", "Label1", "Extra1"};
const std::size_t kNameCount = std::size(kNames);

const int kTabOrders[] = {-1, 0, 1, 2, 5};
const std::size_t kTabOrderCount = std::size(kTabOrders);

const char kAccessKeys[] = {'N', 'O', 'B', 'x'};
const std::size_t kAccessKeyCount = std::size(kAccessKeys);

int FormSlotOf(const Step& step) { return step.a % kFormSlots; }
int ControlSlotOf(const Step& step) { return step.a % kControlSlots; }
int TargetOf(const Step& step) { return step.a % kTargets; }

bool IsInput(Op op) { return op >= Op::Click && op < Op::Count; }

std::vector<Step> Decode(const std::uint8_t* data, std::size_t size) {
  std::vector<Step> steps;
  for (std::size_t at = 0; at + 3 <= size && steps.size() < kMaxSteps; at += 3) {
    const int op = (data[at] & 0x7F) % static_cast<int>(Op::Count);
    steps.push_back({static_cast<Op>(op), data[at + 1], data[at + 2], (data[at] & 0x80) != 0});
  }
  return steps;
}

std::vector<std::uint8_t> Encode(const std::vector<Step>& steps) {
  std::vector<std::uint8_t> bytes;
  for (const Step& s : steps) {
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(static_cast<int>(s.op) | (s.withPrevious ? 0x80 : 0)), s.a, s.b});
  }
  return bytes;
}

std::vector<Group> Groups(const std::vector<Step>& steps) {
  std::vector<Group> groups;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool joins = i > 0 && steps[i].withPrevious && !IsInput(steps[i].op) && !IsInput(steps[i - 1].op);
    if (joins) {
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

std::string TargetName(int target) {
  return target < kControlSlots ? ControlName(target) : kFormNames[target - kControlSlots];
}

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
};
static_assert(std::size(kHandlerNames) == static_cast<std::size_t>(Handler::Count));

std::string Quoted(const char* text) { return std::string("'") + text + "'"; }

}  // namespace

std::string Describe(const Step& step) {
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
      return "add a " + std::string(on ? "label" : "button") + " as " + control +
             ((step.b & 2) != 0 ? ", put in its form" : "");
    case Op::SetParent:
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
    case Op::Count:
      break;
  }
  return "?";
}

std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const bool joins = i > 0 && steps[i].withPrevious && !IsInput(steps[i].op) && !IsInput(steps[i - 1].op);
    text +=
        std::to_string(i + 1) + ". " + (joins ? "and in the same call: " : "") + Describe(steps[i]) + "\n";
  }
  return text;
}

std::string Heading(const std::vector<Step>& steps, std::size_t index) {
  return std::to_string(index + 1) + ". " + Describe(steps[index]) +
         (steps[index].withPrevious ? " (in the same call as the step before)" : "") + "\n";
}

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
  if (word.compare(0, prefix.size(), prefix) != 0 || (word.size() - prefix.size()) % 6 != 0) return false;
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = prefix.size(); at < word.size(); at += 2) {
    const int high = digit(word[at]), low = digit(word[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  steps = Decode(bytes.data(), bytes.size());
  return steps.size() * 3 == bytes.size();
}

}  // namespace sequences
