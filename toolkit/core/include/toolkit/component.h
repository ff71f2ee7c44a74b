#pragma once
// Components, ownership, published members and the class registry.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class TObject;
class TComponent;
struct TClassInfo;

// The root of every class the toolkit can create or bind by name.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The published description of the object's most derived class.
  virtual const TClassInfo& ClassInfo() const = 0;
};

// A method that handles an event: one parameter, the object that raised it.
using TMethodCode = void (TObject::*)(TObject* Sender);

// An event handler bound to an instance: the instance and one of its published methods.
class TNotifyEvent {
 public:
  TNotifyEvent() = default;
  TNotifyEvent(TObject* instance, TMethodCode code) : instance_(instance), code_(code) {}

  explicit operator bool() const { return instance_ != nullptr && code_ != nullptr; }
  void operator()(TObject* Sender) const {
    if (*this) (instance_->*code_)(Sender);
  }
  TObject* Instance() const { return instance_; }
  TMethodCode Code() const { return code_; }

 private:
  TObject* instance_ = nullptr;
  TMethodCode code_ = nullptr;
};

// A component is owned by at most one other component. The owner frees what it owns,
// in reverse order of creation; a component freed first leaves its owner's list, and the
// owner's published field of the component's name is cleared if it still refers to it.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClass();

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  std::size_t ComponentCount() const { return components_.size(); }
  TComponent* Components(std::size_t index) const { return components_.at(index); }
  // The owned component with this name (case-insensitive), or null.
  TComponent* FindComponent(std::string_view name) const;

 protected:
  // Frees every owned component, last created first. A derived owner calls this from its
  // own destructor when the components may still call on it while they go.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

// What a stored description may set on a published property.
enum class PropertyType { Integer, String, Boolean, Event };

// The value of one property as the reader found it, checked against the property's type.
struct PropertyValue {
  std::int32_t integer = 0;
  std::string text;  // strings; identifiers for events
  bool boolean = false;
};

struct PropertyInfo {
  std::string name;
  PropertyType type;
  std::int32_t min = 0;  // inclusive range of an integer property
  std::int32_t max = 0;
  // Sets a checked value. Event properties receive the bound handler instead.
  void (*set)(TComponent&, const PropertyValue&) = nullptr;
  void (*setEvent)(TComponent&, const TNotifyEvent&) = nullptr;
};

struct FieldInfo {
  std::string name;
  const TClassInfo* type;  // the field holds a reference to this class or a descendant
  std::function<void(TComponent& self, TComponent* value)> assign;
  std::function<TComponent*(const TComponent& self)> read;
};

struct MethodInfo {
  std::string name;
  TMethodCode code;
};

// The published description of one class: its name, base, factory and members.
struct TClassInfo {
  std::string name;
  const TClassInfo* parent = nullptr;
  std::function<TComponent*(TComponent* owner)> create;  // empty for abstract classes
  std::vector<PropertyInfo> properties;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  bool InheritsFrom(const TClassInfo& base) const;
  // Lookups walk up to the base classes; names compare case-insensitively. Each class's
  // own members are indexed on first use, so a lookup costs the same for one member or
  // ten thousand.
  const PropertyInfo* FindProperty(std::string_view name) const;
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;

  // Member lists are fixed once the class is in use; the indexes below rely on that.
  struct Index {
    std::map<std::string, std::size_t, std::less<>> properties, fields, methods;
    bool built = false;
  };
  mutable Index index;
};

// The parts of every ClassBuilder that do not depend on its class, made once: a published
// property (its setter, or for an event its handler's), a field, a method.
void AddProperty(TClassInfo& info, const char* name, PropertyType type, std::int32_t min, std::int32_t max,
                 void (*set)(TComponent&, const PropertyValue&),
                 void (*setEvent)(TComponent&, const TNotifyEvent&) = nullptr);
void AddField(TClassInfo& info, const char* name, const TClassInfo& type,
              std::function<void(TComponent& self, TComponent* value)> assign,
              std::function<TComponent*(const TComponent& self)> read);
void AddMethod(TClassInfo& info, const char* name, TMethodCode code);

// Builds a TClassInfo for class C with a readable list of published members.
template <class C>
class ClassBuilder {
 public:
  ClassBuilder(const char* name, const TClassInfo& parent) {
    info_.name = name;
    info_.parent = &parent;
  }
  ClassBuilder& Creatable() {
    info_.create = [](TComponent* owner) -> TComponent* { return new C(owner); };
    return *this;
  }
  // Published properties, each with its setter as a template argument:
  // .Integer<&TControl::SetLeft>("Left", -32768, 32767).
  template <auto Setter>
  ClassBuilder& Integer(const char* name, std::int32_t min, std::int32_t max) {
    AddProperty(info_, name, PropertyType::Integer, min, max,
                [](TComponent& c, const PropertyValue& v) { (static_cast<C&>(c).*Setter)(v.integer); });
    return *this;
  }
  template <auto Setter>
  ClassBuilder& String(const char* name) {
    AddProperty(info_, name, PropertyType::String, 0, 0,
                [](TComponent& c, const PropertyValue& v) { (static_cast<C&>(c).*Setter)(v.text); });
    return *this;
  }
  template <auto Setter>
  ClassBuilder& Boolean(const char* name) {
    AddProperty(info_, name, PropertyType::Boolean, 0, 0,
                [](TComponent& c, const PropertyValue& v) { (static_cast<C&>(c).*Setter)(v.boolean); });
    return *this;
  }
  template <auto Handler>
  ClassBuilder& Event(const char* name) {
    AddProperty(info_, name, PropertyType::Event, 0, 0, nullptr,
                [](TComponent& c, const TNotifyEvent& handler) { static_cast<C&>(c).*Handler = handler; });
    return *this;
  }
  // A property a description may set, whose value is checked against its type and then
  // dropped: it records something nothing reads.
  ClassBuilder& Ignored(const char* name, PropertyType type) {
    AddProperty(info_, name, type, 0, 0, [](TComponent&, const PropertyValue&) {});
    return *this;
  }
  template <class F>
  ClassBuilder& Field(const char* name, F* C::*field) {
    AddField(
        info_, name, F::StaticClass(),
        [field](TComponent& self, TComponent* value) {
          static_cast<C&>(self).*field = dynamic_cast<F*>(value);
        },
        [field](const TComponent& self) -> TComponent* { return static_cast<const C&>(self).*field; });
    return *this;
  }
  ClassBuilder& Method(const char* name, void (C::*method)(TObject*)) {
    AddMethod(info_, name, static_cast<TMethodCode>(method));
    return *this;
  }
  TClassInfo Build() { return std::move(info_); }

 private:
  TClassInfo info_;
};

// Class name to class description, for the classes a stored description may create.
class ClassRegistry {
 public:
  // Registering two classes under one name is a programming error.
  void Register(const TClassInfo& info);
  const TClassInfo* Find(std::string_view name) const;

 private:
  std::map<std::string, const TClassInfo*, std::less<>> classes_;  // by upper-case name
};

// The registry the toolkit reads forms with; holds the standard controls from start-up on.
ClassRegistry& Classes();

// Compares two names as identifiers do: ASCII letters without regard to case, every other
// byte as it is, the same under every C locale.
bool SameName(std::string_view a, std::string_view b);
// The name with ASCII letters in upper case and every other byte kept, under every C
// locale: the key under which names are looked up.
std::string NameKey(std::string_view name);

}  // namespace toolkit
