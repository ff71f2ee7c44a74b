// Feeds arbitrary bytes to the stored-description reader and, when they read, dumps them to
// the text form and compiles that text back. The writer must give back the bytes it read;
// the text must compile, to the same bytes up to integers coming back in the smallest kind,
// and dump to the same text again. Any other outcome, a crash, a hang or a leak is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "description_text.h"
#include "toolkit/description_writer.h"
#include "toolkit/errors.h"

using namespace toolkit;

namespace {

[[noreturn]] void Finding(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "round trip: %s\n--- text ---\n%s--- end ---\n", what.c_str(), text.c_str());
  std::abort();
}

// The one change a round trip through the text may make.
void NarrowIntegers(StoredObject& object) {
  for (StoredProperty& p : object.properties) {
    if (p.value.IsInteger()) p.value.kind = SmallestIntegerKind(p.value.integer);
  }
  for (StoredObject& child : object.children) NarrowIntegers(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StoredObject read;
  try {
    read = ReadDescription("fuzz", data, size);
  } catch (const EReadError&) {
    return 0;  // the expected outcome for malformed input
  }
  if (WriteDescription(read) != std::vector<std::uint8_t>(data, data + size)) {
    Finding("the writer does not give back the bytes the reader read", "");
  }
  NarrowIntegers(read);
  const std::string text = tools::FormatDescriptionText(read);
  StoredObject compiled;
  try {
    compiled = tools::ParseDescriptionText(text, "dump");
  } catch (const tools::TextError& error) {
    Finding(std::string("the dump does not compile: ") + error.what(), text);
  }
  if (WriteDescription(compiled) != WriteDescription(read)) {
    Finding("the dump compiles to other bytes", text);
  }
  if (tools::FormatDescriptionText(compiled) != text) Finding("the compiled dump dumps to other text", text);
  return 0;
}
