/*
 * Turns the bytes of a stored form description into a tree of objects, then applies that tree to a
 * live form. ReadDescription checks the signature and lets ReadObject recurse over one shared
 * cursor, which only moves forward; this stage knows nothing of classes or properties.
 * ApplyDescription then walks the finished tree with a FormBuilder, checking it against the class
 * registry and the form's published properties, methods and fields while it creates the controls.
 * Both stages report bad input by throwing EReadError, and the offsets kept in the tree let the
 * second stage still point into the input.
 */
#include "toolkit/description.h"

#include <limits>
#include <set>

#include "toolkit/component.h"
#include "toolkit/controls.h"
#include "toolkit/errors.h"

namespace toolkit {

namespace {

std::string Hex(std::size_t offset) {
  std::string digits;
  // The loop body runs before the test so that offset 0 gives "0x0" and not a bare "0x". Digits
  // come out lowest first and are put in front: 26 gives A, then 1, hence "0x1A".
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[offset % 16]);
    offset /= 16;
  } while (offset != 0);
  return "0x" + digits;
}

// A cursor over the input. Every read compares against the bytes that remain, so no
// offset arithmetic can wrap or step past the end.
class ByteCursor {
 public:
  ByteCursor(std::string_view source, const std::uint8_t* data, std::size_t size)
      : source_(source), data_(data), size_(size) {}

  std::size_t Offset() const { return offset_; }
  std::size_t Remaining() const { return size_ - offset_; }

  [[noreturn]] void Fail(const std::string& what, std::size_t at) const {
    throw EReadError("stored description " + std::string(source_) + ": " + what + " at offset " + Hex(at),
                     at);
  }

  // The next byte; only called while Remaining() > 0.
  std::uint8_t Peek() const { return data_[offset_]; }

  std::uint8_t Byte(const char* what) {
    if (Remaining() < 1) Fail(std::string(what) + " runs past the end", offset_);
    return data_[offset_++];
  }

  // Takes widths of 1 to 4 bytes; the shifts below are not defined for others.
  std::int32_t LittleEndian(std::size_t bytes, const char* what) {
    if (Remaining() < bytes) Fail(std::string(what) + " runs past the end", offset_);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint32_t{data_[offset_ + i]} << (8 * i);
    offset_ += bytes;
    // Sign-extend from the stored width.
    const std::uint32_t sign = std::uint32_t{1} << (8 * bytes - 1);
    // The single byte FE reads as 254; its sign bit 80 is set, so the mask FFFFFF00 is added and
    // the result is -2. Four bytes already fill the whole integer, and need no extension.
    if (bytes < 4 && (value & sign) != 0) value |= ~((sign << 1) - 1);
    return static_cast<std::int32_t>(value);
  }

  // A length-prefixed 8-bit string; the length is checked before anything is copied.
  std::string ShortString(const char* what) {
    // Taken before the length byte is read, so that an overlong string is reported where it
    // starts.
    const std::size_t at = offset_;
    const std::size_t length = Byte(what);
    if (Remaining() < length) {
      Fail(std::string(what) + " of length " + std::to_string(length) + " runs past the end", at);
    }
    std::string text(reinterpret_cast<const char*>(data_ + offset_), length);
    offset_ += length;
    return text;
  }

