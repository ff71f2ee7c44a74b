/*
 * Keeps one process-wide destination for diagnostic lines and works out which log path a run asked
 * for. Lines written while no sink is set are dropped.
 */
#include "toolkit/debuglog.h"

#include "toolkit/text.h"

namespace toolkit::debuglog {

namespace {
Sink& CurrentSink() {
  static Sink sink;
  return sink;
}
}  // namespace

std::string RequestedPath(const std::vector<std::string>& arguments, std::string_view executablePath,
                          const std::function<std::string(const std::string& name)>& environment) {
  const std::string_view option = "--debug-log=";
  for (const std::string& argument : arguments) {
    // The first match wins, and a bare "--debug-log=" gives an empty path without consulting the
    // environment.
    if (argument.compare(0, option.size(), option) == 0) return argument.substr(option.size());
  }
  return environment(TitleFromExecutablePath(executablePath) + "_debuglog");
}

void SetSink(Sink sink) { CurrentSink() = std::move(sink); }
bool Enabled() { return static_cast<bool>(CurrentSink()); }
void Write(std::string_view line) {
  if (Enabled()) CurrentSink()(line);
}

}  // namespace toolkit::debuglog
