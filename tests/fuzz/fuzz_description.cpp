// Feeds arbitrary bytes to the stored-description reader and, when they read, builds a
// fresh TForm1 from them on the headless back-end. Every rejected input must end in the
// typed read error; anything else escaping, a crash, a hang or a leak is a finding.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mainwindow/unit1.h"
#include "toolkit/application.h"
#include "toolkit/headless.h"

using namespace toolkit;

namespace {
headless::Session session;
std::unique_ptr<Backend> backend;
std::unique_ptr<TScreen> screen;
std::unique_ptr<TApplication> application;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterStandardClasses(Classes());
  session.desktopPixelsPerInch = 144;
  screen = std::make_unique<TScreen>(nullptr);
  Screen = screen.get();
  application = std::make_unique<TApplication>(nullptr);
  Application = application.get();
  backend = headless::CreateBackend(session);
  SeamAccess::SetBackend(*Application, backend.get());
  SeamAccess::SetDesktopPixelsPerInch(*Screen, backend->DesktopPixelsPerInch());
  Application->Scaled = true;
  RequireDerivedFormResource = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  session.descriptions["TFORM1"].assign(data, data + size);
  try {
    std::unique_ptr<TForm> form(Application->CreateFormOfClass(TForm1::StaticClass()));
  } catch (const EReadError&) {
    // The expected outcome for malformed input.
  }
  return 0;
}
