#pragma once
// The readable text form of a stored description, used as the source of truth:
//
//   object Form1: TForm1
//     Left = 0
//     Caption = 'Form1'
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
//
// Values: integers (stored in the smallest kind that holds them), strings in single quotes
// with '' for a quote and #N for a byte by its decimal code, adjoining to the quoted parts
// ('a'#13#10'b'); the text is UTF-8, and a valid character beyond ASCII stands in the
// quotes as itself ('Café – ok'), while control characters and bytes that begin no valid
// character are written as #N. Identifiers (dotted ones too: Font.Name), and True/False.
// The keywords object, end, True and False are matched without regard to case. An
// identifier that is no plain ASCII identifier, or that would read as True or False, is
// written as & and a quoted string (&'True', &'two words'). A component, class or property
// name that is no plain identifier (or a property named object or end) is written as a
// quoted string: object '': TForm1 is a root without a component name. Properties come before child
// objects; each object header, property and 'end' takes a line of its own. "//" starts a
// comment that runs to the end of the line.
//
// Every description the binary reader accepts dumps to text that compiles back to the same
// bytes, except that an integer stored in a wider kind than it needs comes back in the
// smallest kind.

#include <cstddef>
#include <string>
#include <string_view>

#include "toolkit/component.h"
#include "toolkit/description_writer.h"
#include "toolkit/errors.h"

namespace tools {

// A syntax error in the text form; its message begins with the source's name and the
// 1-based line and column where it was found ("unit1.form:3:9: ...").
class TextError : public toolkit::Exception {
 public:
  TextError(const std::string& source, std::size_t line, std::size_t column, const std::string& what)
      : toolkit::Exception(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what) {
  }
};

// Reads the text form; `source` names it in errors. Throws TextError at the first fault.
toolkit::StoredObject ParseDescriptionText(std::string_view text, const std::string& source);
// Writes a tree as ReadDescription returns it in the text form.
std::string FormatDescriptionText(const toolkit::StoredObject& root);

}  // namespace tools