 private:
  std::string_view source_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// Reads the kind byte and then the payload that kind calls for; False and True have none, the kind
// itself being the value. The owner and property names serve only the error text.
StoredValue ReadValue(ByteCursor& in, const std::string& owner, const std::string& property) {
  const std::size_t at = in.Offset();  // NOLINT(clang-analyzer-deadcode.DeadStores): read in the
                                       // default case, which the analyser takes for unreachable
                                       // since the switch names every kind, but the stored byte
                                       // can hold any value.
  const std::uint8_t kind = in.Byte("value kind");
  StoredValue value;
  value.kind = static_cast<ValueKind>(kind);
  switch (value.kind) {
    case ValueKind::Int8:
      value.integer = in.LittleEndian(1, "8-bit integer");
      break;
    case ValueKind::Int16:
      value.integer = in.LittleEndian(2, "16-bit integer");
      break;
    case ValueKind::Int32:
      value.integer = in.LittleEndian(4, "32-bit integer");
      break;
    case ValueKind::String:
      value.text = in.ShortString("string");
      break;
    case ValueKind::Ident:
      value.text = in.ShortString("identifier");
      break;
    case ValueKind::False:
    case ValueKind::True:
      break;
    default:
      in.Fail("unknown value kind " + std::to_string(kind) + " for property " + property + " of " + owner,
              at);
  }
  return value;
}

StoredObject ReadObject(ByteCursor& in, int depth) {
  StoredObject object;
  object.offset = in.Offset();
  // Checked before anything is read or recursed into, so that crafted or damaged input cannot
  // exhaust the stack. The root counts as level 1, so an object at level kMaxNesting is still
  // accepted.
  if (depth > kMaxNesting) {
    in.Fail("objects nest deeper than " + std::to_string(kMaxNesting) + " levels", object.offset);
  }
  object.className = in.ShortString("class name");
  // Only the root can fail here: in a list of children a leading zero byte has already been taken
  // as the end marker.
  if (object.className.empty()) in.Fail("empty class name", object.offset);
  object.name = in.ShortString("component name");
  const std::string owner = object.className + " " + object.name;
  for (;;) {
    const std::size_t at = in.Offset();
    if (in.Remaining() == 0) in.Fail("end marker of the properties of " + owner + " missing", at);
    StoredProperty property;
    property.offset = at;
    property.name = in.ShortString("property name");
    if (property.name.empty()) break;  // the zero byte that ends the property list
    property.value = ReadValue(in, owner, property.name);
    object.properties.push_back(std::move(property));
  }
  for (;;) {
    if (in.Remaining() == 0) {
      in.Fail("end marker of the children of " + owner + " missing", in.Offset());
    }
    // A child starts with the length of its class name, which may not be zero, so a zero byte here
    // can only be the end of the list. Peeking leaves a nonzero length in place for ReadObject to
    // read.
    if (in.Peek() == 0) {
      in.Byte("end marker");
      break;
    }
    object.children.push_back(ReadObject(in, depth + 1));
  }
  return object;
}

}  // namespace

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int8:
      return "8-bit integer";
    case ValueKind::Int16:
      return "16-bit integer";
    case ValueKind::Int32:
      return "32-bit integer";
    case ValueKind::String:
      return "string";
    case ValueKind::Ident:
      return "identifier";
    case ValueKind::False:
      return "false";
    case ValueKind::True:
      return "true";
  }
  // Reached when a value outside the enumeration was cast to ValueKind.
  return "unknown";
}

bool StoredValue::IsInteger() const {
  return kind == ValueKind::Int8 || kind == ValueKind::Int16 || kind == ValueKind::Int32;
}

bool StoredValue::operator==(const StoredValue& other) const {
  // Both payload fields count whatever the kind is, so two True values with different integers
  // left in them are unequal.
  return kind == other.kind && integer == other.integer && text == other.text;
}

StoredObject ReadDescription(std::string_view source, const std::uint8_t* data, std::size_t size) {
  ByteCursor in(source, data, size);
  // An empty input is refused before data is looked at, so the pointer is not read when size is 0.
  if (size == 0) in.Fail("empty input, expected the signature \"TPF0\"", 0);
  if (size < sizeof kDescriptionSignature) in.Fail("signature runs past the end", 0);
  for (std::size_t i = 0; i < sizeof kDescriptionSignature; ++i) {
    if (data[i] != static_cast<std::uint8_t>(kDescriptionSignature[i])) {
      in.Fail("bad signature, expected \"TPF0\"", 0);
    }
    // The comparison reads data directly; this moves the cursor along with it, so that ReadObject
    // starts just after the signature.
    in.Byte("signature");
  }
  StoredObject root = ReadObject(in, 1);
  // The root must account for the whole input; leftover bytes are an error, not ignored padding.
  if (in.Remaining() != 0) {
    in.Fail(std::to_string(in.Remaining()) + " byte(s) after the end of the root object", in.Offset());
  }
  return root;
}

std::string ValueKindWithArticle(ValueKind kind) {
  std::string name = ValueKindName(kind);
  if (kind == ValueKind::False || kind == ValueKind::True) return name;
  // The article follows the spoken word: "an 8-bit integer" and "an identifier", but "a 16-bit
  // integer" and "a string".
  const bool vowel = name[0] == 'i' || name[0] == '8';
  return (vowel ? "an " : "a ") + name;
}

namespace {

// Applies one description to one form, naming the form and component in every error.
class FormBuilder {
 public:
  FormBuilder(TForm& form, const ClassRegistry& classes, std::string_view source)
      : form_(form), classes_(classes), source_(source) {}

  // The form already exists, so the root object only has to match its class and then supplies its
  // name and properties. The name goes into names_ first, so no child can reuse it. The form's own
  // properties are set before any child is created, and children follow in stored order.
  void Build(const StoredObject& root) {
    const TClassInfo& formClass = form_.ClassInfo();
    if (!SameName(root.className, formClass.name)) {
      Fail(root, "root object is of class " + root.className + ", expected " + formClass.name, root.offset);
    }
    form_.SetName(root.name);
    names_.insert(NameKey(root.name));
    ApplyProperties(form_, root);
    for (const StoredObject& child : root.children) BuildChild(child);
  }

 private:
  [[noreturn]] void Fail(const StoredObject& object, const std::string& what, std::size_t at) const {
    std::string where = form_.ClassInfo().name;
    if (!object.name.empty()) where += ", component " + object.name;
    throw EReadError(
        "stored description " + std::string(source_) + ": " + where + ": " + what + " at offset " + Hex(at),
        at);
  }

