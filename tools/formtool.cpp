// Build-time tool for stored descriptions.
//   formtool compile <text> <binary>   text form to binary form
//   formtool dump <binary> [<text>]    binary form to text form (stdout without <text>)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "description_text.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw toolkit::Exception("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw toolkit::Exception("cannot write " + path);
}

std::string ResourceName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Usage() {
  std::cerr << "usage: formtool compile <text> <binary>\n"
               "       formtool dump <binary> [<text>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "compile") {
      const auto text = ReadFile(args[1]);
      const auto root = tools::ParseDescriptionText(
          std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), args[1]);
      const auto bytes = toolkit::WriteDescription(root);
      WriteFile(args[2], std::string(bytes.begin(), bytes.end()));
      return 0;
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "dump") {
      const auto bytes = ReadFile(args[1]);
      const auto text = tools::FormatDescriptionText(
          toolkit::ReadDescription(ResourceName(args[1]), bytes.data(), bytes.size()));
      if (args.size() == 3) {
        WriteFile(args[2], text);
      } else {
        std::cout << text;
      }
      return 0;
    }
    return Usage();
  } catch (const toolkit::Exception& error) {
    std::cerr << "formtool: error: " << error.what() << "\n";
    return 1;
  }
}
