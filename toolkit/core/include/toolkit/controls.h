#pragma once
// Forms and the controls they hold.
//
// Positions, sizes and font heights are in the pixels of the form's design resolution,
// the units its stored description and the program's code are written in; a control is
// shown with them rescaled to the screen's resolution as the description was
// (ShownBounds, ShownFont). What program code changes after a form is shown reaches its
// window through the form's back-end.

#include <string>
#include <vector>

#include "toolkit/component.h"

namespace toolkit {

class Backend;
class SeamAccess;
class TForm;
// What changed about a control after its form's window was made; the back-ends' business.
enum class ControlChange;

// A font's own settings. Height is in pixels at the form's design resolution; 0 and an
// empty name leave that setting to whatever the font is laid over (the form's font, then
// the desktop's standard UI font, which the back-end picks at the screen's resolution).
struct TFont {
  std::string Name;
  int Height = 0;

  bool operator==(const TFont& o) const { return Name == o.Name && Height == o.Height; }
  bool operator!=(const TFont& o) const { return !(*this == o); }
};

// A rectangle: left and top in the parent's client area (a form's on the screen), then
// width and height.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  bool operator==(const TBounds& o) const {
    return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height;
  }
  bool operator!=(const TBounds& o) const { return !(*this == o); }
};

// A visible element with a position and size in its parent's client area.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  // The form whose client area holds the control, if any.
  TForm* Parent() const { return parent_; }
  // The form whose window shows the control: its parent, or a form itself.
  virtual const TForm* Form() const { return parent_; }
  // Moves the control into `parent`'s client area (null: out of any). On a form that is
  // shown, the control appears at once in its place in the tab sequence (last among equal
  // orders). If the form's window cannot show it (a class the back-end has no native
  // control for, a window the system refuses), raises the error and leaves the control in
  // no form. Leaving a form, a control that has the focus passes it on first. A form is a
  // window of its own and never a child: making it one raises EInvalidOperation naming it,
  // and changes nothing.
  void SetParent(TForm* parent);

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  const TBounds& Bounds() const { return bounds_; }
  void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
  void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
  void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
  void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
  // Left and Top may be -32768..32767, Width and Height 0..32767, as in a stored
  // description; a value outside raises ERangeError naming it, and changes nothing.
  void SetBounds(int left, int top, int width, int height);
  // The bounds as shown: rescaled from the form's design resolution to the resolution it
  // is shown at (a form's own position is never rescaled). A form's client area is shown
  // at least 1 pixel wide and high, whatever its Width and Height, on every system.
  TBounds ShownBounds() const;

  // The text a person reads on the control or in the window's title bar. An "&" before a
  // character marks it as the access key (Alt and that key press the control), "&&" is a
  // literal "&"; each back-end shows that as its system does. Set from any bytes, it holds
  // what the desktop is given: valid UTF-8 with "\n" line breaks (see DisplayText).
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);

  // The control's place in its form's tab sequence; see TForm::TabSequence. -1..32767, as
  // in a stored description; a value outside raises ERangeError, and changes nothing.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int value);

  // The control's own font settings. The height may be -32768..32767, as in a stored
  // description; a value outside raises ERangeError, and changes nothing.
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& value);
  void SetFontHeight(int value);
  // Held as valid UTF-8, as every name handed to a desktop.
  void SetFontName(const std::string& value);
  // The font the control is shown in: its own settings laid over its form's one setting
  // at a time, the height rescaled as the bounds are. What neither sets stays empty or 0,
  // for the back-end to take from the desktop's standard UI font.
  TFont ShownFont() const;

  // Whether the control is shown while its form is. A form is visible once shown and
  // until it is hidden or closed.
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  // Whether the control takes input (a click, the focus) while it is shown. A disabled form
  // takes none for any of its controls, and its window shows it.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);

  // Whether controls of this class take a person's input at all: the keyboard focus, a
  // click, Space. A push button does; a label does not, so Tab, the focus passing on,
  // SetFocus and clicks all pass it by.
  virtual bool Interactive() const { return true; }

  // Keyboard focus. A form, when shown, gives its focus to the first control of its tab
  // sequence that can take it: interactive, visible and enabled. A control about to be
  // hidden, disabled, freed or moved out of its form while it has the focus passes it to
  // the next such control of the sequence (after the last, the first again), or to the form
  // itself when there is none.
  bool CanFocus() const;
  // Whether the control has its form's focus (or will have it when the window is next
  // activated).
  bool Focused() const;
  // Gives the control its shown form's focus. Throws EInvalidOperation if it cannot take it
  // (a class that takes no input, hidden, disabled, in no shown form).
  void SetFocus();

  TNotifyEvent OnClick;
  // Raises OnClick with this control as the sender.
  virtual void Click();

  // Frees the control (or form) once the event handler running now has returned, or at
  // once if none is running: for a handler that frees its own control or form, which must
  // not be freed while the handler still runs on it. Freeing the main form ends the
  // program as closing it does.
  void Release();

 protected:
  // Tells the back-end that the class's own state (a check box's Checked) changed, for the
  // class's own native control to show it.
  void OwnStateChanged();

  bool visible_ = true;

 private:
  friend class TForm;  // a form detaches its controls when it goes before them
  friend class SeamAccess;
  // Tells the back-end of the form that shows this control (or this form) what changed.
  void Changed(ControlChange change);
  // Takes the control out of its form, if any: the focus passed on, its native control
  // destroyed.
  void LeaveParent();

  TForm* parent_ = nullptr;
  TBounds bounds_;
  std::string caption_;
  int tabOrder_ = -1;
  TFont font_;
  bool enabled_ = true;
};

