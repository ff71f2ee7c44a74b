#pragma once
// Typed errors raised by the toolkit. Every message says what failed and where.

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

namespace toolkit {

// Base of every error the toolkit raises on purpose. It holds its message itself rather
// than deriving from std::runtime_error, whose copy-on-write string would bring a second
// whole string implementation into a statically linked program.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A resource that a form needs is not in the executable.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// A stored description is malformed or does not fit the classes it names. The message
// names the description, the byte offset in hexadecimal and, where known, the form,
// component and property.
class EReadError : public Exception {
 public:
  EReadError(std::string message, std::size_t offset) : Exception(std::move(message)), offset_(offset) {}
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// A call into the operating system failed. The message names what the toolkit was doing
// and for which component, then gives the system's own error code and, when the system
// has one, its text for that code ("cannot create the window of Form1 (TForm1): system
// error 1400: Invalid window handle."). A code of 0 means the system gave none.
class EOSError : public Exception {
 public:
  EOSError(const std::string& what, unsigned long code, const std::string& systemText = {})
      : Exception(Compose(what, code, systemText)), code_(code) {}
  unsigned long ErrorCode() const { return code_; }

 private:
  static std::string Compose(const std::string& what, unsigned long code, const std::string& systemText) {
    if (code == 0) return what + ": the system gave no error code";
    std::string message = what + ": system error " + std::to_string(code);
    if (!systemText.empty()) message += ": " + systemText;
    return message;
  }
  unsigned long code_;
};

// A call that the object's state or kind does not allow: focusing a control that is
// hidden, disabled or in no shown form; a form made a child control; a form created of a
// class that is no creatable form.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// A value set from code that the property cannot hold: the same range a stored
// description is held to. The message names the property, the component, the value and
// the range ("cannot set Width of Button1 to -1: outside 0..32767").
class ERangeError : public Exception {
 public:
  using Exception::Exception;
};

// A description cannot be written in the binary form (a string over 255 bytes, a value
// that does not fit its kind, nesting too deep).
class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace toolkit
