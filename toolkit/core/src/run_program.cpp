// Start-up and shutdown: the process's life around the program's main sequence, in the
// toolkit's module order, with the diagnostic log around all of it.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "toolkit/application.h"
#include "toolkit/backend.h"

namespace toolkit {

namespace {

// Until a back-end exists nothing can be shown; the standard error stream is all there is.
void ReportToStandardError(const std::string& what) {
  std::fputs(what.c_str(), stderr);
  std::fputc('\n', stderr);
}

// Runs one step of the program's life; false, with what was thrown as text (a standard
// exception's message, or a plain sentence for anything else), if it failed.
bool Attempt(const std::function<void()>& step, std::string& what) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
    what = kUnknownErrorText;
  }
  return false;
}

// What the unhandled-error path shows before the program ends. The box may fail too (a
// desktop out of resources, say): then the standard error stream is what is left, and the
// program ends the same way.
void ShowUnhandledError(const std::string& what) noexcept {
  try {
    const std::string text = what +
                             "\n\nPress OK to ignore and risk data corruption.\n"
                             "Press Abort to kill the program.";
    const DialogButton answer =
        Application->ShowDialog(DialogKind::Error, text, {DialogButton::OK, DialogButton::Abort});
    debuglog::Write(answer == DialogButton::Abort ? "unhandled error: Abort" : "unhandled error: OK");
    return;
  } catch (...) {
    // Reported below, with the error it was meant to show.
  }
  try {
    debuglog::Write("unhandled error, and its error box failed: " + what);
    ReportToStandardError(what);
  } catch (...) {
  }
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

class ProgramLife;
// The run in progress, for Halt.
ProgramLife* running = nullptr;

// The toolkit's program-wide state for one run: the log, the screen object, the
// application object and the back-end. Whichever way the run ends, Finish (or the
// destructor) takes it down in the toolkit's order and leaves no global pointing at what
// it freed.
class ProgramLife {
 public:
  explicit ProgramLife(const ProgramStart& start) try {
    // The log comes first, so that it holds the process's whole life.
    const std::string logPath =
        debuglog::RequestedPath(start.arguments, start.executablePath, EnvironmentVariable);
    if (!logPath.empty()) {
      log_ = std::make_unique<LogFile>(logPath);
      debuglog::SetSink([file = log_.get()](std::string_view line) { file->Write(line); });
    }
    RegisterStandardClasses(Classes());
    screen_ = std::make_unique<TScreen>(nullptr);
    Screen = screen_.get();
    debuglog::Write("create screen object");
    application_ = std::make_unique<TApplication>(nullptr);
    Application = application_.get();
    Application->SetExeName(start.executablePath);
    debuglog::Write("create application object");
    running = this;
  } catch (...) {
    // The members made so far go by themselves; the globals must not outlive them.
    Application = nullptr;
    Screen = nullptr;
    debuglog::SetSink(nullptr);
  }
  ProgramLife(const ProgramLife&) = delete;
  ProgramLife& operator=(const ProgramLife&) = delete;

  ~ProgramLife() { Finish(); }

  // The back-end's module goes first: it frees the application object and then the
  // back-end itself; the screen object goes last.
  void Finish() {
    if (running != this) return;  // finished already
    running = nullptr;
    application_.reset();
    Application = nullptr;
    if (backend_) {
      backend_.reset();
      debuglog::Write("free back-end");
    }
    screen_.reset();
    Screen = nullptr;
    debuglog::Write("free screen object");
    if (log_) debuglog::SetSink(nullptr);
    log_.reset();
  }

  void StartBackend(const BackendFactory& makeBackend) {
    backend_ = makeBackend();
    debuglog::Write("create back-end");
    SeamAccess::SetBackend(*Application, backend_.get());
    SeamAccess::SetDesktopPixelsPerInch(*Screen, backend_->DesktopPixelsPerInch());
  }

 private:
  std::unique_ptr<LogFile> log_;  // first in, last out
  std::unique_ptr<TScreen> screen_;
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<Backend> backend_;
};

}  // namespace

void Halt(int exitCode) {
  if (running != nullptr) running->Finish();
  std::exit(exitCode);
}

int RunProgram(void (*mainSequence)(), int argc, char** argv) {
  return RunProgram(mainSequence, {CommandLineArguments(argc, argv), ExecutablePath()}, CreateBackend);
}

int RunProgram(void (*mainSequence)(), const ProgramStart& start, const BackendFactory& makeBackend) {
  try {
    ProgramLife life(start);
    std::string what;
    if (!Attempt([&] { life.StartBackend(makeBackend); }, what)) {
      debuglog::Write("back-end failed to start: " + what);
      ReportToStandardError(what);
      return kUnhandledErrorExitCode;
    }
    if (!Attempt(mainSequence, what)) {
      ShowUnhandledError(what);
      return kUnhandledErrorExitCode;
    }
    return 0;
  } catch (const std::exception& error) {
    // The toolkit's own state could not be set up (the memory ran out, say).
    ReportToStandardError(error.what());
  } catch (...) {
    ReportToStandardError(kUnknownErrorText);
  }
  return kUnhandledErrorExitCode;
}

}  // namespace toolkit
