#include "description_text.h"

#include <limits>

#include "toolkit/text.h"

namespace tools {

using toolkit::kMaxNesting;
using toolkit::StoredObject;
using toolkit::StoredProperty;
using toolkit::StoredValue;
using toolkit::ValueKind;

namespace {

// The text form's character classes are plain ASCII, never the C library's, which follow
// the process's locale: under a Latin-1 locale isalpha(0xE9) holds, and a name written bare
// in one locale would not read back in another.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

constexpr std::size_t kMaxLength = 255;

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
  struct Mark {
    std::size_t pos, line, column;
  };

  [[noreturn]] void Fail(const std::string& what) const { FailAt(Here(), what); }
  [[noreturn]] void FailAt(const Mark& at, const std::string& what) const {
    throw TextError(source_, at.line, at.column, what);
  }

  Mark Here() const { return {pos_, line_, column_}; }
  void Rewind(const Mark& at) {
    pos_ = at.pos;
    line_ = at.line;
    column_ = at.column;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool AtComment() const { return text_.substr(pos_, 2) == "//"; }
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
      if (IsSpace(Peek())) {
        Advance();
      } else if (AtComment()) {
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

  // What remains of the line may only be blanks and a comment, so that no second property
  // (or object, or 'end') hides behind a first one.
  void ExpectLineEnd(const std::string& after) {
    SkipBlanks();
    if (AtEnd() || Peek() == '\n' || text_.substr(pos_, 2) == "\r\n" || AtComment()) return;
    Fail("text after " + after + "; each property, object and 'end' takes a line of its own");
  }

  std::string Identifier(const std::string& what, bool dotted = false) {
    if (!IsIdentStart(Peek())) Fail("expected " + what);
    const Mark start = Here();
    std::string name;
    while (IsIdentChar(Peek()) ||
           (dotted && Peek() == '.' && pos_ + 1 < text_.size() && IsIdentStart(text_[pos_ + 1]))) {
      name += Peek();
      Advance();
    }
    if (name.size() > kMaxLength) FailAt(start, what + " is longer than 255 bytes");
    return name;
  }

  bool AtQuoted() const { return Peek() == '\'' || Peek() == '#'; }

  // A name written bare or, when it is no plain identifier, as a quoted string; only a
  // component name may be empty.
  std::string Name(const std::string& noun, bool mayBeEmpty) {
    if (!AtQuoted()) return Identifier("a " + noun);
    const Mark start = Here();
    std::string name = String(noun);
    if (name.empty() && !mayBeEmpty) FailAt(start, "empty " + noun);
    return name;
  }

  void Expect(char c, const char* what) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("expected ") + what);
    Advance();
  }

  StoredObject Object(int depth) {
    if (depth > kMaxNesting) Fail("objects nest deeper than " + std::to_string(kMaxNesting) + " levels");
    const Mark keyword = Here();
    if (!toolkit::SameName(Identifier("'object'"), "object")) FailAt(keyword, "expected 'object'");
    StoredObject object;
    SkipBlanks();
    object.name = Name("component name", true);
    Expect(':', "':' after the component name");
    SkipBlanks();
    object.className = Name("class name", false);
    ExpectLineEnd("the class name");
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("missing 'end' of object " + object.name);
      const Mark start = Here();
      std::string name;
      if (AtQuoted()) {
        name = Name("property name", false);
      } else {
        name = Identifier("a property, 'object' or 'end'", true);
        if (toolkit::SameName(name, "end")) {
          ExpectLineEnd("'end'");
          return object;
        }
        if (toolkit::SameName(name, "object")) {
          Rewind(start);
          object.children.push_back(Object(depth + 1));
          continue;
        }
      }
      if (!object.children.empty()) {
        FailAt(start, "property " + name + " after a child object; properties come first");
      }
      Expect('=', "'=' after the property name");
      SkipBlanks();
      object.properties.push_back({name, Value(), 0});
      ExpectLineEnd("the value of property " + name);
    }
  }

