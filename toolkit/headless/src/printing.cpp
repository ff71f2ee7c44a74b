// How the records read in a test's failure message: one field a line, each named by its
// record and member ("Form1.Button1.text: \"Button1\""), so that two records printed one
// above the other show at once which field differs.

#include <ostream>
#include <string>

#include "toolkit/headless.h"

namespace toolkit::headless {
namespace {

// The names are looked up by an enumerator's numeric value, so each list must keep the order of
// its enum.
const char* const kKinds[] = {"Plain", "Warning", "Error", "Information", "Confirmation"};
const char* const kButtons[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

// The array's length is deduced as N, which bounds the lookup: with the seven button names, value
// 1 gives "Cancel" and value 7, past the end, gives "(7)" instead of reading beyond the array.
template <typename Enum, std::size_t N>
std::string EnumName(Enum value, const char* const (&names)[N]) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : "(" + std::to_string(index) + ")";
}

// A text as a C++ literal: quoted, with line breaks, quotes and bytes outside printable
// ASCII escaped, so that "Form1" and "Form1 " or a stray CR are told apart.
std::string Quoted(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed, and a negative value shifted right would index kDigits out of
    // range. As unsigned, the byte 0xE9 gives digits 14 and 9, written \xE9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      // Line feed and carriage return are tested before the general range below, which would
      // otherwise print them as \x0A and \x0D; a tab has no short form here and comes out as \x09.
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* YesNo(bool value) { return value ? "true" : "false"; }

// A field that equality compares has to appear here too, or two unequal records could print alike.
void ControlFields(const ControlRecord& c, const std::string& path, std::ostream& os) {
  os << "  " << path << ".kind: " << Quoted(c.kind) << "\n"
     << "  " << path << ".className: " << Quoted(c.className) << "\n"
     << "  " << path << ".name: " << Quoted(c.name) << "\n"
     << "  " << path << ".text: " << Quoted(c.text) << "\n"
     << "  " << path << ".bounds: left " << c.left << ", top " << c.top << ", " << c.width << " x "
     << c.height << "\n"
     << "  " << path << ".font: " << Quoted(c.fontName) << ", height " << c.fontHeight << "\n"
     << "  " << path << ".tabOrder: " << c.tabOrder << "\n"
     << "  " << path << ".hasClickHandler: " << YesNo(c.hasClickHandler) << "\n"
     << "  " << path << ".visible: " << YesNo(c.visible) << "\n"
     << "  " << path << ".enabled: " << YesNo(c.enabled) << "\n"
     << "  " << path << ".state: " << Quoted(c.state) << "\n";
}

// A record's path: its name, or its class where it has no name.
std::string PathOf(const std::string& name, const std::string& className) {
  // Parentheses mark a class used for want of a name, so an unnamed TButton prints as "(TButton)".
  return name.empty() ? "(" + className + ")" : name;
}

}  // namespace

void PrintTo(const ControlRecord& control, std::ostream* os) {
  *os << "{\n";
  ControlFields(control, PathOf(control.name, control.className), *os);
  *os << "}";
}

// The focus is printed as both name and index, since two controls may share a name.
void PrintTo(const FormRecord& form, std::ostream* os) {
  const std::string path = PathOf(form.name, form.className);
  *os << "{\n"
      << "  " << path << ".className: " << Quoted(form.className) << "\n"
      << "  " << path << ".name: " << Quoted(form.name) << "\n"
      << "  " << path << ".caption: " << Quoted(form.caption) << "\n"
      << "  " << path << ".bounds: left " << form.left << ", top " << form.top << ", client "
      << form.clientWidth << " x " << form.clientHeight << "\n"
      << "  " << path << ".font: " << Quoted(form.fontName) << ", height " << form.fontHeight << "\n"
      << "  " << path << ".enabled: " << YesNo(form.enabled) << "\n"
      << "  " << path << ".visible: " << YesNo(form.visible) << "\n"
      << "  " << path << ".focused: " << Quoted(form.focused) << ", controls[" << form.focusIndex << "]\n"
      << "  " << path << ".active: " << YesNo(form.active) << "\n"
      << "  " << path << ".controls: " << form.controls.size() << "\n";
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const ControlRecord& c = form.controls[i];
    // An unnamed control is told apart by its position: the third one of Form1 reads
    // "Form1.controls[2]", where its class alone could fit several controls.
    ControlFields(c, path + "." + (c.name.empty() ? "controls[" + std::to_string(i) + "]" : c.name), *os);
  }
  *os << "}";
}

// The request's owner pointer is printed only as present or absent, since an address would differ
// from run to run; the owner's name comes from the record itself. The answer is optional and is
// read only when set, an empty one meaning the dialog closed without a button.
void PrintTo(const DialogRecord& dialog, std::ostream* os) {
  const DialogRequest& r = dialog.request;
  std::string buttons;
  // The separator goes in front of each name but the first: Yes and No give "Yes, No", and an
  // empty list prints as "[]".
  for (const DialogButton b : r.buttons) buttons += (buttons.empty() ? "" : ", ") + EnumName(b, kButtons);
  *os << "{\n"
      << "  dialog.request.kind: " << EnumName(r.kind, kKinds) << "\n"
      << "  dialog.request.title: " << Quoted(r.title) << "\n"
      << "  dialog.request.text: " << Quoted(r.text) << "\n"
      << "  dialog.request.buttons: [" << buttons << "]\n"
      << "  dialog.request.defaultButton: " << EnumName(r.defaultButton, kButtons) << "\n"
      << "  dialog.request.owner: " << (r.owner != nullptr ? "a form" : "none") << "\n"
      << "  dialog.owner: " << Quoted(dialog.owner) << "\n"
      << "  dialog.answer: "
      << (dialog.answer ? EnumName(*dialog.answer, kButtons) : "none, closed without a button") << "\n"
      << "  dialog.unattended: " << YesNo(dialog.unattended) << "\n}";
}

}  // namespace toolkit::headless
