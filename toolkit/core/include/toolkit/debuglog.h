#pragma once
// The toolkit's diagnostic log: off unless the process asks for it with the argument
// "--debug-log=FILE" or, failing that, with the environment variable named after the
// executable's file name without extension followed by "_debuglog". The program's own
// behaviour never depends on it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::debuglog {

// The log file the process asks for, or empty for none. `environment` looks up a variable
// and returns empty when it is unset.
std::string RequestedPath(const std::vector<std::string>& arguments, std::string_view executablePath,
                          const std::function<std::string(const std::string& name)>& environment);

// Where lines go while the log is on: one call a line, without its line break.
using Sink = std::function<void(std::string_view line)>;
void SetSink(Sink sink);
bool Enabled();
void Write(std::string_view line);

}  // namespace toolkit::debuglog
