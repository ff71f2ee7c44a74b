#include "toolkit/controls.h"

#include <algorithm>
#include <limits>

#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/text.h"

namespace toolkit {

namespace {
constexpr std::int32_t kCoordMin = -32768;
constexpr std::int32_t kCoordMax = 32767;
}  // namespace

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { SetParent(nullptr); }

const TClassInfo& TControl::StaticClass() {
  static const TClassInfo info = ClassBuilder<TControl>("TControl", TComponent::StaticClass())
                                     .Integer("Left", kCoordMin, kCoordMax, &TControl::SetLeft)
                                     .Integer("Top", kCoordMin, kCoordMax, &TControl::SetTop)
                                     .Integer("Width", 0, kCoordMax, &TControl::SetWidth)
                                     .Integer("Height", 0, kCoordMax, &TControl::SetHeight)
                                     .String("Caption", &TControl::SetCaption)
                                     .Integer("Font.Height", kCoordMin, kCoordMax, &TControl::SetFontHeight)
                                     .String("Font.Name", &TControl::SetFontName)
                                     .Build();
  return info;
}
const TClassInfo& TControl::ClassInfo() const { return StaticClass(); }

void TControl::SetParent(TForm* parent) {
  if (parent_ == parent) return;
  if (parent_ != nullptr) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->controls_.push_back(this);
}

void TControl::SetCaption(const std::string& value) { caption_ = DisplayText(value); }

void TControl::SetFontName(const std::string& value) { Font.Name = ValidUtf8(value); }

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::Click() { OnClick(this); }

TButton::TButton(TComponent* AOwner) : TControl(AOwner) {}

const TClassInfo& TButton::StaticClass() {
  static const TClassInfo info = ClassBuilder<TButton>("TButton", TControl::StaticClass())
                                     .Creatable()
                                     .Integer("TabOrder", -1, kCoordMax, &TButton::SetTabOrder)
                                     .Event("OnClick", &TButton::OnClick)
                                     .Build();
  return info;
}
const TClassInfo& TButton::ClassInfo() const { return StaticClass(); }

TForm::TForm(TComponent* AOwner) : TControl(AOwner) {}

TForm::~TForm() {
  // The real window goes before the components that its child windows stand for.
  if (backend_ != nullptr) backend_->ReleaseForm(*this);
  if (Application != nullptr) Application->FormDestroyed(*this);
  for (TControl* c : controls_) c->parent_ = nullptr;
}

const TClassInfo& TForm::StaticClass() {
  static const TClassInfo info = ClassBuilder<TForm>("TForm", TControl::StaticClass())
                                     .Creatable()
                                     .Container()
                                     .Integer("ClientWidth", 0, kCoordMax, &TForm::SetClientWidth)
                                     .Integer("ClientHeight", 0, kCoordMax, &TForm::SetClientHeight)
                                     .Integer("DesignTimePPI", 24, 2400, &TForm::SetDesignTimePPI)
                                     .Boolean("Scaled", &TForm::SetScaled)
                                     .String("LCLVersion", &TForm::SetToolkitVersion)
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

void TForm::Show() {
  // Only a form that made it onto the screen counts as shown: a dialog raised because the
  // system refused its window must not be made modal to it.
  if (backend_ != nullptr) backend_->ShowForm(*this);
  visible_ = true;
}

void TForm::Close() {
  if (Application != nullptr && Application->MainForm() == this) {
    Application->Terminate();
  } else {
    visible_ = false;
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