  // Sets properties one at a time in stored order, so an error at a later one leaves the earlier
  // ones set. The declared type of the property, not the stored kind, decides which check applies.
  void ApplyProperties(TComponent& target, const StoredObject& object) {
    const TClassInfo& cls = target.ClassInfo();
    for (const StoredProperty& p : object.properties) {
      const PropertyInfo* info = cls.FindProperty(p.name);
      if (info == nullptr) Fail(object, "unknown property " + p.name + " of class " + cls.name, p.offset);
      const StoredValue& v = p.value;
      PropertyValue value;
      // Does not return, since Fail throws; the cases below rely on that and carry on without a
      // return of their own.
      auto wrongKind = [&](const char* wanted) {
        Fail(object, "property " + p.name + " takes " + wanted + ", not " + ValueKindWithArticle(v.kind),
             p.offset);
      };
      switch (info->type) {
        case PropertyType::Integer:
          if (!v.IsInteger()) wrongKind("an integer");
          // The limits are those of the property and not of the stored width: a 32-bit 5 is as
          // good as an 8-bit 5.
          if (v.integer < info->min || v.integer > info->max) {
            Fail(object,
                 "value " + std::to_string(v.integer) + " of property " + p.name + " is outside " +
                     std::to_string(info->min) + ".." + std::to_string(info->max),
                 p.offset);
          }
          value.integer = v.integer;
          info->set(target, value);
          break;
        case PropertyType::String:
          if (v.kind != ValueKind::String) wrongKind("a string");
          value.text = v.text;
          info->set(target, value);
          break;
        case PropertyType::Boolean:
          if (v.kind != ValueKind::False && v.kind != ValueKind::True) wrongKind("true or false");
          value.boolean = v.kind == ValueKind::True;
          info->set(target, value);
          break;
        case PropertyType::Event: {
          if (v.kind != ValueKind::Ident) wrongKind("a method name");
          // The method is looked up in the form's class even when the event belongs to a child
          // control, and the handler is bound to the form to match.
          const MethodInfo* method = form_.ClassInfo().FindMethod(v.text);
          if (method == nullptr) {
            Fail(object,
                 "event " + p.name + " names " + v.text + ", which is no published method of " +
                     form_.ClassInfo().name,
                 p.offset);
          }
          info->setEvent(target, TNotifyEvent(&form_, method->code));
          break;
        }
      }
    }
  }

  // Checks class, name, published field and nesting before creating anything, so an object refused
  // by these checks leaves no control behind. A bad property is found later, when the control
  // already belongs to the form.
  void BuildChild(const StoredObject& object) {
    const TClassInfo* cls = classes_.Find(object.className);
    if (cls == nullptr) Fail(object, "unknown class " + object.className, object.offset);
    // Only controls may be placed on a form, and a form is itself ruled out. The cast to TControl
    // below depends on this check.
    if (!cls->InheritsFrom(TControl::StaticClass()) || cls->InheritsFrom(TForm::StaticClass())) {
      Fail(object, "class " + cls->name + " cannot be a child control", object.offset);
    }
    if (object.name.empty()) Fail(object, "child of class " + cls->name + " has no name", object.offset);
    // The insertion reports false if the key is already there, which covers both earlier children
    // and the form itself.
    if (!names_.insert(NameKey(object.name)).second) {
      Fail(object, "duplicate component name " + object.name, object.offset);
    }
    const TClassInfo& formClass = form_.ClassInfo();
    const FieldInfo* field = formClass.FindField(object.name);
    if (field == nullptr) {
      Fail(object, "no published field " + object.name + " in " + formClass.name, object.offset);
    }
    // The field may be declared with a base class of the stored one; the reverse is refused, as
    // the field would then point at an object that lacks what its type promises.
    if (!cls->InheritsFrom(*field->type)) {
      Fail(object,
           "published field " + field->name + " of " + formClass.name + " holds a " + field->type->name +
               ", not a " + cls->name,
           object.offset);
    }
    // Controls are placed on their form only: a child holding children of its own is
    // refused rather than read and then silently not built.
    if (!object.children.empty()) {
      Fail(object, "a " + cls->name + " cannot hold child components", object.children.front().offset);
    }
    auto* control = static_cast<TControl*>(cls->create(&form_));  // owned by the form from here
    control->SetName(object.name);
    control->SetParent(&form_);
    ApplyProperties(*control, object);
    // The field is filled last, so a property that fails leaves it unassigned.
    field->assign(form_, control);
  }

  TForm& form_;
  const ClassRegistry& classes_;
  std::string_view source_;
  std::set<std::string> names_;  // components named so far, by NameKey
};

}  // namespace

void ApplyDescription(TForm& form, const StoredObject& root, const ClassRegistry& classes,
                      std::string_view source) {
  // A fresh builder for each call starts with no names taken.
  FormBuilder(form, classes, source).Build(root);
}

}  // namespace toolkit
