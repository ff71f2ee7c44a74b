#include "toolkit/component.h"

#include <algorithm>
#include <cassert>

#include "toolkit/application.h"

namespace toolkit {

namespace {

// Plain ASCII arithmetic, never the C library's case functions: those follow the process's
// locale, in which 'I' may lower to a dotless i (Turkish) and bytes above 0x7F may fold
// (single-byte locales), so a name would find its member in one locale and not in another.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = AsciiUpper(c);
  return key;
}

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  if (!name_.empty() && debuglog::Enabled()) debuglog::Write("free " + name_);
  DestroyComponents();
  if (owner_ != nullptr) {
    // A component freed while its owner lives leaves none of the owner's published fields
    // pointing at it, whatever its name is now: reading the owner's description bound the
    // field of its name then, and the program may have renamed it or put it in another
    // field since. A field that holds another component keeps it. While the owner itself
    // goes, its class is no longer the one with the fields.
    for (const TClassInfo* c = &owner_->ClassInfo(); c != nullptr; c = c->parent) {
      for (const FieldInfo& field : c->fields) {
        if (field.read(*owner_) == this) field.assign(*owner_, nullptr);
      }
    }
    // Owners free from the back, so searching from the back finds this at once.
    auto& siblings = owner_->components_;
    const auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
  }
}

void TComponent::DestroyComponents() {
  // Each owned component removes itself from components_ as it goes.
  while (!components_.empty()) delete components_.back();
}

const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo base;
    base.name = "TComponent";
    return base;
  }();
  return info;
}

const TClassInfo& TComponent::ClassInfo() const { return StaticClass(); }

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (SameName(c->Name(), name)) return c;
  }
  return nullptr;
}

void AddProperty(TClassInfo& info, const char* name, PropertyType type, std::int32_t min, std::int32_t max,
                 void (*set)(TComponent&, const PropertyValue&),
                 void (*setEvent)(TComponent&, const TNotifyEvent&)) {
  info.properties.push_back({name, type, min, max, set, setEvent});
}

void AddField(TClassInfo& info, const char* name, const TClassInfo& type,
              std::function<void(TComponent& self, TComponent* value)> assign,
              std::function<TComponent*(const TComponent& self)> read) {
  info.fields.push_back({name, &type, std::move(assign), std::move(read)});
}

void AddMethod(TClassInfo& info, const char* name, TMethodCode code) { info.methods.push_back({name, code}); }

bool TClassInfo::InheritsFrom(const TClassInfo& base) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent) {
    if (c == &base) return true;
  }
  return false;
}

namespace {

template <class Member>
void IndexMembers(const std::vector<Member>& members,
                  std::map<std::string, std::size_t, std::less<>>& index) {
  for (std::size_t i = 0; i < members.size(); ++i) index.emplace(NameKey(members[i].name), i);
}

template <class Member>
const Member* FindIn(const TClassInfo* cls, std::vector<Member> TClassInfo::*list,
                     std::map<std::string, std::size_t, std::less<>> TClassInfo::Index::*index,
                     std::string_view name) {
  const std::string key = NameKey(name);
  for (; cls != nullptr; cls = cls->parent) {
    if (!cls->index.built) {
      IndexMembers(cls->properties, cls->index.properties);
      IndexMembers(cls->fields, cls->index.fields);
      IndexMembers(cls->methods, cls->index.methods);
      cls->index.built = true;
    }
    const auto& found = cls->index.*index;
    const auto it = found.find(key);
    if (it != found.end()) return &(cls->*list)[it->second];
  }
  return nullptr;
}

}  // namespace

const PropertyInfo* TClassInfo::FindProperty(std::string_view name) const {
  return FindIn(this, &TClassInfo::properties, &Index::properties, name);
}
const FieldInfo* TClassInfo::FindField(std::string_view name) const {
  return FindIn(this, &TClassInfo::fields, &Index::fields, name);
}
const MethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  return FindIn(this, &TClassInfo::methods, &Index::methods, name);
}

void ClassRegistry::Register(const TClassInfo& info) {
  assert(info.create && "only creatable classes can be registered");
  const bool added = classes_.emplace(NameKey(info.name), &info).second;
  assert((added || Find(info.name) == &info) && "two classes registered under one name");
  (void)added;
}

const TClassInfo* ClassRegistry::Find(std::string_view name) const {
  const auto it = classes_.find(NameKey(name));
  return it == classes_.end() ? nullptr : it->second;
}

ClassRegistry& Classes() {
  static ClassRegistry registry;
  return registry;
}

}  // namespace toolkit
