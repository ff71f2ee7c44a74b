#pragma once
// Helpers shared by the unit tests.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The stored description of TForm1, written out from its table of properties.
inline std::vector<std::uint8_t> Form1Description() {
  Bytes b;
  b.Raw("TPF0").Str("TForm1").Str("Form1");
  b.I8("Left", 0).I16("Height", 240).I8("Top", 0).I16("Width", 320).S("Caption", "Form1");
  b.I16("ClientHeight", 240).I16("ClientWidth", 320).I8("DesignTimePPI", 120).S("LCLVersion", "7.6");
  b.U8(0);
  b.Str("TButton").Str("Button1");
  b.I8("Left", 110).I8("Height", 31).I8("Top", 93).I8("Width", 94).S("Caption", "Button1");
  b.Id("OnClick", "Button1Click").I8("TabOrder", 0);
  b.U8(0).U8(0);
  b.U8(0);
  return b.data;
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