// A push button.
class TButton : public TControl {
 public:
  explicit TButton(TComponent* AOwner);
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();
};

// Static text beside the controls it names. It takes no input: no focus, no click. An
// access key in its caption ("&Name:") moves the focus to the next control of the tab
// sequence that can take it, as desktop labels do. A program that uses labels links
// their code; one that does not, does not.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();
  bool Interactive() const override { return false; }
};

// A check box: a box a person ticks and clears, beside its caption. A click, Space while it
// has the focus, or its access key toggles Checked and then raises OnClick; the native
// control only shows what Checked holds. A disabled or hidden check box, or any while a
// dialog is open, takes none of these. A program that uses check boxes links their code;
// one that does not, does not.
class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  // Whether the box is ticked. Set from code, shown at once if the control is shown, and
  // runs no handler.
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  // Toggles Checked, then raises OnClick: what every press of the check box does, whether
  // a person's (a click, Space, its access key) or the program's.
  void Click() override;

 private:
  bool checked_ = false;
};

// A top-level window. Its Width and Height are the size of its client area; Left and Top
// are the position of its outer frame on the screen.
class TForm : public TControl {
 public:
  // A form made here, while the application runs, is shown by the application's back-end
  // as one made by CreateForm is, with its layout rescaled by the same switches.
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  // A form's Width and Height are the size of its client area, so a stored ClientWidth and
  // ClientHeight only record that size again while the description is read: they set the
  // same values, and whichever of Width or ClientWidth comes later in the description
  // holds. This is intended, not an oversight; descriptions store both with one value.
  void SetClientWidth(int value) { SetWidth(value); }
  void SetClientHeight(int value) { SetHeight(value); }

  // Whether the form's layout is rescaled to the screen's resolution. A form that is shown
  // follows a change at once: its window and every control are shown rescaled anew.
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value);
  // The resolution the stored positions, sizes and font heights are meant for: 24..2400,
  // as in a stored description; a value outside raises ERangeError naming it, and changes
  // nothing. A form that is shown follows a change at once, as for Scaled.
  int DesignTimePPI() const { return designTimePPI_; }
  void SetDesignTimePPI(int value);
  // The resolution the form is shown at: the screen's when its layout is rescaled (its own
  // Scaled and the application's, as that was when the form was made, both on), else its
  // design resolution. Worked out again whenever either of its own settings changes.
  int PixelsPerInch() const { return pixelsPerInch_; }

  // Child controls in the order they were added.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Child controls sorted by TabOrder; a negative order sorts after the others, ties keep
  // the order in which they joined the form.
  std::vector<TControl*> TabSequence() const;
  // The control with the focus of the form's window (or the one that gets it when the
  // window is next activated); null when the form itself has it or it is not shown.
  TControl* ActiveControl() const;

  // Shows the form's window, making it first if need be, and gives the focus to the control
  // that had it if it still can take it, else to the first that can. Throws if the
  // back-end cannot show it, or EInvalidOperation if no application runs one.
  void Show();
  // Hides the window; it keeps its controls for the next Show.
  void Hide();
  void SetVisible(bool value) override;
  const TForm* Form() const override { return this; }
  // Closing the application's main form terminates the application; any other form hides.
  void Close();

 private:
  friend class TControl;
  friend class TApplication;
  friend class SeamAccess;
  // Before `leaving` stops being able to take the focus: if it has it, the focus goes to
  // the next control of the tab sequence that can take it, or to the form.
  void PassFocusOn(const TControl& leaving);
  // The first control after `from` in the tab sequence that can take the focus (after the
  // last, the first again; `from` itself never), or null.
  TControl* NextFocusable(const TControl& from) const;
  // The back-end that shows the form: the running application's, asked each time, so that
  // no form holds on to a back-end that may go before it. Null outside an application.
  Backend* GetBackend() const;
  // Works out PixelsPerInch again after a change of Scaled or DesignTimePPI, and has the
  // window, if there is one, show the form and its controls rescaled anew.
  void ResolutionChanged(int designBefore);
  bool scaled_ = true;
  bool applicationScaled_ = false;  // the application's Scaled when the form was made
  int designTimePPI_ = 96;
  int pixelsPerInch_ = 96;
  std::vector<TControl*> controls_;
};

// Registers the toolkit's standard controls in a registry.
void RegisterStandardClasses(ClassRegistry& registry);

}  // namespace toolkit
