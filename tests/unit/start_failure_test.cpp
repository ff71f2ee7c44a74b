// A start whose set-up fails after the screen object exists: the memory runs out as the
// application object is made. Global operator new is replaced in this test program alone,
// so that exactly that allocation fails without a hook in the toolkit; the other unit tests
// keep the library's own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "entry/main_sequence.h"
#include "test_support.h"
#include "toolkit/application.h"
#include "toolkit/headless.h"

namespace {

// The size of the next allocation to refuse, once; 0 for none.
std::atomic<std::size_t> refusedSize{0};
// The size of an allocation after which the next one, whatever its size, is refused once;
// 0 for none.
std::atomic<std::size_t> refusedAfterSize{0};
std::atomic<bool> refuseNext{false};

}  // namespace

// GCC takes the free() below for one of a block from new: here it is the other half of the
// malloc() above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (refuseNext.exchange(false)) throw std::bad_alloc();
  std::size_t armed = size;
  if (size != 0 && refusedSize.compare_exchange_strong(armed, 0)) throw std::bad_alloc();
  std::size_t before = size;
  if (size != 0 && refusedAfterSize.compare_exchange_strong(before, 0)) refuseNext = true;
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }

namespace {

using namespace toolkit;

TEST(StartFailure, NoMemoryForTheApplicationObjectEndsWith217AndLeavesNothingForTheNextRun) {
  const std::string logPath = ::testing::TempDir() + "start_failure_test.log";
  std::remove(logPath.c_str());
  headless::Session failing;
  failing.descriptions["TFORM1"] = testing_support::Form1Description();
  failing.CloseMainWindow();

  ::testing::internal::CaptureStderr();
  refusedSize = sizeof(TApplication);
  const int code = RunProgram(MainSequence, {{"--debug-log=" + logPath}, "/opt/hellobutton/hellobutton"},
                              [&failing] { return headless::CreateBackend(failing); });
  refusedSize = 0;
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(code, kUnhandledErrorExitCode);
  EXPECT_EQ(testing_support::ReadLines(logPath), std::vector<std::string>{"create screen object"})
      << "the allocation refused must be the application object's, after the screen object's";
  EXPECT_NE(said.find("bad_alloc"), std::string::npos) << said;
  EXPECT_TRUE(failing.events.empty()) << "no back-end was started";
  EXPECT_EQ(Screen, nullptr) << "the screen object is gone; nothing may point to it";
  EXPECT_EQ(Application, nullptr);
  EXPECT_FALSE(debuglog::Enabled()) << "the log's file is closed; nothing may still write to it";

  // A second run in the same process, without a log of its own, starts and ends as usual.
  headless::Session second;
  second.descriptions["TFORM1"] = testing_support::Form1Description();
  second.Click("Button1");
  second.CloseMainWindow();
  EXPECT_EQ(RunProgram(MainSequence, {{}, "/opt/hellobutton/hellobutton"},
                       [&second] { return headless::CreateBackend(second); }),
            0);
  EXPECT_EQ(second.events,
            (std::vector<std::string>{"show Form1", "focus Button1", "loop start", "click Button1", "dialog",
                                      "dialog closed", "close Form1", "loop end", "destroy Form1"}));
  EXPECT_EQ(testing_support::ReadLines(logPath), std::vector<std::string>{"create screen object"});
  EXPECT_EQ(Screen, nullptr);
  EXPECT_EQ(Application, nullptr);
  std::remove(logPath.c_str());
}

// The memory runs out later in the set-up, once the application object exists and the
// global points to it: the global goes with the object.
TEST(StartFailure, NoMemoryAfterTheApplicationObjectExistsLeavesNoGlobalSet) {
  const std::string logPath = ::testing::TempDir() + "start_failure_after_test.log";
  std::remove(logPath.c_str());
  headless::Session failing;
  failing.descriptions["TFORM1"] = testing_support::Form1Description();
  failing.CloseMainWindow();

  ::testing::internal::CaptureStderr();
  refusedAfterSize = sizeof(TApplication);
  const int code = RunProgram(MainSequence, {{"--debug-log=" + logPath}, "/opt/hellobutton/hellobutton"},
                              [&failing] { return headless::CreateBackend(failing); });
  refusedAfterSize = 0;
  refuseNext = false;
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(code, kUnhandledErrorExitCode);
  EXPECT_EQ(testing_support::ReadLines(logPath),
            (std::vector<std::string>{"create screen object", "free application object"}))
      << "the allocation refused must come after the application object was made whole";
  EXPECT_NE(said.find("bad_alloc"), std::string::npos) << said;
  EXPECT_TRUE(failing.events.empty()) << "no back-end was started";
  EXPECT_EQ(Application, nullptr) << "the application object is gone; nothing may point to it";
  EXPECT_EQ(Screen, nullptr);
  EXPECT_FALSE(debuglog::Enabled());
  std::remove(logPath.c_str());
}

}  // namespace
