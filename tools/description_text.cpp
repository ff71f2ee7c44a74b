#include "description_text.h"

#include <cctype>
#include <limits>

namespace tools {

using toolkit::kMaxNesting;
using toolkit::StoredObject;
using toolkit::StoredProperty;
using toolkit::StoredValue;
using toolkit::ValueKind;

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Parser {
 public:
  Parser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  StoredObject Document() {
    SkipSpace();
    StoredObject root = Object(1);
    SkipSpace();
    if (!AtEnd()) Fail("text after the final 'end'");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { FailAt(line_, column_, what); }
  [[noreturn]] void FailAt(std::size_t line, std::size_t column, const std::string& what) const {
    throw TextError(source_, line, column, what);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++pos_;
  }

  void SkipSpace() {
    while (!AtEnd()) {
      if (std::isspace(static_cast<unsigned char>(Peek()))) {
        Advance();
      } else if (text_.substr(pos_, 2) == "//") {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else {
        break;
      }
    }
  }

  // Skips blanks within one line only: a property's value must be on its line.
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') Advance();
  }

  std::string Identifier(const char* what, bool dotted = false) {
    if (!IsIdentStart(Peek())) Fail(std::string("expected ") + what);
    std::string name;
    while (IsIdentChar(Peek()) ||
           (dotted && Peek() == '.' && pos_ + 1 < text_.size() && IsIdentStart(text_[pos_ + 1]))) {
      name += Peek();
      Advance();
    }
    if (name.size() > 255) Fail(std::string(what) + " is longer than 255 bytes");
    return name;
  }

  void Expect(char c, const char* what) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("expected ") + what);
    Advance();
  }

  StoredObject Object(int depth) {
    if (depth > kMaxNesting) Fail("objects nest deeper than " + std::to_string(kMaxNesting) + " levels");
    if (Identifier("'object'") != "object") Fail("expected 'object'");
    StoredObject object;
    SkipBlanks();
    object.name = Identifier("a component name");
    Expect(':', "':' after the component name");
    SkipBlanks();
    object.className = Identifier("a class name");
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("missing 'end' of object " + object.name);
      const std::size_t line = line_, column = column_, pos = pos_;
      const std::string word = Identifier("a property, 'object' or 'end'", true);
      if (word == "end") return object;
      if (word == "object") {
        pos_ = pos;
        line_ = line;
        column_ = column;
        object.children.push_back(Object(depth + 1));
        continue;
      }
      if (!object.children.empty()) {
        line_ = line;
        column_ = column;
        Fail("property " + word + " after a child object; properties come first");
      }
      Expect('=', "'=' after the property name");
      SkipBlanks();
      object.properties.push_back({word, Value(), 0});
    }
  }

  StoredValue Value() {
    StoredValue value;
    const char c = Peek();
    if (c == '\'' || c == '#') {
      value.kind = ValueKind::String;
      value.text = String();
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      value.integer = Integer();
      value.kind = toolkit::SmallestIntegerKind(value.integer);
    } else if (IsIdentStart(c)) {
      const std::string word = Identifier("a value");
      if (toolkit::SameName(word, "True")) {
        value.kind = ValueKind::True;
      } else if (toolkit::SameName(word, "False")) {
        value.kind = ValueKind::False;
      } else {
        value.kind = ValueKind::Ident;
        value.text = word;
      }
    } else {
      Fail("expected a value: an integer, a quoted string or an identifier");
    }
    return value;
  }

  std::int32_t Integer() {
    const std::size_t line = line_, column = column_;
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      Advance();
    }
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("expected digits");
    std::int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      magnitude = magnitude * 10 + (Peek() - '0');
      if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
        FailAt(line, column, "integer does not fit in 32 bits");
      }
      Advance();
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<std::int32_t>::max()) FailAt(line, column, "integer does not fit in 32 bits");
    return static_cast<std::int32_t>(v);
  }

  std::string String() {
    std::string text;
    for (;;) {
      if (Peek() == '\'') {
        Advance();
        for (;;) {
          if (AtEnd() || Peek() == '\n') Fail("string not closed on its line");
          if (Peek() == '\'') {
            Advance();
            if (Peek() != '\'') break;
          }
          text += Peek();
          Advance();
        }
      } else if (Peek() == '#') {
        const std::size_t line = line_, column = column_;
        Advance();
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("expected a character code after '#'");
        int code = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
          code = code * 10 + (Peek() - '0');
          if (code > 255) FailAt(line, column, "character code above 255");
          Advance();
        }
        text += static_cast<char>(code);
      } else {
        break;
      }
    }
    if (text.size() > 255) Fail("string is longer than 255 bytes");
    return text;
  }

  std::string_view text_;
  const std::string& source_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

std::string Quote(const std::string& text) {
  if (text.empty()) return "''";
  std::string out;
  bool inQuotes = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      if (!inQuotes) out += '\'';
      inQuotes = true;
      out += c == '\'' ? std::string("''") : std::string(1, ch);
    } else {
      if (inQuotes) out += '\'';
      inQuotes = false;
      out += '#' + std::to_string(c);
    }
  }
  if (inQuotes) out += '\'';
  return out;
}

void Format(const StoredObject& object, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "object " + object.name + ": " + object.className + "\n";
  for (const StoredProperty& p : object.properties) {
    out += indent + "  " + p.name + " = ";
    const StoredValue& v = p.value;
    switch (v.kind) {
      case ValueKind::Int8:
      case ValueKind::Int16:
      case ValueKind::Int32:
        out += std::to_string(v.integer);
        break;
      case ValueKind::String:
        out += Quote(v.text);
        break;
      case ValueKind::Ident:
        out += v.text;
        break;
      case ValueKind::False:
        out += "False";
        break;
      case ValueKind::True:
        out += "True";
        break;
    }
    out += "\n";
  }
  for (const StoredObject& child : object.children) Format(child, depth + 1, out);
  out += indent + "end\n";
}

}  // namespace

StoredObject ParseDescriptionText(std::string_view text, const std::string& source) {
  return Parser(text, source).Document();
}

std::string FormatDescriptionText(const StoredObject& root) {
  std::string out;
  Format(root, 0, out);
  return out;
}

}  // namespace tools
