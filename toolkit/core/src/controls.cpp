#include "toolkit/controls.h"

#include <algorithm>
#include <limits>

#include "refuse.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/errors.h"
#include "toolkit/scaling.h"
#include "toolkit/text.h"

namespace toolkit {

namespace {
constexpr std::int32_t kCoordMin = -32768;
constexpr std::int32_t kCoordMax = 32767;

}  // namespace

void Refuse(const char* doing, const TComponent& what, std::string_view why) {
  throw EInvalidOperation(std::string("cannot ") + doing + " " +
                          (what.Name().empty() ? what.ClassInfo().name : what.Name()) + ": " +
                          std::string(why));
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (Application != nullptr) Application->ForgetReleased(*this);
  SetParent(nullptr);
}

const TClassInfo& TControl::StaticClass() {
  static const TClassInfo info = ClassBuilder<TControl>("TControl", TComponent::StaticClass())
                                     .Integer<&TControl::SetLeft>("Left", kCoordMin, kCoordMax)
                                     .Integer<&TControl::SetTop>("Top", kCoordMin, kCoordMax)
                                     .Integer<&TControl::SetWidth>("Width", 0, kCoordMax)
                                     .Integer<&TControl::SetHeight>("Height", 0, kCoordMax)
                                     .String<&TControl::SetCaption>("Caption")
                                     .Integer<&TControl::SetFontHeight>("Font.Height", kCoordMin, kCoordMax)
                                     .String<&TControl::SetFontName>("Font.Name")
                                     .Build();
  return info;
}
const TClassInfo& TControl::ClassInfo() const { return StaticClass(); }

void TControl::Changed(ControlChange change) {
  const TForm* form = Form();
  Backend* backend = form != nullptr ? form->backend_ : nullptr;
  if (backend == nullptr) return;
  if (form != this) {
    backend->UpdateControl(*this, change);
    return;
  }
  switch (change) {
    case ControlChange::Caption:
      backend->UpdateForm(*form, FormChange::Caption);
      break;
    case ControlChange::Bounds:
      backend->UpdateForm(*form, FormChange::Bounds);
      break;
    case ControlChange::Font:
      backend->UpdateForm(*form, FormChange::Font);
      // The form's font is each control's too, as far as the control sets none of its own.
      for (TControl* c : form->controls_) {
        if (c->Font().Name.empty() || c->Font().Height == 0) backend->UpdateControl(*c, ControlChange::Font);
      }
      break;
    case ControlChange::Enabled:
      backend->UpdateForm(*form, FormChange::Enabled);
      break;
    case ControlChange::Visible:  // a form's own goes through Show and Hide
    case ControlChange::TabOrder:
      break;
  }
}

void TControl::SetParent(TForm* parent) {
  if (parent_ == parent) return;
  if (parent_ != nullptr) {
    parent_->PassFocusOn(*this);
    // Its native control goes first, while the back-end can still find it by its form.
    if (parent_->backend_ != nullptr) parent_->backend_->DestroyControl(*this);
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->controls_.push_back(this);
    if (parent_->backend_ != nullptr) {
      try {
        parent_->backend_->AddControl(*this);
      } catch (...) {
        // All or nothing: a control the window cannot show is in no form, rather than a
        // child that every later change silently misses.
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
        throw;
      }
    }
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const TBounds bounds{left, top, width, height};
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Changed(ControlChange::Bounds);
}

TBounds TControl::ShownBounds() const {
  const TForm* form = Form();
  if (form == nullptr) return bounds_;
  const Geometry shown = RescaleGeometry({bounds_.Left, bounds_.Top, bounds_.Width, bounds_.Height, 0},
                                         form == this ? GeometryOf::Form : GeometryOf::Control,
                                         form->DesignTimePPI(), form->PixelsPerInch());
  return {shown.left, shown.top, shown.width, shown.height};
}

void TControl::SetCaption(const std::string& value) {
  std::string caption = DisplayText(value);
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed(ControlChange::Caption);
}

void TControl::SetFont(const TFont& value) {
  TFont font{ValidUtf8(value.Name), value.Height};
  if (font == font_) return;
  font_ = std::move(font);
  Changed(ControlChange::Font);
}

void TControl::SetFontHeight(int value) {
  if (value == font_.Height) return;
  font_.Height = value;
  Changed(ControlChange::Font);
}

void TControl::SetFontName(const std::string& value) {
  std::string name = ValidUtf8(value);
  if (name == font_.Name) return;
  font_.Name = std::move(name);
  Changed(ControlChange::Font);
}

TFont TControl::ShownFont() const {
  // Laid over the form's font one setting at a time, as Windows lays a control's font over
  // its dialog's: a button that names only a family keeps its form's height.
  TFont font = font_;
  const TForm* form = Form();
  if (form == nullptr) return font;
  if (form != this) {
    if (font.Name.empty()) font.Name = form->Font().Name;
    if (font.Height == 0) font.Height = form->Font().Height;
  }
  // Rescaled by the one rule of the bounds, which scales a font height alike for a form
  // and a control.
  font.Height = RescaleGeometry({0, 0, 0, 0, font.Height}, GeometryOf::Control, form->DesignTimePPI(),
                                form->PixelsPerInch())
                    .fontHeight;
  return font;
}

void TControl::SetTabOrder(int value) {
  if (value == tabOrder_) return;
  tabOrder_ = value;
  Changed(ControlChange::TabOrder);
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  if (!value && parent_ != nullptr) parent_->PassFocusOn(*this);
  visible_ = value;
  Changed(ControlChange::Visible);
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  if (!value && parent_ != nullptr) parent_->PassFocusOn(*this);
  enabled_ = value;
  Changed(ControlChange::Enabled);
}

bool TControl::CanFocus() const { return parent_ != nullptr && Interactive() && visible_ && enabled_; }

void TControl::Click() { OnClick(this); }

TButton::TButton(TComponent* AOwner) : TControl(AOwner) {}

const TClassInfo& TButton::StaticClass() {
  static const TClassInfo info = ClassBuilder<TButton>("TButton", TControl::StaticClass())
                                     .Creatable()
                                     .Integer<&TButton::SetTabOrder>("TabOrder", -1, kCoordMax)
                                     .Boolean<&TButton::SetVisible>("Visible")
                                     .Boolean<&TButton::SetEnabled>("Enabled")
                                     .Event<&TButton::OnClick>("OnClick")
                                     .Build();
  return info;
}
const TClassInfo& TButton::ClassInfo() const { return StaticClass(); }

TForm::TForm(TComponent* AOwner) : TControl(AOwner) {
  visible_ = false;
  // Made while the application runs, the form is shown by its back-end, its layout at the
  // resolution the Scaled switches say (CreateForm works it out again once it has read the
  // form's design resolution from its description).
  if (Application == nullptr) return;
  backend_ = Application->backend_;
  const int screen = Screen != nullptr ? Screen->PixelsPerInch() : EffectivePixelsPerInch(0);
  pixelsPerInch_ = ShownPixelsPerInch(designTimePPI_, screen, {Application->Scaled, scaled_});
}

TForm::~TForm() {
  // The real window goes before the components that its child windows stand for.
  if (backend_ != nullptr) backend_->DestroyForm(*this);
  for (TControl* c : controls_) c->parent_ = nullptr;
  if (Application != nullptr) Application->FormDestroyed(*this);
}

const TClassInfo& TForm::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm>("TForm", TControl::StaticClass())
                                     .Creatable()
                                     .Integer<&TForm::SetClientWidth>("ClientWidth", 0, kCoordMax)
                                     .Integer<&TForm::SetClientHeight>("ClientHeight", 0, kCoordMax)
                                     .Integer<&TForm::SetDesignTimePPI>("DesignTimePPI", 24, 2400)
                                     .Boolean<&TForm::SetScaled>("Scaled")
                                     // The version of the tool that wrote the description:
                                     // read and checked, but nothing depends on it.
                                     .Ignored("LCLVersion", PropertyType::String)
                                     .Build();
  return info;
}
const TClassInfo& TForm::ClassInfo() const { return StaticClass(); }

std::vector<TControl*> TForm::TabSequence() const {
  const auto key = [](const TControl* c) {
    return c->TabOrder() < 0 ? std::numeric_limits<int>::max() : c->TabOrder();
  };
  // Insertion in place keeps ties in the order of creation, and takes one pass over the
  // usual form, whose controls were created in their tab order.
  std::vector<TControl*> sequence;
  sequence.reserve(controls_.size());
  for (TControl* c : controls_) {
    auto at = sequence.end();
    while (at != sequence.begin() && key(*(at - 1)) > key(c)) --at;
    sequence.insert(at, c);
  }
  return sequence;
}

TControl* TForm::ActiveControl() const {
  return backend_ != nullptr ? backend_->FocusedControl(*this) : nullptr;
}

TControl* TForm::NextFocusable(const TControl& from) const {
  const std::vector<TControl*> sequence = TabSequence();
  const auto at = std::find(sequence.begin(), sequence.end(), &from);
  if (at == sequence.end()) return nullptr;
  const std::size_t start = static_cast<std::size_t>(at - sequence.begin());
  for (std::size_t step = 1; step < sequence.size(); ++step) {
    TControl* c = sequence[(start + step) % sequence.size()];
    if (c->CanFocus()) return c;
  }
  return nullptr;
}

void TForm::PassFocusOn(const TControl& leaving) {
#ifdef HB_TEST_CORE_WITHOUT_FOCUS_PASSING
  // Test-only (toolkit_core_without_focus_passing): the focus stays where the system leaves
  // it, so that a test shows the native layer's own handling of a hidden focus alone.
  static_cast<void>(leaving);
  return;
#else
  if (backend_ == nullptr || backend_->FocusedControl(*this) != &leaving) return;
  backend_->GiveFocus(*this, NextFocusable(leaving));
#endif
}

void TForm::Show() {
  // Only a form that made it onto the screen counts as shown: a dialog raised because the
  // system refused its window must not be made modal to it.
  if (backend_ == nullptr) Refuse("show", *this, "no application object runs a back-end to show it");
  backend_->ShowForm(*this);
  visible_ = true;
  TControl* focus = backend_->FocusedControl(*this);
  if (focus == nullptr || !focus->CanFocus()) {
    const std::vector<TControl*> sequence = TabSequence();
    const auto first =
        std::find_if(sequence.begin(), sequence.end(), [](const TControl* c) { return c->CanFocus(); });
    focus = first != sequence.end() ? *first : nullptr;
  }
  backend_->GiveFocus(*this, focus);
}

void TForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (backend_ != nullptr) backend_->HideForm(*this);
}

void TForm::SetVisible(bool value) {
  if (value) {
    Show();
  } else {
    Hide();
  }
}

void TForm::Close() {
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
  } else {
    Hide();
  }
}

void ThrowNoNativeControl(const TControl& control, std::string_view backendName) {
  throw Exception("the " + std::string(backendName) + " back-end has no native control for class " +
                  control.ClassInfo().name + ", so it cannot show " + control.Name());
}

void RegisterStandardClasses(ClassRegistry& registry) {
  for (const TClassInfo* info : {&TButton::StaticClass(), &TForm::StaticClass()}) {
    if (registry.Find(info->name) == nullptr) registry.Register(*info);
  }
}

}  // namespace toolkit