  StoredValue Value() {
    StoredValue value;
    const char c = Peek();
    if (AtQuoted()) {
      value.kind = ValueKind::String;
      value.text = String("string");
    } else if (c == '&') {
      Advance();
      if (!AtQuoted()) Fail("expected a quoted identifier after '&'");
      value.kind = ValueKind::Ident;
      value.text = String("identifier");
    } else if (c == '-' || IsDigit(c)) {
      value.integer = Integer();
      value.kind = toolkit::SmallestIntegerKind(value.integer);
    } else if (IsIdentStart(c)) {
      const std::string word = Identifier("a value", true);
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
    const Mark start = Here();
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      Advance();
    }
    if (!IsDigit(Peek())) Fail("expected digits");
    std::int64_t magnitude = 0;
    while (IsDigit(Peek())) {
      magnitude = magnitude * 10 + (Peek() - '0');
      if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
        FailAt(start, "integer does not fit in 32 bits");
      }
      Advance();
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<std::int32_t>::max()) FailAt(start, "integer does not fit in 32 bits");
    return static_cast<std::int32_t>(v);
  }

  // Quoted parts and #N codes, adjoining; `what` names the string in errors.
  std::string String(const std::string& what) {
    const Mark start = Here();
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
        const Mark codeStart = Here();
        Advance();
        if (!IsDigit(Peek())) Fail("expected a character code after '#'");
        int code = 0;
        while (IsDigit(Peek())) {
          code = code * 10 + (Peek() - '0');
          if (code > 255) FailAt(codeStart, "character code above 255");
          Advance();
        }
        text += static_cast<char>(code);
      } else {
        break;
      }
    }
    if (text.size() > kMaxLength) FailAt(start, what + " is longer than 255 bytes");
    return text;
  }

  std::string_view text_;
  const std::string& source_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

// A byte that would not read as itself in a text editor: a control character.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// U+0080 to U+009F, the control characters beyond ASCII (C2 80 to C2 9F in UTF-8): valid,
// but as invisible as the control bytes, so they are written by their codes too.
bool IsWideControl(std::string_view text, std::size_t at, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

// Text as the parser reads it back byte for byte: printable characters, valid UTF-8 ones
// included, inside quotes; control characters and bytes that begin no valid character as
// #N, the byte's decimal code.
std::string Quote(const std::string& text) {
  if (text.empty()) return "''";
  std::string out;
  bool inQuotes = false;
  const auto quoted = [&](std::string_view part) {
    if (!inQuotes) out += '\'';
    inQuotes = true;
    out += part == "'" ? std::string_view("''") : part;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : toolkit::Utf8SequenceLength(text, i);
    if (length != 0 && !IsControl(c) && !IsWideControl(text, i, length)) {
      quoted(std::string_view(text).substr(i, length));
      i += length;
      continue;
    }
    // A byte of a control character, or one that begins no valid character.
    const std::size_t bytes = length != 0 ? length : 1;
    for (std::size_t k = 0; k < bytes; ++k) {
      if (inQuotes) out += '\'';
      inQuotes = false;
      out += '#' + std::to_string(static_cast<unsigned char>(text[i + k]));
    }
    i += bytes;
  }
  if (inQuotes) out += '\'';
  return out;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || !IsIdentStart(name[0])) return false;
  for (const char c : name) {
    if (!IsIdentChar(c)) return false;
  }
  return true;
}

// Plain identifiers joined by single dots, as the parser reads a property name or value.
bool IsDottedIdentifier(std::string_view name) {
  for (;;) {
    const std::size_t dot = name.find('.');
    if (!IsPlainIdentifier(name.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    name.remove_prefix(dot + 1);
  }
}

std::string ObjectName(const std::string& name) { return IsPlainIdentifier(name) ? name : Quote(name); }

std::string PropertyName(const std::string& name) {
  // Keywords are matched without regard to case, so "End" must be quoted as "end" is.
  const bool bare =
      IsDottedIdentifier(name) && !toolkit::SameName(name, "object") && !toolkit::SameName(name, "end");
  return bare ? name : Quote(name);
}

std::string IdentValue(const std::string& text) {
  const bool bare =
      IsDottedIdentifier(text) && !toolkit::SameName(text, "True") && !toolkit::SameName(text, "False");
  return bare ? text : "&" + Quote(text);
}

void Format(const StoredObject& object, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "object " + ObjectName(object.name) + ": " + ObjectName(object.className) + "\n";
  for (const StoredProperty& p : object.properties) {
    out += indent + "  " + PropertyName(p.name) + " = ";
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
        out += IdentValue(v.text);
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
