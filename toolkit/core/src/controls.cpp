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
// The ranges a stored description holds these values to, which code is held to as well.
constexpr std::int32_t kCoordMin = -32768;
constexpr std::int32_t kCoordMax = 32767;
constexpr std::int32_t kDesignPpiMin = 24;
constexpr std::int32_t kDesignPpiMax = 2400;

std::string NameOf(const TComponent& what) {
  return what.Name().empty() ? what.ClassInfo().name : what.Name();
}

}  // namespace

void Refuse(const char* doing, const TComponent& what, std::string_view why) {
  throw EInvalidOperation(std::string("cannot ") + doing + " " + NameOf(what) + ": " + std::string(why));
}

void CheckRange(const char* property, const TComponent& what, int value, int min, int max) {
  if (value >= min && value <= max) return;
  throw ERangeError(std::string("cannot set ") + property + " of " + NameOf(what) + " to " +
                    std::to_string(value) + ": outside " + std::to_string(min) + ".." + std::to_string(max));
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  if (Application != nullptr) Application->ControlMade(*this);
}

TControl::~TControl() {
  if (Application != nullptr) Application->Forget(*this);
  LeaveParent();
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
  Backend* backend = form != nullptr ? form->GetBackend() : nullptr;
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
    case ControlChange::OwnState:  // a form has none
      break;
  }
}

void TControl::OwnStateChanged() { Changed(ControlChange::OwnState); }

void TControl::SetParent(TForm* parent) {
  if (parent_ == parent) return;
  // A form's window is a top-level one: it holds controls, never sits in another form. (A
  // form's children are no forms, so no control can end up inside itself either.)
  if (parent != nullptr && Form() == this) {
    Refuse("place", *this,
           "a " + ClassInfo().name + " is a form, which cannot be a child control of " + NameOf(*parent));
  }
  LeaveParent();
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->controls_.push_back(this);
    if (Backend* backend = parent_->GetBackend()) {
      try {
        backend->AddControl(*this);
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

void TControl::LeaveParent() {
  if (parent_ == nullptr) return;
  parent_->PassFocusOn(*this);
  // Its native control goes first, while the back-end can still find it by its form.
  if (Backend* backend = parent_->GetBackend()) backend->DestroyControl(*this);
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  parent_ = nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  CheckRange("Left", *this, left, kCoordMin, kCoordMax);
  CheckRange("Top", *this, top, kCoordMin, kCoordMax);
  CheckRange("Width", *this, width, 0, kCoordMax);
  CheckRange("Height", *this, height, 0, kCoordMax);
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
  if (form == this) {
    // No system shows a window without a client area the same way (one keeps its old size,
    // another its least, another none at all): the core decides the least, once.
    return {shown.left, shown.top, std::max(shown.width, 1), std::max(shown.height, 1)};
  }
  return {shown.left, shown.top, shown.width, shown.height};
}

void TControl::SetCaption(const std::string& value) {
  std::string caption = DisplayText(value);
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed(ControlChange::Caption);
}

void TControl::SetFont(const TFont& value) {
  CheckRange("Font.Height", *this, value.Height, kCoordMin, kCoordMax);
  TFont font{ValidUtf8(value.Name), value.Height};
  if (font == font_) return;
  font_ = std::move(font);
  Changed(ControlChange::Font);
}

void TControl::SetFontHeight(int value) {
  CheckRange("Font.Height", *this, value, kCoordMin, kCoordMax);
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
  CheckRange("TabOrder", *this, value, -1, kCoordMax);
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
  // resolution the Scaled switches say; reading its description may change its own.
  applicationScaled_ = Application != nullptr && Application->Scaled;
  ResolutionChanged(designTimePPI_);
}

TForm::~TForm() {
  // The real window goes before the components that its child windows stand for.
  if (Backend* backend = GetBackend()) backend->DestroyForm(*this);
  for (TControl* c : controls_) c->parent_ = nullptr;
}

Backend* TForm::GetBackend() const { return Application != nullptr ? Application->backend_ : nullptr; }

void TForm::SetScaled(bool value) {
  if (value == scaled_) return;
  scaled_ = value;
  ResolutionChanged(designTimePPI_);
}

void TForm::SetDesignTimePPI(int value) {
  CheckRange("DesignTimePPI", *this, value, kDesignPpiMin, kDesignPpiMax);
  const int before = designTimePPI_;
  designTimePPI_ = value;
  ResolutionChanged(before);
}

void TForm::ResolutionChanged(int designBefore) {
  const int shownBefore = pixelsPerInch_;
  const int screen = Screen != nullptr ? Screen->PixelsPerInch() : EffectivePixelsPerInch(0);
  pixelsPerInch_ = ShownPixelsPerInch(designTimePPI_, screen, {applicationScaled_, scaled_});
  if (pixelsPerInch_ == shownBefore && designTimePPI_ == designBefore) return;
  // Every position, size and font height is shown rescaled anew: the form's, and each
  // control's, whose font the form's change reaches unless it sets all of its own.
  Changed(ControlChange::Bounds);
  Changed(ControlChange::Font);
  for (TControl* c : controls_) {
    c->Changed(ControlChange::Bounds);
    if (!c->Font().Name.empty() && c->Font().Height != 0) c->Changed(ControlChange::Font);
  }
}

const TClassInfo& TForm::StaticClass() {
  static const TClassInfo info =
      ClassBuilder<TForm>("TForm", TControl::StaticClass())
          .Creatable()
          .Integer<&TForm::SetClientWidth>("ClientWidth", 0, kCoordMax)
          .Integer<&TForm::SetClientHeight>("ClientHeight", 0, kCoordMax)
          .Integer<&TForm::SetDesignTimePPI>("DesignTimePPI", kDesignPpiMin, kDesignPpiMax)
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
  Backend* backend = GetBackend();
  return backend != nullptr ? backend->FocusedControl(*this) : nullptr;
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
  Backend* backend = GetBackend();
  if (backend == nullptr || backend->FocusedControl(*this) != &leaving) return;
  backend->GiveFocus(*this, NextFocusable(leaving));
#endif
}

void TForm::Show() {
  // Only a form that made it onto the screen counts as shown: a dialog raised because the
  // system refused its window must not be made modal to it.
  Backend* backend = GetBackend();
  if (backend == nullptr) Refuse("show", *this, "no application object runs a back-end to show it");
  backend->ShowForm(*this);
  visible_ = true;
  TControl* focus = backend->FocusedControl(*this);
  if (focus == nullptr || !focus->CanFocus()) {
    const std::vector<TControl*> sequence = TabSequence();
    const auto first =
        std::find_if(sequence.begin(), sequence.end(), [](const TControl* c) { return c->CanFocus(); });
    focus = first != sequence.end() ? *first : nullptr;
  }
  backend->GiveFocus(*this, focus);
}

void TForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (Backend* backend = GetBackend()) backend->HideForm(*this);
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
