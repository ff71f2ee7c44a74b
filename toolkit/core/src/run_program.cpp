// Start-up and shutdown: the process's life around the program's main sequence, in the
// toolkit's module order, with the diagnostic log around all of it.

#include <cstdio>
#include <memory>

#include "toolkit/application.h"

namespace toolkit {

namespace {

// What the unhandled-error path shows before the program ends.
void ShowUnhandledError(const std::exception& error) {
  const std::string text = std::string(error.what()) +
                           "\n\nPress OK to ignore and risk data corruption.\n"
                           "Press Abort to kill the program.";
  const DialogButton answer =
      Application->ShowDialog(DialogKind::Error, text, {DialogButton::OK, DialogButton::Abort});
  debuglog::Write(answer == DialogButton::Abort ? "unhandled error: Abort" : "unhandled error: OK");
}

// The diagnostic log's file, opened on the first line written so that no file appears
// unless something is written, and appended to.
class LogFile {
 public:
  explicit LogFile(std::string path) : path_(std::move(path)) {}
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  void Write(std::string_view line) {
    if (file_ == nullptr && !failed_) {
      file_ = OpenFileForAppending(path_);
      failed_ = file_ == nullptr;
    }
    if (file_ == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;  // the system refused the file once: a log is no reason to keep asking
};

}  // namespace

int RunProgram(void (*mainSequence)(), int argc, char** argv) {
  return RunProgram(mainSequence, {CommandLineArguments(argc, argv), ExecutablePath()}, CreateBackend);
}

int RunProgram(void (*mainSequence)(), const ProgramStart& start, const BackendFactory& makeBackend) {
  // The log comes first, so that it holds the process's whole life.
  std::unique_ptr<LogFile> log;
  const std::string logPath =
      debuglog::RequestedPath(start.arguments, start.executablePath, EnvironmentVariable);
  if (!logPath.empty()) {
    log = std::make_unique<LogFile>(logPath);
    debuglog::SetSink([file = log.get()](std::string_view line) { file->Write(line); });
  }
  RegisterStandardClasses(Classes());
  int exitCode = 0;

  auto screen = std::make_unique<TScreen>(nullptr);
  Screen = screen.get();
  debuglog::Write("create screen object");
  auto application = std::make_unique<TApplication>(nullptr);
  Application = application.get();
  Application->SetExeName(start.executablePath);
  debuglog::Write("create application object");
  std::unique_ptr<Backend> backend;
  try {
    backend = makeBackend();
  } catch (const std::exception& error) {
    // Without a back-end nothing can be shown; the standard error stream is all there is.
    debuglog::Write(std::string("back-end failed to start: ") + error.what());
    std::fputs(error.what(), stderr);
    std::fputc('\n', stderr);
    exitCode = kUnhandledErrorExitCode;
  }

  if (backend) {
    debuglog::Write("create back-end");
    Application->SetBackend(backend.get());
    Screen->SetPixelsPerInch(backend->DesktopPixelsPerInch());
    try {
      mainSequence();
    } catch (const std::exception& error) {
      ShowUnhandledError(error);
      exitCode = kUnhandledErrorExitCode;
    }
  }

  // Finalisation: the back-end's module frees the application object and then the
  // back-end itself; the screen object goes last.
  application.reset();
  Application = nullptr;
  backend.reset();
  debuglog::Write("free back-end");
  screen.reset();
  Screen = nullptr;
  debuglog::Write("free screen object");
  if (log) debuglog::SetSink(nullptr);
  return exitCode;
}

}  // namespace toolkit
