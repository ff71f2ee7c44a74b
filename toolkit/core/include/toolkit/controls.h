#pragma once
// Forms and the controls they hold.

#include <string>
#include <vector>

#include "toolkit/component.h"

namespace toolkit {

class Backend;
class TForm;

// A control's font. Height is in pixels at the form's resolution; 0 stands for the
// desktop's standard UI font, which the back-end picks at the screen's resolution.
struct TFont {
  std::string Name;
  int Height = 0;
};

// A visible element with a position and size in its parent's client area.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  TForm* Parent() const { return parent_; }
  void SetParent(TForm* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { left_ = value; }
  void SetTop(int value) { top_ = value; }
  void SetWidth(int value) { width_ = value; }
  void SetHeight(int value) { height_ = value; }
  void SetBounds(int left, int top, int width, int height);

  // The text a person reads on the control or in the window's title bar. An "&" before a
  // character marks it as the access key (Alt and that key press the control), "&&" is a
  // literal "&"; each back-end shows that as its system does. Set from any bytes, it holds
  // what the desktop is given: valid UTF-8 with "\n" line breaks (see DisplayText).
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int value) { tabOrder_ = value; }

  TFont Font;
  void SetFontHeight(int value) { Font.Height = value; }
  // Held as valid UTF-8, as every name handed to a desktop.
  void SetFontName(const std::string& value);

  TNotifyEvent OnClick;
  // Raises OnClick with this control as the sender.
  virtual void Click();

 private:
  friend class TForm;  // a form detaches its controls when it goes before them
  TForm* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::string caption_;
  int tabOrder_ = -1;
};

// A push button.
class TButton : public TControl {
 public:
  explicit TButton(TComponent* AOwner);
  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();
};

// A top-level window. Its Width and Height are the size of its client area; Left and Top
// are the position of its outer frame on the screen.
class TForm : public TControl {
 public:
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

  bool Scaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  // The resolution the stored positions and sizes are meant for.
  int DesignTimePPI() const { return designTimePPI_; }
  void SetDesignTimePPI(int value) { designTimePPI_ = value; }
  // The resolution the positions and sizes are now in.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
  void SetToolkitVersion(const std::string& value) { toolkitVersion_ = value; }

  // Child controls in the order they were added.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Child controls sorted by TabOrder; a negative order sorts after the others, ties keep
  // the order of creation.
  std::vector<TControl*> TabSequence() const;

  void Show();
  // Closing the application's main form terminates the application; any other form hides.
  void Close();
  bool Visible() const { return visible_; }

  // The back-end that shows this form and is told when it goes; set by the application
  // object that creates it. A form without one is never shown on screen.
  void SetBackend(Backend* backend) { backend_ = backend; }

 private:
  friend class TControl;
  bool scaled_ = true;
  int designTimePPI_ = 96;
  int pixelsPerInch_ = 96;
  std::string toolkitVersion_;
  bool visible_ = false;
  std::vector<TControl*> controls_;
  Backend* backend_ = nullptr;
};

// Registers the toolkit's standard controls in a registry.
void RegisterStandardClasses(ClassRegistry& registry);

}  // namespace toolkit
