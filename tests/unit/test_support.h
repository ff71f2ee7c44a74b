#pragma once
// Helpers shared by the unit tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/description.h"
#include "toolkit/errors.h"

namespace testing_support {

// Builds bytes by hand, so that expected stored descriptions do not come from the writer.
class Bytes {
 public:
  Bytes& Raw(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& U8(int v) {
    data.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& Str(const std::string& s) { return U8(static_cast<int>(s.size())).Raw(s); }
  Bytes& I8(const std::string& name, int v) { return Str(name).U8(2).U8(v); }
  Bytes& I16(const std::string& name, int v) { return Str(name).U8(3).U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& I32(const std::string& name, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return Str(name).U8(4).U8(u & 0xFF).U8((u >> 8) & 0xFF).U8((u >> 16) & 0xFF).U8(u >> 24);
  }
  Bytes& S(const std::string& name, const std::string& v) { return Str(name).U8(6).Str(v); }
  Bytes& Id(const std::string& name, const std::string& v) { return Str(name).U8(7).Str(v); }
  std::vector<std::uint8_t> data;
};

// Button1's caption in the product's stored form, for the tests that read it from a form
// built from Form1Description() rather than pin it themselves.
inline constexpr char kButton1Caption[] = "Button1";

// The stored description of TForm1, written out from its table of properties.
inline std::vector<std::uint8_t> Form1Description() {
  Bytes b;
  b.Raw("TPF0").Str("TForm1").Str("Form1");
  b.I8("Left", 0).I16("Height", 240).I8("Top", 0).I16("Width", 320).S("Caption", "Form1");
  b.I16("ClientHeight", 240).I16("ClientWidth", 320).I8("DesignTimePPI", 120).S("LCLVersion", "7.6");
  b.U8(0);
  b.Str("TButton").Str("Button1");
  b.I8("Left", 110).I8("Height", 31).I8("Top", 93).I8("Width", 94).S("Caption", kButton1Caption);
  b.Id("OnClick", "Button1Click").I8("TabOrder", 0);
  b.U8(0).U8(0);
  b.U8(0);
  return b.data;
}

namespace detail {

inline std::string Hex(std::size_t offset) {
  const char* digits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[offset % 16]);
    offset /= 16;
  } while (offset != 0);
  return "0x" + text;
}

inline std::string ValueText(const toolkit::StoredValue& value) {
  switch (value.kind) {
    case toolkit::ValueKind::String:
      return "'" + value.text + "'";
    case toolkit::ValueKind::Ident:
      return value.text;
    case toolkit::ValueKind::False:
      return "False";
    case toolkit::ValueKind::True:
      return "True";
    default:
      return std::to_string(value.integer);
  }
}

// Bytes a property takes in the binary form: its name, its kind, its value.
inline std::size_t PropertySize(const toolkit::StoredProperty& p) {
  std::size_t value = 0;
  switch (p.value.kind) {
    case toolkit::ValueKind::Int8:
      value = 1;
      break;
    case toolkit::ValueKind::Int16:
      value = 2;
      break;
    case toolkit::ValueKind::Int32:
      value = 4;
      break;
    case toolkit::ValueKind::String:
    case toolkit::ValueKind::Ident:
      value = 1 + p.value.text.size();
      break;
    default:
      break;
  }
  return 1 + p.name.size() + 1 + value;
}

// Where a byte lies in a read description: the component (as Form1.Button1) and the
// property it belongs to, or none when it is a component's names or an end marker.
struct Place {
  std::vector<std::string> component;
  const toolkit::StoredProperty* property = nullptr;
};

inline void Locate(const toolkit::StoredObject& object, std::size_t offset, Place& place) {
  place.component.push_back(object.name);
  for (const auto& p : object.properties) {
    if (offset >= p.offset && offset < p.offset + PropertySize(p)) {
      place.property = &p;
      return;
    }
  }
  const toolkit::StoredObject* holder = nullptr;  // the last child that starts at or before it
  for (const auto& child : object.children) {
    if (child.offset <= offset) holder = &child;
  }
  if (holder != nullptr) Locate(*holder, offset, place);
}

inline const toolkit::StoredProperty* Find(const toolkit::StoredObject& root, const Place& place) {
  const toolkit::StoredObject* object = &root;
  if (place.component.empty() || place.component[0] != root.name) return nullptr;
  for (std::size_t i = 1; i < place.component.size(); ++i) {
    const toolkit::StoredObject* next = nullptr;
    for (const auto& child : object->children) {
      if (child.name == place.component[i]) next = &child;
    }
    if (next == nullptr) return nullptr;
    object = next;
  }
  for (const auto& p : object->properties) {
    if (p.name == place.property->name) return &p;
  }
  return nullptr;
}

}  // namespace detail

// Succeeds when two stored descriptions hold the same bytes. Otherwise it says that the
// stored form changed and where: the first differing offset, the component and property
// that byte belongs to in the expected form, and that property's value on both sides, so
// that a change to the form is seen at once for what it is.
inline ::testing::AssertionResult SameDescription(const std::vector<std::uint8_t>& actual,
                                                  const std::vector<std::uint8_t>& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "the stored form changed (" << actual.size() << " bytes, expected " << expected.size()
          << "): the first difference is at offset " << detail::Hex(at);
  toolkit::StoredObject expectedRoot;
  try {
    expectedRoot = toolkit::ReadDescription("expected", expected.data(), expected.size());
  } catch (const toolkit::EReadError& error) {
    return failure << ", and the expected form does not read: " << error.what();
  }
  detail::Place place;
  if (at >= expected.size()) {
    failure << ", after the end of the expected form";
  } else {
    detail::Locate(expectedRoot, at, place);
    std::string component;
    for (const auto& name : place.component) component += (component.empty() ? "" : ".") + name;
    if (place.property != nullptr) {
      failure << ", in property " << component << "." << place.property->name << " (expected "
              << detail::ValueText(place.property->value) << ")";
    } else {
      failure << ", in the names or end markers of component " << component;
    }
  }
  try {
    const auto actualRoot = toolkit::ReadDescription("actual", actual.data(), actual.size());
    if (place.property != nullptr) {
      const toolkit::StoredProperty* now = detail::Find(actualRoot, place);
      if (now != nullptr) {
        failure << ", now " << detail::ValueText(now->value);
      } else {
        failure << ", which the actual form no longer has";
      }
    }
  } catch (const toolkit::EReadError& error) {
    failure << "; the actual form does not read: " << error.what();
  }
  return failure;
}

namespace detail {

// The "path: value" lines of a record as GoogleTest prints it (the headless back-end's
// records print one field a line), in order.
inline std::vector<std::pair<std::string, std::string>> Fields(const std::string& printed) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  while (start < printed.size()) {
    auto end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(start, end - start);
    const auto colon = line.find(": ");
    if (colon != std::string::npos) {
      const auto first = line.find_first_not_of(' ');
      fields.emplace_back(line.substr(first, colon - first), line.substr(colon + 2));
    }
    start = end + 1;
  }
  return fields;
}

}  // namespace detail

// Succeeds when two records are equal. Otherwise it names each field that differs, with
// its value on both sides ("Form1.Button1.text: \"Press me\", expected \"Button1\""),
// and the fields only one of them has, then prints the record as it is.
template <typename Record>
::testing::AssertionResult SameRecord(const Record& actual, const Record& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const std::string printed = ::testing::PrintToString(actual);
  const auto now = detail::Fields(printed);
  const auto before = detail::Fields(::testing::PrintToString(expected));
  const auto find = [](const auto& fields, const std::string& path) {
    for (const auto& field : fields) {
      if (field.first == path) return &field;
    }
    return static_cast<const std::pair<std::string, std::string>*>(nullptr);
  };
  auto failure = ::testing::AssertionFailure();
  failure << "the record differs:";
  std::size_t named = 0;
  for (const auto& field : before) {
    const auto* other = find(now, field.first);
    if (other == nullptr) {
      failure << "\n  " << field.first << ": missing, expected " << field.second;
    } else if (other->second != field.second) {
      failure << "\n  " << field.first << ": " << other->second << ", expected " << field.second;
    } else {
      continue;
    }
    ++named;
  }
  for (const auto& field : now) {
    if (find(before, field.first) != nullptr) continue;
    failure << "\n  " << field.first << ": " << field.second << ", not expected";
    ++named;
  }
  if (named == 0) failure << " in a field its printout does not show";
  return failure << "\nthe record as it is: " << printed;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a text file, without their line breaks; none if it does not exist.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_support
