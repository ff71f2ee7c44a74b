// Build-time tool for stored descriptions.
//   formtool compile <text> <binary>   text form to binary form
//   formtool dump <binary> [<text>]    binary form to text form (stdout without <text>)
//
// Any failure is one line on the standard error stream and exit code 1. An output file is
// written beside its final name and renamed into place once complete, so that a failed run
// never leaves a half-written file where the build looks for it.

#include <exception>
#include <filesystem>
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
  try {
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.bad()) return bytes;
  } catch (const std::exception&) {
    // The library reports a folder, say, only by throwing; the message below says more.
  }
  throw toolkit::Exception("cannot read " + path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(partial);
      throw toolkit::Exception("cannot write " + path);
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial);
    throw toolkit::Exception("cannot write " + path + ": " + error.message());
  }
}

std::string ResourceName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One line, whatever the message holds.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int Usage() {
  std::cerr << "usage: formtool compile <text> <binary>\n"
               "       formtool dump <binary> [<text>]\n";
  return 2;
}

int Run(const std::vector<std::string>& args) {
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
      std::cout << text << std::flush;
      if (!std::cout) throw toolkit::Exception("cannot write to the standard output");
    }
    return 0;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "formtool: error: " << OneLine(error.what()) << "\n";
  } catch (...) {
    std::cerr << "formtool: error: an unknown error occurred\n";
  }
  return 1;
}
