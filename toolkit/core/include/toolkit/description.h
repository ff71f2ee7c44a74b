#pragma once
// Stored descriptions: the binary form a window's layout is kept in, its reader, and the
// step that applies a read description to a new form. The writer, which programs do not
// need, is in description_writer.h.
//
// Layout: the signature "TPF0", then one object record. An object record is the class
// name and the component name (each a length-prefixed 8-bit string), its properties, a
// zero byte, its child object records, and another zero byte. A property is its name (a
// length-prefixed string), a one-byte value kind and the value. Integers are
// little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class ClassRegistry;
class TForm;

enum class ValueKind : std::uint8_t {
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  String = 6,
  Ident = 7,
  False = 8,
  True = 9,
};

inline constexpr char kDescriptionSignature[4] = {'T', 'P', 'F', '0'};

// Name of a value kind for messages ("16-bit integer"), and with its article ("a string").
const char* ValueKindName(ValueKind kind);
std::string ValueKindWithArticle(ValueKind kind);

struct StoredValue {
  ValueKind kind = ValueKind::Int8;
  std::int32_t integer = 0;  // the integer kinds
  std::string text;          // String and Ident

  bool IsInteger() const;
  bool operator==(const StoredValue& other) const;
};

struct StoredProperty {
  std::string name;
  StoredValue value;
  std::size_t offset = 0;  // of the property's name in the input

  bool operator==(const StoredProperty& other) const { return name == other.name && value == other.value; }
};

struct StoredObject {
  std::string className;
  std::string name;
  std::vector<StoredProperty> properties;
  std::vector<StoredObject> children;
  std::size_t offset = 0;  // of the class name in the input

  bool operator==(const StoredObject& other) const {
    return className == other.className && name == other.name && properties == other.properties &&
           children == other.children;
  }
};

// Objects may nest this deep (the root is level 1); deeper input is rejected.
inline constexpr int kMaxNesting = 32;

// Reads a whole stored description. `source` names it in messages (the resource name).
// Throws EReadError for empty or truncated input, a bad signature, a length running past
// the end, an unknown value kind, nesting deeper than kMaxNesting and trailing bytes.
StoredObject ReadDescription(std::string_view source, const std::uint8_t* data, std::size_t size);

// Applies a read description to a new form: the root's class must be the form's class;
// properties are set in stored order; each child is created from `classes` with the form
// as owner and parent, gets its properties, and is assigned to the form's published field
// of the same name; events are bound to the form's published methods. Throws EReadError
// naming the form, component and name for an unknown class, property, field or method,
// a value of the wrong kind or out of range, or a duplicate component name.
void ApplyDescription(TForm& form, const StoredObject& root, const ClassRegistry& classes,
                      std::string_view source);

}  // namespace toolkit
