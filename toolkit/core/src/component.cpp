#include "toolkit/component.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "toolkit/application.h"

namespace toolkit {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  if (!name_.empty() && debuglog::Enabled()) debuglog::Write("free " + name_);
  // Each owned component removes itself from components_ as it goes.
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo info{"TComponent", nullptr, {}, false, {}, {}, {}};
  return info;
}

const TClassInfo& TComponent::ClassInfo() const { return StaticClass(); }

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (SameName(c->Name(), name)) return c;
  }
  return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& base) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent) {
    if (c == &base) return true;
  }
  return false;
}

namespace {
template <class Member>
const Member* FindIn(const TClassInfo* cls, std::vector<Member> TClassInfo::*list,
                     std::string_view name) {
  for (; cls != nullptr; cls = cls->parent) {
    for (const Member& m : cls->*list) {
      if (SameName(m.name, name)) return &m;
    }
  }
  return nullptr;
}
}  // namespace

const PropertyInfo* TClassInfo::FindProperty(std::string_view name) const {
  return FindIn(this, &TClassInfo::properties, name);
}
const FieldInfo* TClassInfo::FindField(std::string_view name) const {
  return FindIn(this, &TClassInfo::fields, name);
}
const MethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  return FindIn(this, &TClassInfo::methods, name);
}

void ClassRegistry::Register(const TClassInfo& info) {
  assert(info.create && "only creatable classes can be registered");
  for (const auto& [name, existing] : classes_) {
    assert(!SameName(name, info.name) || existing == &info);
    (void)existing;
  }
  classes_.emplace(info.name, &info);
}

const TClassInfo* ClassRegistry::Find(std::string_view name) const {
  for (const auto& [registered, info] : classes_) {
    if (SameName(registered, name)) return info;
  }
  return nullptr;
}

ClassRegistry& Classes() {
  static ClassRegistry registry;
  return registry;
}

}  // namespace toolkit
