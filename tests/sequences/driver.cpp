// The program's side of a sequence: its forms, their click handlers, and the toolkit calls
// each step makes.

#include "driver.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "toolkit/application.h"
#include "toolkit/backend.h"

using namespace toolkit;

namespace sequences {

// The driver of the run under way, or null between runs. The forms' destructors and click handlers
// get no driver passed to them, so they find it here.
Driver* Driver::current_ = nullptr;

namespace {

// Every button's OnClick, whatever its form, is the form's ButtonClick.
template <class Form>
TClassInfo WithClickHandler(ClassBuilder<Form> builder) {
  // AddControl and BindHandler look this method up by name and use the result at once, so every
  // form class of a sequence must be built through here.
  return builder.Method("ButtonClick", &Form::ButtonClick).Build();
}

}  // namespace

// ControlAt finds a control by the field name listed here. A field left out would make its slot
// look empty, and the steps on it would do nothing.
const TClassInfo& TSeqForm1::StaticClass() {
  static const TClassInfo info = WithClickHandler(ClassBuilder<TSeqForm1>("TSeqForm1", TForm::StaticClass())
                                                      .Creatable()
                                                      .Field("Button1", &TSeqForm1::Button1)
                                                      .Field("Button2", &TSeqForm1::Button2)
                                                      .Field("Label1", &TSeqForm1::Label1)
                                                      .Field("Extra1", &TSeqForm1::Extra1)
                                                      .Field("Extra2", &TSeqForm1::Extra2)
                                                      .Field("CheckBox1", &TSeqForm1::CheckBox1));
  return info;
}
const TClassInfo& TSeqForm2::StaticClass() {
  static const TClassInfo info = WithClickHandler(ClassBuilder<TSeqForm2>("TSeqForm2", TForm::StaticClass())
                                                      .Creatable()
                                                      .Field("Button1", &TSeqForm2::Button1)
                                                      .Field("Label1", &TSeqForm2::Label1)
                                                      .Field("Extra1", &TSeqForm2::Extra1)
                                                      .Field("Extra2", &TSeqForm2::Extra2));
  return info;
}
const TClassInfo& TSeqForm3::StaticClass() {
  static const TClassInfo info = WithClickHandler(ClassBuilder<TSeqForm3>("TSeqForm3", TForm::StaticClass())
                                                      .Creatable()
                                                      .Field("Extra1", &TSeqForm3::Extra1)
                                                      .Field("Extra2", &TSeqForm3::Extra2));
  return info;
}

// The driver is told here, not from a base class, because FormGone still reads this form's fields
// through its ClassInfo, and both are gone once the derived part is destroyed. A form may outlive
// the driver, hence the test for null.
TSeqForm1::~TSeqForm1() {
  if (Driver* d = Driver::Current()) d->FormGone(*this);
}
TSeqForm2::~TSeqForm2() {
  if (Driver* d = Driver::Current()) d->FormGone(*this);
}
TSeqForm3::~TSeqForm3() {
  if (Driver* d = Driver::Current()) d->FormGone(*this);
}
// The form passed on is the one whose method is bound, which need not be the one the button stands
// in: BindHandler and SetParent can set them apart.
void TSeqForm1::ButtonClick(TObject* Sender) { Driver::Current()->OnClick(*this, Sender); }
void TSeqForm2::ButtonClick(TObject* Sender) { Driver::Current()->OnClick(*this, Sender); }
void TSeqForm3::ButtonClick(TObject* Sender) { Driver::Current()->OnClick(*this, Sender); }

namespace {

// Whether a component is still there, as a guarded pointer tells: a component of its own,
// which goes with it. For program code that waits in a message, during which a timer may
// free what it runs for.
class Watch : public TComponent {
 public:
  // The flag belongs to the caller and is held by reference, so it must live at least as long as
  // the watch.
  Watch(TComponent& watched, bool& gone) : TComponent(&watched), gone_(gone) {}
  // This runs for an ordinary delete too, so the flag tells something only if it is read before
  // the watch is deleted.
  ~Watch() override { gone_ = true; }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  bool& gone_;
};

// Shows a message from a handler; false if the handler's own control went meanwhile.
bool MessageAndStillThere(TControl& self, const char* text) {
  // If the control is freed while the message is open, it takes the watch along and the flag turns
  // true. The watch pointer is then dangling, so the function returns without touching it.
  // Otherwise the watch is still owned by the control and is deleted here, or each message would
  // leave one behind.
  bool gone = false;
  auto* watch = new Watch(self, gone);
  toolkit::ShowMessage(text);
  if (gone) return false;
  delete watch;
  return true;
}

// Form3, made by its constructor, with `owner`: the application, or the screen object.
TSeqForm3* MakeForm3(TComponent* owner) {
  // The caller must store the result in forms_[2], or no step can reach the form. Its owner frees
  // it unless a step does so first.
  auto* made = new TSeqForm3(owner);
  made->SetName("Form3");
  made->SetCaption("Form3");
  made->SetBounds(40, 30, 200, 120);
  return made;
}

// What kind of error a refused call raised: the toolkit's for a wrong call, or another.
std::string ErrorKind(const std::exception& error) {
  // typeid compares the exact class, so an error derived from one of these three is not taken for
  // it. The dynamic_cast below then catches every other descendant of Exception, which WrongCall
  // reports as the wrong kind.
  if (typeid(error) == typeid(EInvalidOperation)) return "EInvalidOperation";
  if (typeid(error) == typeid(ERangeError)) return "ERangeError";
  if (typeid(error) == typeid(Exception)) return "Exception";
  if (dynamic_cast<const Exception*>(&error) != nullptr) return "another of the toolkit's errors";
  return "an error that is no toolkit error";
}

std::string BoundsText(const TBounds& b) {
  return std::to_string(b.Left) + "," + std::to_string(b.Top) + " " + std::to_string(b.Width) + "x" +
         std::to_string(b.Height);
}

// WrongCall compares these lines to see whether a refused call changed anything, so a property not
// written here can change without being noticed. Bounds at 40, 30 of 200 by 120 read "40,30
// 200x120".
std::string ControlText(const TControl& c) {
  return c.ClassInfo().name + " '" + c.Name() + "' '" + c.Caption() + "' " + BoundsText(c.Bounds()) +
         " shown " + BoundsText(c.ShownBounds()) + " font '" + c.Font().Name + "' " +
         std::to_string(c.Font().Height) + (c.Visible() ? " visible" : " hidden") +
         (c.Enabled() ? " enabled" : " disabled") + " tab " + std::to_string(c.TabOrder()) + " in " +
         (c.Parent() != nullptr ? c.Parent()->Name() : "none") + (c.OnClick ? " with a click handler" : "");
}

// The first line in which two texts differ, for a report.
std::string FirstDifference(const std::string& before, const std::string& after) {
  // Finds the first character that differs and returns the whole line of the later text around it.
  // With "a\nbc\n" and "a\nbd\n" they part at index 3, the line begins at 2, and the result is
  // "bd".
  std::size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  // The search starts one before the difference, because the differing character may itself be the
  // line's end. At index 0 there is nothing before it, and subtracting would wrap round.
  const std::size_t begin = after.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
  // On a last line without an end, find returns npos and the length becomes huge; substr then
  // stops at the end of the text.
  return after.substr(from, after.find('\n', from) - from);
}

}  // namespace

Driver::Driver() {
  // A second driver would take over current_, and the first run's forms would report to the wrong
  // one.
  assert(current_ == nullptr && "one run of sequences at a time");
  current_ = this;
}

Driver::~Driver() { current_ = nullptr; }

// Runs as the program's main routine and reaches the driver through current_, so a Driver must
// exist before the program starts.
void Driver::MainSequence() {
  RequireDerivedFormResource = true;
  Application->Scaled = true;
  Application->Initialize();
  TSeqForm1* main = nullptr;
  Application->CreateForm(main);
  // The slot is filled before Run, because the steps played during the event loop find the main
  // form only through it.
  current_->forms_[0] = main;
  Application->Run();
}

// Looks the control up afresh each time instead of keeping a pointer, so a freed control, whose
// field the form clears, reads as null. The slot stands for a field of its form, not for a place
// on screen: Form1's Button2 is still slot 1 after it has moved to Form2. Null also means that the
// form itself is not there.
TControl* Driver::ControlAt(int slot) const {
  TForm* form = FormAt(kControls[slot].form);
  if (form == nullptr) return nullptr;
  const FieldInfo* field = form->ClassInfo().FindField(kControls[slot].field);
  return field != nullptr ? static_cast<TControl*>(field->read(*form)) : nullptr;
}

// The numbers after the control slots are the forms: kControlSlots + 1 gives form slot 1. Null if
// that slot is empty.
TControl* Driver::TargetAt(int target) const {
  return target < kControlSlots ? ControlAt(target) : FormAt(target - kControlSlots);
}

int Driver::SlotOf(const TObject* control) const {
  for (int slot = 0; slot < kControlSlots; ++slot) {
    // Without the test for null, a null sender would match the first empty slot. Addresses are
    // compared, not names, since two controls may be named alike.
    if (control != nullptr && ControlAt(slot) == control) return slot;
  }
  return -1;
}

// Called from a form's destructor while its fields can still be read. The order matters: handlers
// are unbound first and the form's slot is emptied last, because ControlAt needs the slot to reach
// the controls in this form's own fields.
void Driver::FormGone(const TForm& form) {
  if (backendGone_ && backendGone_()) broken_.push_back(form.Name() + " was freed after the back-end");
  // Freeing the main form ends the program as closing it does.
  if (Application != nullptr && Application->MainForm() == &form) endExpected_ = true;
  // The toolkit keeps no guard on a handler bound to another form's control: a careful
  // program unbinds it when the form whose method it is goes.
  for (int slot = 0; slot < kControlSlots; ++slot) {
    // All slots are searched, not only this form's, since BindHandler can bind this form's method
    // to a control of another. Controls bound to other forms keep their handlers.
    TControl* control = ControlAt(slot);
    if (control != nullptr && control->OnClick.Instance() == &form && control->OnClick.Code() != nullptr)
      control->OnClick = TNotifyEvent();
  }
  for (TForm*& slot : forms_) {
    if (slot == &form) slot = nullptr;
  }
}

// Plays the steps from begin up to, but not including, end; there must be at least one. A single
// step, or a group that begins with input, goes through Play one by one. Any other group runs
// inside one DeliverCall, so the event loop gets no turn between its steps. "released_together"
// uses this to free a button in the same callback that released it.
void Driver::PlayTogether(const Step* begin, const Step* end, Person& person) {
  if (end - begin == 1 || IsInput(begin->op)) {
    for (const Step* s = begin; s != end; ++s) Play(*s, person);
    return;
  }
  // The first step decides for the whole group: with a dialog open the group is dropped, not put
  // off, unless that step comes from a timer.
  if (Application == nullptr || (Application->ModalDialogOpen() && !begin->fromTimer)) return;
  DeliverCall([this, begin, end] {
    for (const Step* s = begin; s != end; ++s) Program(*s);
  });
}

// Splits the steps in two: what the program does is delivered as a callback, what a person does
// goes to the Person. A step whose form or control is not there is passed over, so any series of
// steps can be played.
void Driver::Play(const Step& step, Person& person) {
  if (!IsInput(step.op)) {
    if (Application != nullptr && (!Application->ModalDialogOpen() || step.fromTimer))
      DeliverCall([this, &step] { Program(step); });
    return;
  }
  TForm* form = FormAt(FormSlotOf(step));
  switch (step.op) {
    case Op::Click:
      // Neither visibility nor enabling is tested here. A click on a disabled button is still
      // tried, and what comes of it is part of the behaviour under test.
      if (TControl* c = ControlAt(ControlSlotOf(step))) person.Click(*c);
      break;
    case Op::PressTab:
      if (form != nullptr) person.PressTab(*form);
      break;
    case Op::PressSpace:
      if (form != nullptr) person.PressSpace(*form);
      break;
    case Op::PressReturn:
      if (form != nullptr) person.PressReturn(*form);
      break;
    case Op::PressAccessKey:
      if (form != nullptr) person.PressAccessKey(*form, kAccessKeys[step.b % kAccessKeyCount]);
      break;
    case Op::CloseBox:
      if (form == nullptr) break;
      // The main form's close box, when it takes input, ends the program.
      if (form == Application->MainForm() && form->Visible() && form->Enabled() &&
          !Application->ModalDialogOpen()) {
        // Set before the box is pressed, so that it already holds if the program ends within that
        // call. A hidden or disabled main form, or one held by a dialog, does not end the program,
        // so the flag then stays as it was.
        endExpected_ = true;
      }
      person.CloseBox(*form);
      break;
    case Op::EndSession:
      endExpected_ = true;
      person.EndSession();
      break;
    case Op::Answer:
      person.Answer(step.b % 3);
      break;
    default:
      break;
  }
}

// Carries out one step of the program. The form, control and target are looked up first and may be
// null, so the cases test the one they use. Values are reduced by the size of their table, so any
// byte makes a usable step.
void Driver::Program(const Step& step) {
  if (IsWrongCall(step.op)) {
    WrongCall(step);
    return;
  }
  const int formSlot = FormSlotOf(step);
  TForm* form = FormAt(formSlot);
  const int controlSlot = ControlSlotOf(step);
  TControl* control = ControlAt(controlSlot);
  TControl* target = TargetAt(TargetOf(step));
  // Only the lowest bit counts: 1 and 3 switch on, 0 and 2 switch off.
  const bool on = (step.b & 1) != 0;
  switch (step.op) {
    case Op::CreateForm:
      // A slot holds one form at a time; making another would lose the pointer to the first.
      if (form != nullptr) break;
      if (formSlot == 0) {
        TSeqForm1* made = nullptr;
        Application->CreateForm(made);
        forms_[0] = made;
      } else if (formSlot == 1) {
        TSeqForm2* made = nullptr;
        Application->CreateForm(made);
        forms_[1] = made;
      } else {
        forms_[2] = MakeForm3(Application);
      }
      break;
    case Op::ShowForm:
      if (form != nullptr) form->Show();
      break;
    case Op::HideForm:
      if (form != nullptr) form->Hide();
      break;
    case Op::CloseForm:
      if (form == nullptr) break;
      if (form == Application->MainForm()) endExpected_ = true;
      form->Close();
      break;
    case Op::FreeForm:
      // The form's destructor calls FormGone, which empties the slot and, for the main form, notes
      // that the end is expected. Deleting null does nothing.
      delete form;
      break;
    case Op::ReleaseForm:
      if (form != nullptr) form->Release();
      break;
    case Op::AddControl: {
      const ControlSlot& slot = kControls[controlSlot];
      TForm* owner = FormAt(slot.form);
      // Only the extra slots may be filled from code, and only while they are empty, so a control
      // that is still there is not pushed out of its field.
      if (!slot.extra || owner == nullptr || control != nullptr) break;
      TControl* made = (step.b & 1) != 0 ? static_cast<TControl*>(new TLabel(owner)) : new TButton(owner);
      made->SetName(slot.field);
      made->SetCaption(slot.field);
      made->SetBounds(130, 150, 90, 30);
      made->OnClick = TNotifyEvent(owner, owner->ClassInfo().FindMethod("ButtonClick")->code);
      // ControlAt reads this field, so without the assignment the new control would exist but no
      // later step could reach it.
      owner->ClassInfo().FindField(slot.field)->assign(*owner, made);
      if ((step.b & 2) != 0) made->SetParent(owner);
      break;
    }
    case Op::SetParent:
      if (control == nullptr) break;
      // The remainder allows one value more than there are form slots, for taking the control out
      // of its form. If the chosen form does not exist, the control stays where it is.
      if (step.b % (kFormSlots + 1) == kNoForm) {
        control->SetParent(nullptr);
      } else if (TForm* into = FormAt(step.b % (kFormSlots + 1))) {
        control->SetParent(into);
      }
      break;
    case Op::Rename:
      if (control != nullptr) control->SetName(kNames[step.b % kNameCount]);
      break;
    case Op::FreeControl:
      delete control;
      break;
    case Op::ReleaseControl:
      if (control != nullptr) control->Release();
      break;
    case Op::SetVisible:
      if (target != nullptr) target->SetVisible(on);
      break;
    case Op::SetEnabled:
      if (target != nullptr) target->SetEnabled(on);
      break;
    case Op::SetFocus:
      if (control == nullptr) break;
      try {
        control->SetFocus();
      } catch (const EInvalidOperation&) {
        // Refused: a label, hidden, disabled, or in no shown form. The program goes on.
      }
      break;
    case Op::SetTabOrder:
      if (control != nullptr) control->SetTabOrder(kTabOrders[step.b % kTabOrderCount]);
      break;
    case Op::SetBounds:
      if (target != nullptr) {
        const Rectangle& r = kRectangles[step.b % kRectangleCount];
        target->SetBounds(r.left, r.top, r.width, r.height);
      }
      break;
    case Op::SetFont:
      if (target != nullptr)
        target->SetFont({kFonts[step.b % kFontCount].name, kFonts[step.b % kFontCount].height});
      break;
    case Op::SetCaption:
      if (target == nullptr) break;
      if (TargetOf(step) >= kControlSlots) {
        // A form's title always begins with its slot's name, so that a person (and the
        // replay) can tell the windows apart.
        const std::string caption = kCaptions[step.b % kCaptionCount];
        target->SetCaption(std::string(kFormNames[TargetOf(step) - kControlSlots]) +
                           (caption.empty() ? "" : " " + caption));
      } else {
        target->SetCaption(kCaptions[step.b % kCaptionCount]);
      }
      break;
    case Op::SetHandler:
      // The handler is kept by slot, not by control, so it may be set before the control exists
      // and still holds for a new control made in the same slot.
      handlers_[static_cast<std::size_t>(controlSlot)] =
          static_cast<Handler>(step.b % static_cast<int>(Handler::Count));
      break;
    case Op::Terminate:
      endExpected_ = true;
      Application->Terminate();
      break;
    case Op::SetChecked:
      // The cast gives null for an empty slot and for a control that is no check box, and the step
      // then does nothing.
      if (auto* box = dynamic_cast<TCheckBox*>(control)) box->SetChecked(on);
      break;
    case Op::ShowMessage:
      toolkit::ShowMessage("Called");
      break;
    case Op::BindHandler: {
      TForm* handlers = FormAt(step.b % kFormSlots);
      if (control != nullptr && handlers != nullptr)
        control->OnClick = TNotifyEvent(handlers, handlers->ClassInfo().FindMethod("ButtonClick")->code);
      break;
    }
    case Op::CreateScreenForm:
      // Shares slot 2 with the Form3 of CreateForm, so only one of them exists at a time. The
      // difference is the owner, here the screen object.
      if (forms_[2] == nullptr) forms_[2] = MakeForm3(toolkit::Screen);
      break;
    case Op::Call:
      Call(step);
      break;
    default:
      break;
  }
}

// Makes one public call and, where the toolkit can be asked about the result, checks the answer. A
// broken rule is added to broken_ and the sequence goes on, so one run can report several.
void Driver::Call(const Step& step) {
  TControl* target = TargetAt(TargetOf(step));
  // Null both for a control as target and for an empty form slot. The cast holds because targets
  // from kControlSlots on come from FormAt.
  TForm* form = TargetOf(step) >= kControlSlots ? static_cast<TForm*>(target) : nullptr;
  const std::size_t value = static_cast<std::size_t>(CallValueOf(step));
  const Font& font = kFonts[value % kFontCount];
  const Rectangle& r = kRectangles[value % kRectangleCount];
  const std::string what = Describe(step);
  switch (CallOf(step)) {
    case PublicCall::SetTitle:
      Application->SetTitle(kCaptions[value % kCaptionCount]);
      // No title of its own: the executable's name is the title.
      if (Application->Title() != (*kCaptions[value % kCaptionCount] != '\0'
                                       ? std::string(kCaptions[value % kCaptionCount])
                                       : TitleFromExecutablePath(Application->ExeName())))
        broken_.push_back(what + ": the application is titled '" + Application->Title() + "'");
      break;
    case PublicCall::ShowDialog: {
      static const std::vector<DialogButton> kButtonSets[] = {
          {DialogButton::OK},
          {DialogButton::OK, DialogButton::Cancel},
          {DialogButton::Yes, DialogButton::No, DialogButton::Cancel},
          {DialogButton::Abort, DialogButton::Retry, DialogButton::Ignore}};
      const std::vector<DialogButton>& buttons = kButtonSets[value % std::size(kButtonSets)];
      // One value picks both parts: the remainder by the four button sets chooses the buttons, the
      // quotient chooses the kind. With 6, the remainder 2 gives Yes, No and Cancel, and the
      // quotient 1 gives the second kind.
      const DialogButton answer = Application->ShowDialog(
          static_cast<DialogKind>(value / std::size(kButtonSets) % 5), "Asked", buttons);
      if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        broken_.push_back(what + ": answered with a button it does not offer");
      break;
    }
    case PublicCall::SetFontHeight:
      if (target != nullptr) target->SetFontHeight(font.height);
      break;
    case PublicCall::SetFontName:
      if (target != nullptr) target->SetFontName(font.name);
      break;
    case PublicCall::SetClientWidth:
      if (form != nullptr) form->SetClientWidth(r.width);
      break;
    case PublicCall::SetClientHeight:
      if (form != nullptr) form->SetClientHeight(r.height);
      break;
    case PublicCall::SetScaled:
      if (form != nullptr) form->SetScaled((value & 1) != 0);
      break;
    case PublicCall::FindComponent: {
      if (form == nullptr) break;
      const char* name = kNames[value % kNameCount];
      const TComponent* found = form->FindComponent(name);
      // Finding nothing is no error, since the name may not be in use. Whatever is found must
      // belong to this form and bear the name asked for.
      if (found != nullptr && (found->Owner() != form || !SameName(found->Name(), name)))
        broken_.push_back(what + ": found a component of another name or owner");
      break;
    }
    case PublicCall::Focused:
      if (target != nullptr && form == nullptr &&
          target->Focused() != (target->Parent() != nullptr && target->Parent()->ActiveControl() == target))
        broken_.push_back(what + ": it says otherwise than its form's ActiveControl");
      break;
    case PublicCall::Count:
      break;
  }
}

// Writes the state of the forms, their controls and the owners as text, so that two moments can be
// compared. A control outside every form's TabSequence is not listed.
std::string Driver::CoreText() const {
  std::string text;
  for (int slot = 0; slot < kFormSlots; ++slot) {
    const TForm* form = FormAt(slot);
    if (form == nullptr) continue;
    text += ControlText(*form) + " design " + std::to_string(form->DesignTimePPI()) + " shown at " +
            std::to_string(form->PixelsPerInch()) + (form == Application->MainForm() ? " main" : "") + "\n";
    for (const TControl* c : form->TabSequence()) text += "  " + ControlText(*c) + "\n";
  }
  // The counts show a component that a refused call made and left behind, which no form's lines
  // would show.
  text += "the application owns " + std::to_string(Application->ComponentCount()) + ", the screen object " +
          std::to_string(toolkit::Screen->ComponentCount()) + "\n";
  return screenText_ ? text + screenText_() : text;
}

// Each case only prepares: the call, a way to undo it, whether it must be refused and whether it
// must leave everything unchanged. The common part below then makes the call between two CoreText
// readings and records each rule it breaks. A case returns early when the form or control it needs
// is not there.
void Driver::WrongCall(const Step& step) {
  TForm* form = FormAt(FormSlotOf(step));
  TControl* control = ControlAt(ControlSlotOf(step));
  TControl* target = TargetAt(TargetOf(step));
  std::function<void()> call, undo;
  bool wrong = true;  // whether the call must be refused; else taken
  bool same = true;   // whether nothing may change
  switch (step.op) {
    case Op::SetDesignTimePPI: {
      if (form == nullptr) return;
      const int value = kWrongResolutions[step.b % kWrongResolutionCount], old = form->DesignTimePPI();
      call = [form, value] { form->SetDesignTimePPI(value); };
      undo = [form, old] { form->SetDesignTimePPI(old); };
      break;
    }
    case Op::FormIntoForm: {
      TForm* into = FormAt(step.b % kFormSlots);
      if (form == nullptr || into == nullptr) return;
      TForm* old = form->Parent();
      call = [form, into] { form->SetParent(into); };
      undo = [form, old] { form->SetParent(old); };
      break;
    }
    case Op::FormOfClass: {
      static const TClassInfo* const kClasses[] = {&TButton::StaticClass(), &TLabel::StaticClass(),
                                                   &TControl::StaticClass(), &TComponent::StaticClass()};
      const TClassInfo& cls = *kClasses[step.b % static_cast<int>(NoFormClass::Count)];
      // Shared by the two functions, which outlive this case: the call stores what it made, the
      // undo deletes it. If the call is refused it stays null.
      auto made = std::make_shared<TComponent*>(nullptr);
      call = [&cls, made] { *made = Application->CreateFormOfClass(cls); };
      undo = [made] { delete *made; };
      break;
    }
    case Op::SetSize: {
      if (target == nullptr) return;
      const Size size = kSizes[step.b % kSizeCount];
      const TBounds old = target->Bounds();
      // Only a negative width or height is wrong; 0 is allowed. A size that is allowed must be
      // taken and may change the text, so both flags follow the same test.
      wrong = size.width < 0 || size.height < 0;
      same = wrong;
      call = [target, size, old] { target->SetBounds(old.Left, old.Top, size.width, size.height); };
      undo = [target, old] { target->SetBounds(old.Left, old.Top, old.Width, old.Height); };
      break;
    }
    case Op::SameParent:
      if (control == nullptr) return;
      // Giving a control the parent it already has must be taken, yet same stays true: nothing may
      // change, its place in the tab order included.
      wrong = false;
      call = [control] { control->SetParent(control->Parent()); };
      break;
    case Op::WrongDialog: {
      std::vector<DialogButton> buttons;
      // An odd value offers Yes twice, an even one offers no button at all; both must be refused.
      // There is nothing to undo, and calling the empty undo throws, which the inner catch takes.
      if ((step.b & 1) != 0) buttons = {DialogButton::Yes, DialogButton::No, DialogButton::Yes};
      call = [buttons] { Application->ShowDialog(DialogKind::Warning, "Twice", buttons); };
      break;
    }
    default:
      return;
  }
  const std::string what = Describe(step);
  const std::string before = CoreText();
  try {
    call();
    if (wrong) {
      broken_.push_back(what + ": taken; a typed error was expected, with nothing changed");
      // Taken back, so that the sequence goes on from where it was and the run shows this
      // rule broken, not what a wrong value does later.
      try {
        undo();
      } catch (...) {
      }
      return;
    }
  } catch (const std::exception& error) {
    const std::string kind = ErrorKind(error);
    if (!wrong) {
      broken_.push_back(what + ": refused (" + error.what() + "), though it is no wrong call");
    } else if (kind != "EInvalidOperation" && kind != "ERangeError" && kind != "Exception") {
      broken_.push_back(what + ": refused with " + kind + " (" + error.what() +
                        "); the toolkit's EInvalidOperation, ERangeError or Exception was expected");
    }
  } catch (...) {
    broken_.push_back(what + ": refused with something that is no error");
  }
  const std::string after = CoreText();
  // Reached after a refusal as well as after a call rightly taken, so an error raised halfway
  // through a change is found too.
  if (same && after != before)
    broken_.push_back(what + ": it changed what it must leave: " + FirstDifference(before, after));
}

void Driver::OnClick(const TForm& handlers, TObject* sender) {
  // Only the address is compared, so the form is not read even if it has been destroyed.
  if (std::find(forms_.begin(), forms_.end(), &handlers) == forms_.end())
    broken_.push_back("a click handler ran on a form that is gone");
  if (Application->ModalDialogOpen()) broken_.push_back("a click handler ran while a dialog was open");
  const int slot = SlotOf(sender);
  if (slot < 0) return;
  // Must stay the last statement: the handler may free the sender, or the form whose method called
  // this.
  RunHandler(handlers_[static_cast<std::size_t>(slot)], *static_cast<TControl*>(sender));
}

// Does what the slot's handler stands for. The parent and whether it is the main form are read
// before the switch, because self may be gone after a case has run. The form is the one the button
// stands in now, so a button moved to Form2 closes Form2.
void Driver::RunHandler(Handler handler, TControl& self) {
  TForm* form = self.Parent();
  const bool mainForm = form != nullptr && form == Application->MainForm();
  switch (handler) {
    case Handler::Nothing:
      break;
    case Handler::ShowMessage:
      toolkit::ShowMessage("Clicked");
      break;
    case Handler::ReleaseItself:
      self.Release();
      break;
    case Handler::ReleaseItselfAndUseIt:
      self.Release();
      // Release only marks the button to be freed after its handler has returned, so it can still
      // be used here.
      self.SetCaption("Released");
      break;
    case Handler::FreeItself:
      delete &self;
      break;
    case Handler::ReleaseThenFreeItself:
      self.Release();
      // The button goes at once, although its release is still pending; nothing may use self after
      // this.
      delete &self;
      break;
    case Handler::Throw:
      // Not caught here: the error leaves through OnClick and ButtonClick into the toolkit, which
      // shows it as a message.
      throw Exception("thrown by a click handler");
    case Handler::CloseItsForm:
      if (form == nullptr) break;
      if (mainForm) endExpected_ = true;
      form->Close();
      break;
    case Handler::CloseItsFormAndSayBye:
      if (form == nullptr) break;
      if (mainForm) endExpected_ = true;
      form->Close();
      // The message opens after the main form has been closed, and must stay until it is answered
      // although the program is ending.
      toolkit::ShowMessage("bye");
      break;
    case Handler::ReleaseItsForm:
      // endExpected_ is not set here, since the form is freed later: FormGone sets it when the
      // main form is destroyed.
      if (form != nullptr) form->Release();
      break;
    case Handler::TerminateProgram:
      endExpected_ = true;
      Application->Terminate();
      break;
    case Handler::MessageThenRelease:
      // A timer may free the button while the message is open; then there is none to release.
      if (MessageAndStillThere(self, "Clicked")) self.Release();
      break;
    case Handler::HideItself:
      self.SetVisible(false);
      break;
    case Handler::DisableItself:
      self.SetEnabled(false);
      break;
    case Handler::ShowSecondFormThenMessage:
      // Without a second form the message is shown all the same.
      if (forms_[1] != nullptr) forms_[1]->Show();
      toolkit::ShowMessage("Clicked");
      break;
    case Handler::FreeItsForm:
      // Frees the window while a click on its own button is still being handled, so neither form
      // nor self may be touched afterwards.
      delete form;
      break;
    case Handler::Count:
      break;
  }
}

}  // namespace sequences
