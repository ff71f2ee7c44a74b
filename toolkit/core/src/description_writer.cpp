/*
 * Writes a tree of stored objects as the byte form that ReadDescription reads: the signature, then
 * each object depth first with its names, properties and children. Limits are checked along the
 * way and a breach throws EWriteError, so the caller gets either the complete bytes or none.
 */
#include "toolkit/description_writer.h"

#include "toolkit/errors.h"

namespace toolkit {

ValueKind SmallestIntegerKind(std::int32_t value) {
  // 127 fits 8 bits, 128 needs 16 and 40000 needs 32.
  if (value >= -128 && value <= 127) return ValueKind::Int8;
  if (value >= -32768 && value <= 32767) return ValueKind::Int16;
  return ValueKind::Int32;
}

namespace {

class ByteWriter {
 public:
  void Byte(std::uint8_t b) { bytes_.push_back(b); }
  void LittleEndian(std::int32_t value, std::size_t bytes) {
    // Unsigned, so that the shifts take the bit pattern as it is: -2 in two bytes becomes FE FF.
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < bytes; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void ShortString(const std::string& text, const std::string& what) {
    // The length is stored in a single byte.
    if (text.size() > 255) {
      throw EWriteError("cannot write " + what + ": " + std::to_string(text.size()) +
                        " bytes is longer than 255");
    }
    Byte(static_cast<std::uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

void WriteObject(ByteWriter& out, const StoredObject& object, int depth) {
  const std::string owner = object.className + " " + object.name;
  if (depth > kMaxNesting) {
    throw EWriteError("cannot write " + owner + ": objects nest deeper than " + std::to_string(kMaxNesting) +
                      " levels");
  }
  // An empty name would be written as a zero byte, which the reader takes for the end of a list;
  // the same goes for a property's name below.
  if (object.className.empty()) throw EWriteError("cannot write an object without a class name");
  out.ShortString(object.className, "class name of " + owner);
  out.ShortString(object.name, "component name of " + owner);
  for (const StoredProperty& p : object.properties) {
    if (p.name.empty()) throw EWriteError("cannot write a property without a name in " + owner);
    const std::string what = "property " + p.name + " of " + owner;
    out.ShortString(p.name, what);
    const StoredValue& v = p.value;
    // Compares enumerators, and so needs the integer kinds declared in order of width. 200 marked
    // Int8 needs Int16 and is refused; 5 marked Int32 passes and keeps its four bytes.
    if (v.IsInteger() && SmallestIntegerKind(v.integer) > v.kind) {
      throw EWriteError("cannot write " + what + ": " + std::to_string(v.integer) + " does not fit " +
                        ValueKindWithArticle(v.kind));
    }
    out.Byte(static_cast<std::uint8_t>(v.kind));
    switch (v.kind) {
      case ValueKind::Int8:
        out.LittleEndian(v.integer, 1);
        break;
      case ValueKind::Int16:
        out.LittleEndian(v.integer, 2);
        break;
      case ValueKind::Int32:
        out.LittleEndian(v.integer, 4);
        break;
      case ValueKind::String:
      case ValueKind::Ident:
        out.ShortString(v.text, what);
        break;
      case ValueKind::False:
      case ValueKind::True:
        break;
    }
  }
  // This zero ends the properties and the one after the loop ends the children, so an object
  // without children closes with two zeros.
  out.Byte(0);
  for (const StoredObject& child : object.children) WriteObject(out, child, depth + 1);
  out.Byte(0);
}

}  // namespace

std::vector<std::uint8_t> WriteDescription(const StoredObject& root) {
  ByteWriter out;
  for (char c : kDescriptionSignature) out.Byte(static_cast<std::uint8_t>(c));
  WriteObject(out, root, 1);
  return out.Take();
}

}  // namespace toolkit
