#pragma once
// Plays sequences (sequence.h) on the toolkit, on whatever back-end the program links: the
// program's side (its three forms, their controls and click handlers, the calls a step
// makes) and, through Person, a person's side, which each system does its own way.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "sequence.h"
#include "toolkit/controls.h"

namespace sequences {

// What a person does on the system the sequence runs on. Each acts on what is on the
// screen now and does nothing where there is nothing to act on.
class Person {
 public:
  virtual ~Person() = default;
  virtual void Click(toolkit::TControl& control) = 0;
  virtual void PressTab(toolkit::TForm& form) = 0;
  virtual void PressSpace(toolkit::TForm& form) = 0;
  virtual void PressReturn(toolkit::TForm& form) = 0;
  virtual void PressAccessKey(toolkit::TForm& form, char key) = 0;
  virtual void CloseBox(toolkit::TForm& form) = 0;
  virtual void EndSession() = 0;
  // Answers the dialog open now: 0 with its first button, 1 with its last, 2 without one.
  virtual void Answer(int how) = 0;
};

// The three forms' classes. Their stored descriptions are tests/sequences/form1.form and
// form2.form (resources TSEQFORM1, TSEQFORM2); Form3 is made by its constructor.
class TSeqForm1 : public toolkit::TForm {
 public:
  explicit TSeqForm1(toolkit::TComponent* owner) : toolkit::TForm(owner) {}
  ~TSeqForm1() override;
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();
  toolkit::TButton* Button1 = nullptr;
  toolkit::TButton* Button2 = nullptr;
  toolkit::TLabel* Label1 = nullptr;
  toolkit::TControl* Extra1 = nullptr;
  toolkit::TControl* Extra2 = nullptr;
  toolkit::TCheckBox* CheckBox1 = nullptr;
  void ButtonClick(toolkit::TObject* Sender);
};

class TSeqForm2 : public toolkit::TForm {
 public:
  explicit TSeqForm2(toolkit::TComponent* owner) : toolkit::TForm(owner) {}
  ~TSeqForm2() override;
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();
  toolkit::TButton* Button1 = nullptr;
  toolkit::TLabel* Label1 = nullptr;
  toolkit::TControl* Extra1 = nullptr;
  toolkit::TControl* Extra2 = nullptr;
  void ButtonClick(toolkit::TObject* Sender);
};

class TSeqForm3 : public toolkit::TForm {
 public:
  explicit TSeqForm3(toolkit::TComponent* owner) : toolkit::TForm(owner) {}
  ~TSeqForm3() override;
  const toolkit::TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const toolkit::TClassInfo& StaticClass();
  toolkit::TControl* Extra1 = nullptr;
  toolkit::TControl* Extra2 = nullptr;
  void ButtonClick(toolkit::TObject* Sender);
};

// One run of sequences in a program; one at a time in a process.
class Driver {
 public:
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  static Driver* Current() { return current_; }

  // The main sequence of a program that plays sequences: Form1, the main form, made from
  // its description and rescaled, then the event loop.
  static void MainSequence();

  // Plays one step from the top of an event loop (the main one or an open dialog's). A
  // step of the program runs as a timer's code does (DeliverCall), and only while no
  // dialog is open: it waits, as the program's own code would, and is dropped.
  void Play(const Step& step, Person& person);
  // Plays steps of the program together, in one callback (Groups).
  void PlayTogether(const Step* begin, const Step* end, Person& person);

  // cppcheck-suppress CastIntegerToAddressAtReturn ; cppcheck takes the array's pointers for integers
  toolkit::TForm* FormAt(int slot) const { return forms_[static_cast<std::size_t>(slot)]; }
  // A control slot's control: its form's published field, or null.
  toolkit::TControl* ControlAt(int slot) const;
  toolkit::TControl* TargetAt(int target) const;

  // Whether the program was asked to end: its main form closed or freed, Terminate called,
  // the session ended, or its close box pressed while it took input.
  bool EndExpected() const { return endExpected_; }
  // The rules a handler or a call saw broken when it ran ("a handler ran for input while a
  // dialog was open", "Form1: design resolution 0 was taken").
  const std::vector<std::string>& Broken() const { return broken_; }

  // What the back-end shows, as text, for a wrong call to be checked against: the same
  // text before and after a refused call says it changed nothing on the screen. Without
  // it, only the core's state is compared.
  void SetScreenText(std::function<std::string()> screenText) { screenText_ = std::move(screenText); }
  // Whether the back-end is gone: a form freed after it is a rule broken, since its window
  // can no longer be taken down through it.
  void SetBackendGone(std::function<bool()> backendGone) { backendGone_ = std::move(backendGone); }
  // The core's state as text: every form of a slot and every control of those forms, with
  // each published property, the design and shown resolutions, the tab sequence, and what
  // the application and the screen object own.
  std::string CoreText() const;

  // Called by the forms.
  // `handlers` is the form whose method the control's OnClick is bound to.
  void OnClick(const toolkit::TForm& handlers, toolkit::TObject* sender);
  void FormGone(const toolkit::TForm& form);

 private:
  void Program(const Step& step);
  // The calls a program can make wrongly: refused with a typed error, nothing changed.
  void WrongCall(const Step& step);
  // The rest of the public calls, each checked as it returns.
  void Call(const Step& step);
  void RunHandler(Handler handler, toolkit::TControl& self);
  int SlotOf(const toolkit::TObject* control) const;

  static Driver* current_;
  std::array<toolkit::TForm*, kFormSlots> forms_{};
  std::array<Handler, kControlSlots> handlers_{};
  bool endExpected_ = false;
  std::vector<std::string> broken_;
  std::function<std::string()> screenText_;
  std::function<bool()> backendGone_;
};

}  // namespace sequences
