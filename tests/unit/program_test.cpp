// The whole program on the headless back-end: start-up, the window as shown, clicks,
// the message, closing, the order of creation and destruction, and the failed start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "entry/main_sequence.h"
#include "forwarding_backend.h"
#include "mainwindow/unit1.h"
#include "scripted_form.h"
#include "test_support.h"
#include "toolkit/application.h"
#include "toolkit/description_writer.h"
#include "toolkit/headless.h"

using namespace toolkit;
using headless::Session;
using testing_support::TScriptedForm;

namespace {

// Compared with the dialog text as a whole, so a change of a single character in the program's
// message fails the tests.
const char kMessage[] = "this is a test named TForm1.Button1Click";
// Expected in two places: at the head of the error box when the form has no description, and in
// the log line written when that box fails as well. Both must carry the error's text unchanged.
const char kMissing[] =
    "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
    "See the global variable RequireDerivedFormResource.";

// The test of this suite that pins the stored form the program is built with.
const char kFormPin[] = "RunsOnTheStoredFormItIsBuiltWith";

// Runs the program on a headless session, with the diagnostic log asked for the way a
// person asks for it (--debug-log=FILE), and reads the log back from that file.
class Program : public ::testing::Test {
 protected:
  // Several tests call this again from their own loops after session = Session(), because a fresh
  // session holds no descriptions. It must therefore stay repeatable: it overwrites start, logPath
  // and log and assumes nothing about their earlier values.
  void SetUp() override {
    // The key is the class name in capitals, as for the other descriptions the tests store. A test
    // that wants the form to be missing replaces or clears the session after this line.
    session.descriptions["TFORM1"] = testing_support::ReadFileBytes(HB_TFORM1_PATH);
    // The expectations below are TForm1's as Form1Description() holds it. When the built
    // form differs, one test says how and the others stand aside, rather than each
    // failing on a consequence of it.
    if (::testing::UnitTest::GetInstance()->current_test_info()->name() != std::string(kFormPin) &&
        !testing_support::SameDescription(session.descriptions["TFORM1"],
                                          testing_support::Form1Description())) {
      // The skip returns from here at once, so the members below stay unset. That does no harm,
      // because the test framework does not run the body of a test skipped in SetUp.
      GTEST_SKIP() << "the stored form the build compiled is not the one these tests expect: Program."
                   << kFormPin << " says where it differs";
    }
    // Form1 is a global that a run may have set in an earlier test. Without this reset, the check
    // that a failed start leaves it null could meet the pointer of another run.
    Form1 = nullptr;
    // No arguments, and a path whose file name without its extension, hellobutton, is the title
    // the dialogs are expected to carry.
    start = {{}, "C:\\Program Files\\hellobutton.exe"};
    // The test's name is part of the file name, so two tests of this suite running at once do not
    // write into each other's log.
    logPath = ::testing::TempDir() + "program_test_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    std::remove(logPath.c_str());
    log.clear();
  }
  void TearDown() override { std::remove(logPath.c_str()); }

  // The factory reads the session member only when the back-end is made. A test may therefore
  // replace the session or add steps to its script up to the moment it calls Run.
  int Run(void (*sequence)() = MainSequence) {
    return RunWith(sequence, [this] { return headless::CreateBackend(session); });
  }
  // Every run of the fixture comes through here. The script must be queued before the call, since
  // the whole life of the program passes inside RunProgram, and log and the session's records
  // describe that run once it returns.
  int RunWith(void (*sequence)(), const BackendFactory& makeBackend) {
    // The log is appended to, so without this removal the second turn of a loop would read the
    // lines of the first one as well.
    std::remove(logPath.c_str());
    // The option goes into a copy. Added to start itself, it would pile up with each further run
    // in the same test.
    ProgramStart withLog = start;
    withLog.arguments.push_back("--debug-log=" + logPath);
    const int code = RunProgram(sequence, withLog, makeBackend);
    // Read only after RunProgram has returned, when the lines about freeing the back-end and the
    // screen object are in the file too.
    log = testing_support::ReadLines(logPath);
    return code;
  }

  // Holds both the script, queued by calls such as Click and Answer, and the record of what
  // happened. It belongs to the fixture and outlives the back-end made from it, so tests can
  // inspect it after the run.
  Session session;
  ProgramStart start;
  std::string logPath;
  // The lines of the latest run. A run inside a death test does not fill it, because that run
  // happens in another process.
  std::vector<std::string> log;
};

// The one test that SetUp does not skip when the two descriptions differ, so its name must stay
// equal to kFormPin. If they drifted apart, a changed form would skip every test of the suite and
// nothing would say where it differs.
TEST_F(Program, RunsOnTheStoredFormItIsBuiltWith) {
  EXPECT_TRUE(
      testing_support::SameDescription(session.descriptions["TFORM1"], testing_support::Form1Description()))
      << "resources/unit1.form and Form1Description() in tests/unit/test_support.h change together";
}

TEST_F(Program, ShowsTheScaledWindowAndOneMessagePerClick) {
  const struct {
    // The other rows follow from the 120 row, each value scaled on its own and rounded to nearest.
    // At 144 the button's top is 93 * 144 / 120 = 111.6, so 112, and its height 31 * 1.2 = 37.2,
    // so 37. At 96 the width is 94 * 0.8 = 75.2, so 75. Scaling the 96 row up instead gives wrong
    // figures: 74 * 1.5 is 111, not 112.
    int ppi;
    headless::FormRecord window;
  } rows[] = {
      {120,
       {"TForm1",
        "Form1",
        "Form1",
        0,
        0,
        320,
        240,
        0,
        true,
        "Button1",
        0,
        {{"push button", "TButton", "Button1", "Button1", 110, 93, 94, 31, 0, 0, true, true, ""}},
        true,
        "",
        true}},
      {144,
       {"TForm1",
        "Form1",
        "Form1",
        0,
        0,
        384,
        288,
        0,
        true,
        "Button1",
        0,
        {{"push button", "TButton", "Button1", "Button1", 132, 112, 113, 37, 0, 0, true, true, ""}},
        true,
        "",
        true}},
      {96,
       {"TForm1",
        "Form1",
        "Form1",
        0,
        0,
        256,
        192,
        0,
        true,
        "Button1",
        0,
        {{"push button", "TButton", "Button1", "Button1", 88, 74, 75, 25, 0, 0, true, true, ""}},
        true,
        "",
        true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ppi);
    // Drops the previous row's script, snapshots, dialogs and events, which would otherwise add to
    // the counts below. SetUp then puts the stored form back.
    session = Session();
    SetUp();
    // Set before the run, because the window is already expected at its scaled size in the first
    // snapshot.
    session.desktopPixelsPerInch = row.ppi;
    session.Click("Button1");
    session.Click("Button1");
    session.CloseMainWindow();

    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(session.applicationInitialized);
    // An ASSERT, since the lines below index into the list. The fourth snapshot is only counted,
    // while the first three must match the row's window.
    ASSERT_EQ(session.snapshots.size(), 4u);  // shown, after each click, after closing
    EXPECT_TRUE(testing_support::SameRecord(session.snapshots[0], row.window)) << "as shown";
    EXPECT_TRUE(testing_support::SameRecord(session.snapshots[1], row.window))
        << "a dismissed message leaves the window as it was";
    EXPECT_TRUE(testing_support::SameRecord(session.snapshots[2], row.window)) << "after the second message";
    ASSERT_EQ(session.dialogs.size(), 2u) << "exactly one message per click";
    // Both clicks must give the same request, so nothing from the first message may carry over
    // into the second.
    for (const auto& dialog : session.dialogs) {
      EXPECT_EQ(dialog.request.kind, DialogKind::Plain);
      EXPECT_EQ(dialog.request.title, "hellobutton");
      EXPECT_EQ(dialog.request.text, kMessage);
      EXPECT_EQ(dialog.request.buttons, std::vector<DialogButton>{DialogButton::OK});
      EXPECT_EQ(dialog.request.defaultButton, DialogButton::OK);
      EXPECT_EQ(dialog.owner, "Form1") << "the message is modal to the main window";
    }
    // One ordered list shows what separate counts cannot: each message closes before the next
    // click is taken, and the window is destroyed only after the loop has ended.
    EXPECT_EQ(session.events,
              (std::vector<std::string>{"show Form1", "focus Button1", "loop start", "click Button1",
                                        "dialog", "dialog closed", "click Button1", "dialog", "dialog closed",
                                        "close Form1", "loop end", "destroy Form1"}));
  }
}

// The order of the script matters. The Answer queued behind the second click and the first close
// keeps the first message open while both arrive. The last click has no Answer behind it, and its
// message closes before the final close is handled.
TEST_F(Program, WhileTheMessageIsOpenTheWindowTakesNoInput) {
  session.Click("Button1");
  session.Click("Button1");  // reaches the window under the open message
  session.CloseMainWindow();
  session.Answer(DialogButton::OK);
  session.Click("Button1");
  session.CloseMainWindow();

  EXPECT_EQ(Run(), 0);

  // The click and the close box reach the core while the message is open, and change
  // nothing: no second message, and the window stays until it is closed afterwards.
  ASSERT_EQ(session.dialogs.size(), 2u) << "one message per click that the window took";
  // The blocked click and close stand between "dialog" and "dialog closed". They are recorded as
  // having arrived, and the missing second "dialog" in between shows that they had no effect.
  EXPECT_EQ(session.events, (std::vector<std::string>{
                                "show Form1", "focus Button1", "loop start", "click Button1", "dialog",
                                "click Button1", "close Form1", "dialog closed", "click Button1", "dialog",
                                "dialog closed", "close Form1", "loop end", "destroy Form1"}));
}

TEST_F(Program, MessageTitleFollowsTheExecutableNameAsValidUtf8) {
  const struct {
    // Only the last extension is dropped, and dots in directory names do not count:
    // D:\tools.v2\my.hello.button.exe gives my.hello.button. A file name without a dot is kept
    // whole. Both kinds of slash separate directories.
    const char* path;
    const char* title;
  } rows[] = {
      {"D:\\tools.v2\\my.hello.button.exe", "my.hello.button"},
      // A Latin-1 file name from an older system: its byte becomes U+FFFD.
      {"/usr/local/bin/hello\xE9", "hello\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    session = Session();
    SetUp();
    // Must come after SetUp, which sets start back to the usual path.
    start.executablePath = row.path;
    session.Click("Button1");
    session.CloseMainWindow();
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(session.dialogs.size(), 1u);
    EXPECT_EQ(session.dialogs[0].request.title, row.title);
  }
}

// This order comes from the toolkit's log, not from the session's events, which record only what
// the back-end sees. The form is freed before the back-end, so its window can still be taken down
// through it.
TEST_F(Program, StartsAndEndsInTheToolkitsModuleOrder) {
  session.CloseMainWindow();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"create screen object", "create application object",
                                           "create back-end", "create TForm1 Form1",
                                           // The back-end's module: the application object with what it owns,
                                           // then the back-end itself; the screen object after that.
                                           "free application object", "free Form1", "free Button1",
                                           "free back-end", "free screen object"}));
  // The flag lives in the session, because the back-end itself is gone by now and could not be
  // asked.
  EXPECT_TRUE(session.backendFreed);
  // Both globals must be null again, so that the next run in this process starts from the same
  // state as the first.
  EXPECT_EQ(Application, nullptr);
  EXPECT_EQ(Screen, nullptr);
}

TEST_F(Program, TheEndOfTheSessionClosesTheMessageAndTheWindowAndEndsWithZero) {
  // The end of the session must unwind one loop or two: with the message open, its own loop has to
  // finish before the main loop can.
  for (const bool messageOpen : {false, true}) {
    SCOPED_TRACE(messageOpen ? "with the message open" : "without the message");
    session = Session();
    SetUp();
    if (messageOpen) session.Click("Button1");
    session.EndSession("a signal");

    EXPECT_EQ(Run(), 0);

    // The expected list is built in the order of the run. In neither case does it hold "close
    // Form1", since no one used the close box; the window goes because the session ends.
    std::vector<std::string> events = {"show Form1", "focus Button1", "loop start"};
    if (messageOpen) {
      events.insert(events.end(), {"click Button1", "dialog", "end session", "dialog closed"});
    } else {
      events.push_back("end session");
    }
    events.insert(events.end(), {"loop end", "destroy Form1"});
    EXPECT_EQ(session.events, events);
    if (messageOpen) {
      // The back-end reports no answer, which differs from OK. An OK here would mean that the end
      // of the session had pressed a button for the user.
      EXPECT_EQ(session.dialogs.at(0).answer, std::nullopt) << "closed without a button";
    }
    const auto end = std::find(log.begin(), log.end(), "end of session: a signal");
    // Must stop the test when the line is missing, because the comparison below starts one past
    // it, and there is no such position after the end of the list.
    ASSERT_NE(end, log.end()) << ::testing::PrintToString(log);
    // The open message closes before the main form does.
    std::vector<std::string> after = {"end of session: the main form closes",
                                      "free application object",
                                      "free Form1",
                                      "free Button1",
                                      "free back-end",
                                      "free screen object"};
    if (messageOpen) after.insert(after.begin(), "end of session: a dialog has closed");
    // Compares the whole rest of the log, so an extra or repeated line after the end of the
    // session fails the test as well as a missing one.
    EXPECT_EQ(std::vector<std::string>(end + 1, log.end()), after);
  }
}

// As a system that ends the process when its end-of-session message returns makes the
// back-end do, a button ends the program at once.
TEST_F(Program, HaltFinalisesInOrderBeforeTheProcessEnds) {
  // Form descriptions are found by class name, so the product's form is stored a second time, made
  // out to the scripted class. Without it, creating the form would fail before any click.
  session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::Retargeted(session.descriptions["TFORM1"]);
  session.Click("Button1");
  // The handler is a static member and so outlasts the test. Each test that runs TScriptedForm's
  // sequence and clicks has to set its own first.
  TScriptedForm::onClick = [](TScriptedForm&) { Halt(0); };
  // The statement runs in a child process, because Halt does not return. What it changes in
  // session and log is lost to this process; only the log file reaches it, which is why the next
  // lines read logPath directly.
  EXPECT_EXIT(Run(TScriptedForm::Sequence), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testing_support::ReadLines(logPath),
            (std::vector<std::string>{"create screen object", "create application object", "create back-end",
                                      "create TScriptedForm Form1", "free application object", "free Form1",
                                      "free Button1", "free back-end", "free screen object"}));
}

// There is no call to SetUp in the loop. The fresh session holds no description, and that absence
// is the error being tested. Form1 is still null from the fixture's own SetUp.
TEST_F(Program, MissingDescriptionEndsThroughTheErrorBoxWith217OnEitherAnswer) {
  for (DialogButton answer : {DialogButton::OK, DialogButton::Abort}) {
    SCOPED_TRACE(answer == DialogButton::OK ? "OK" : "Abort");
    session = Session();
    log.clear();
    session.Answer(answer);

    EXPECT_EQ(Run(), kUnhandledErrorExitCode);

    ASSERT_EQ(session.dialogs.size(), 1u);
    const DialogRequest& box = session.dialogs[0].request;
    EXPECT_EQ(box.kind, DialogKind::Error);
    EXPECT_EQ(box.title, "hellobutton");
    EXPECT_EQ(box.text, std::string(kMissing) +
                            "\n\nPress OK to ignore and risk data corruption.\n"
                            "Press Abort to kill the program.");
    EXPECT_EQ(box.buttons, (std::vector<DialogButton>{DialogButton::OK, DialogButton::Abort}));
    EXPECT_EQ(session.dialogs[0].answer, answer);
    // A form whose construction failed must not be left in the variable, where it would look like
    // a usable one.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(session.events, (std::vector<std::string>{"dialog", "dialog closed"})) << "Run must not run";
    // The log has neither a "create" nor a "free" line for the form, since it failed before it was
    // complete. The remaining objects are freed in the usual order under either answer.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "create screen object", "create application object", "create back-end",
                       answer == DialogButton::OK ? "unhandled error: OK" : "unhandled error: Abort",
                       "free application object", "free back-end", "free screen object"}));
  }
}

// Two layers are told apart here. The back-end hands on "no button" as it is, and the core turns
// that into the last button asked for, here Abort of OK and Abort.
TEST_F(Program, ADialogClosedWithoutAButtonAnswersItsLastButton) {
  session = Session();  // no description: the error box with OK and Abort
  session.Dismiss();
  EXPECT_EQ(Run(), kUnhandledErrorExitCode);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_EQ(session.dialogs[0].answer, std::nullopt) << "the back-end saw no button";
  EXPECT_NE(std::find(log.begin(), log.end(), "unhandled error: Abort"), log.end())
      << "Escape or the close box answers Abort, the last button";
}

TEST_F(Program, MalformedDescriptionIsReportedBeforeAnyWindowExists) {
  // Forced to 100 bytes, the description can no longer be read as a whole. The error must name it
  // by its key, and no part of the form may have been shown by then.
  session.descriptions["TFORM1"].resize(100);
  EXPECT_EQ(Run(), kUnhandledErrorExitCode);
  ASSERT_EQ(session.dialogs.size(), 1u);
  EXPECT_NE(session.dialogs[0].request.text.find("stored description TFORM1: "), std::string::npos);
  EXPECT_TRUE(session.snapshots.empty());
}

// The headless back-end on a system that refuses every window: ShowForm fails the way the
// Windows back-end fails when CreateWindowEx does.
class RefusingBackend : public testing_support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  // Only showing fails; everything else is passed on to the headless back-end. The form has
  // therefore been built completely by the time the error arises, unlike with a missing
  // description.
  void ShowForm(TForm& form) override {
    throw EOSError("cannot create the window of " + form.Name(), 1158, "No more system handles.");
  }
};

TEST_F(Program, ARefusedWindowEndsThroughTheErrorBoxWith217OnEitherAnswer) {
  for (DialogButton answer : {DialogButton::OK, DialogButton::Abort}) {
    SCOPED_TRACE(answer == DialogButton::OK ? "OK" : "Abort");
    session = Session();
    SetUp();
    log.clear();
    session.Answer(answer);
    // Had the loop started, it would wait here for the window that never showed.
    session.CloseMainWindow();

    // The back-end is made by the run and owned by it. It works on the fixture's session, so the
    // error box still lands in session.dialogs.
    EXPECT_EQ(RunWith(MainSequence, [this] { return std::make_unique<RefusingBackend>(session); }),
              kUnhandledErrorExitCode);

    ASSERT_EQ(session.dialogs.size(), 1u);
    EXPECT_EQ(session.dialogs[0].request.kind, DialogKind::Error);
    EXPECT_EQ(session.dialogs[0].request.text,
              "cannot create the window of Form1: system error 1158: No more system handles.\n\n"
              "Press OK to ignore and risk data corruption.\nPress Abort to kill the program.");
    EXPECT_EQ(session.dialogs[0].owner, "") << "the error box is modal to a window that never showed";
    EXPECT_EQ(session.events, (std::vector<std::string>{"dialog", "dialog closed"}))
        << "the loop must not run";
    // The form was created before its window was refused, so here the log has its "create" line
    // and must also show the form and its button being freed.
    EXPECT_EQ(
        log,
        (std::vector<std::string>{
            "create screen object", "create application object", "create back-end", "create TForm1 Form1",
            answer == DialogButton::OK ? "unhandled error: OK" : "unhandled error: Abort",
            "free application object", "free Form1", "free Button1", "free back-end", "free screen object"}));
  }
}

// A control class that no back-end has a native control for.
class TOddControl : public TControl {
 public:
  explicit TOddControl(TComponent* owner) : TControl(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  // Built on first use and then kept for the life of the process, so references to it handed to
  // the registry or to a control table stay valid.
  static const TClassInfo& StaticClass() {
    // The base class given here is the link that a search for the nearest known class follows.
    // Creatable lets a description name the class and have an object made of it.
    static const TClassInfo info =
        ClassBuilder<TOddControl>("TOddControl", TControl::StaticClass()).Creatable().Build();
    return info;
  }
};

class TOddForm : public TForm {
 public:
  explicit TOddForm(TComponent* owner) : TForm(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    // Each Field pairs a component name with a member, so the names must match those in the
    // description, here Button1 and Odd1, for the members to be filled in.
    static const TClassInfo info = ClassBuilder<TOddForm>("TOddForm", TForm::StaticClass())
                                       .Creatable()
                                       .Field("Button1", &TOddForm::Button1)
                                       .Field("Odd1", &TOddForm::Odd1)
                                       .Build();
    return info;
  }
  TButton* Button1 = nullptr;
  TOddControl* Odd1 = nullptr;
};

void OddSequence() {
  // The registry outlives a single run, so the class may already be there when the sequence runs
  // again in the same process. It has to be registered before CreateForm, which reads a
  // description that names it.
  if (Classes().Find("TOddControl") == nullptr) Classes().Register(TOddControl::StaticClass());
  Application->Initialize();
  TOddForm* form = nullptr;
  // The type of the pointer selects the class to create. The application object owns the form, so
  // the local variable going out of scope loses nothing.
  Application->CreateForm(form);
  Application->Run();
}

TEST_F(Program, AControlClassTheBackEndCannotShowIsAnErrorNotAStandIn) {
  // The stream starts with a signature. Each object is then its class, its name, its properties
  // ended by a zero, and its children ended by a zero. That is why each control has two zeros in a
  // row, while the form's second zero comes last, after both controls.
  testing_support::Bytes b;
  b.Raw("TPF0").Str("TOddForm").Str("OddForm1").S("Caption", "Odd").U8(0);
  // The ordinary button comes first, so a back-end that made controls one by one without checking
  // would have something to show before it reached the odd one.
  b.Str("TButton").Str("Button1").S("Caption", "Button1").I8("TabOrder", 0).U8(0).U8(0);
  b.Str("TOddControl").Str("Odd1").I8("Left", 10).U8(0).U8(0);
  b.U8(0);
  session.descriptions["TODDFORM"] = b.data;
  // Lets the run end if the window is shown after all. The test then fails on its checks instead
  // of waiting in the loop.
  session.CloseMainWindow();

  EXPECT_EQ(Run(OddSequence), kUnhandledErrorExitCode);

  ASSERT_EQ(session.dialogs.size(), 1u);
  // rfind with position 0 tests for a prefix. The line break closing the prefix proves that the
  // message ends after Odd1, while the advice about OK and Abort that follows is left to other
  // tests.
  EXPECT_EQ(
      session.dialogs[0].request.text.rfind(
          "the headless back-end has no native control for class TOddControl, so it cannot show Odd1\n", 0),
      0u)
      << session.dialogs[0].request.text;
  EXPECT_TRUE(session.snapshots.empty()) << "no window, not even one with the button alone";
  EXPECT_EQ(session.events, (std::vector<std::string>{"dialog", "dialog closed"}));
}

// A button class of a program's own is still a push button: the table looks up the
// nearest base class with an entry.
class TRoundButton : public TButton {
 public:
  explicit TRoundButton(TComponent* owner) : TButton(owner) {}
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
  static const TClassInfo& StaticClass() {
    static const TClassInfo info =
        ClassBuilder<TRoundButton>("TRoundButton", TButton::StaticClass()).Creatable().Build();
    return info;
  }
};

TEST(ControlTable, FindsTheNearestBaseClassAndRefusesAClassWithNone) {
  // The value type is a plain int here, so the search can be tested without a back-end or a native
  // control.
  ControlTable<int> table;
  table.Add(TButton::StaticClass(), 1);
  TComponent owner(nullptr);
  // The owner frees its components when it goes out of scope, so neither pointer needs a delete.
  auto* round = new TRoundButton(&owner);
  round->SetName("Round1");
  auto* odd = new TOddControl(&owner);
  odd->SetName("Odd1");
  // TRoundButton has no entry, so the search moves on to its base class TButton and finds 1. For
  // TOddControl it passes TControl without finding an entry, and that must be an error.
  EXPECT_EQ(table.NativeFor(*round, "test"), 1);
  try {
    table.NativeFor(*odd, "test");
    // Reached only if the call returns. Without this line, a table that accepted the class would
    // pass the test unnoticed.
    FAIL() << "a class without an entry got a maker";
  } catch (const Exception& error) {
    // The second argument of NativeFor ends up in the message as the name of the back-end, here
    // "test", together with the class and the name of the control.
    EXPECT_STREQ(error.what(),
                 "the test back-end has no native control for class TOddControl, so it cannot show Odd1");
  }
}

// The rows cover the three shapes of the message: code and text, a code alone with no trailing
// colon, and no code at all.
TEST(OSError, NamesWhatFailedAndTheSystemsCode) {
  const struct {
    const char* what;
    unsigned long code;
    const char* systemText;
    const char* message;
  } rows[] = {
      {"cannot create the window of Form1 (TForm1)", 1400, "Invalid window handle.",
       "cannot create the window of Form1 (TForm1): system error 1400: Invalid window handle."},
      // A code the system has no text for.
      {"cannot register the window class HelloButtonForm", 87654, "",
       "cannot register the window class HelloButtonForm: system error 87654"},
      // A refusal that left no code behind must not read as "system error 0".
      {"cannot create the window of Button1 (TButton) in Form1 (TForm1)", 0, "",
       "cannot create the window of Button1 (TButton) in Form1 (TForm1): the system gave no error code"},
  };
  for (const auto& row : rows) {
    const EOSError error(row.what, row.code, row.systemText);
    EXPECT_STREQ(error.what(), row.message);
    // The number is kept exactly as given, even 0, where the message speaks of no code. A caller
    // can still test it without parsing the text.
    EXPECT_EQ(error.ErrorCode(), row.code);
  }
}

void SequenceWithoutRequiredResource() {
  // Has to be set before CreateForm, which otherwise treats a form without a description as an
  // error.
  RequireDerivedFormResource = false;
  // Asks for the scaling by which the empty form's width of 320 becomes 320 * 144 / 96 = 480.
  Application->Scaled = true;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
}

TEST_F(Program, WithoutTheSwitchAMissingDescriptionGivesAnEmptyWindow) {
  // SetUp has loaded the stored form, so it is taken away again here.
  session.descriptions.clear();
  session.desktopPixelsPerInch = 144;
  session.CloseMainWindow();
  EXPECT_EQ(Run(SequenceWithoutRequiredResource), 0);
  ASSERT_FALSE(session.snapshots.empty());
  EXPECT_TRUE(session.snapshots[0].controls.empty());
  EXPECT_EQ(session.snapshots[0].clientWidth, 480);  // 320 x 240 at 96, scaled to 144
  EXPECT_TRUE(session.dialogs.empty());
}

void DialogWithoutButtons() {
  Application->Initialize();
  // The error arises in the sequence itself, before any loop runs, so no handler in a loop catches
  // it and it ends the program through the unhandled-error box.
  Application->ShowDialog(DialogKind::Plain, "no way to close this", {});
}

// The repeated Yes is not next to the first one, so a check that compared only neighbours would
// miss it.
void DialogWithARepeatedButton() {
  Application->Initialize();
  Application->ShowDialog(DialogKind::Confirmation, "which one?",
                          {DialogButton::Yes, DialogButton::No, DialogButton::Yes});
}

TEST_F(Program, ADialogWithoutButtonsOrWithOneTwiceIsRefusedWhereItIsRequested) {
  const struct {
    void (*sequence)();
    const char* error;
  } rows[] = {
      {DialogWithoutButtons, "a dialog needs at least one button"},
      {DialogWithARepeatedButton, "a dialog cannot offer the same button twice"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    // Needs no description, because neither sequence creates a form.
    session = Session();
    EXPECT_EQ(Run(row.sequence), kUnhandledErrorExitCode);
    // A faulty request that got as far as the back-end would be recorded as a dialog of its own,
    // before the error box.
    ASSERT_EQ(session.dialogs.size(), 1u) << "only the error box, never the faulty request";
    EXPECT_EQ(session.dialogs[0].request.text.rfind(row.error, 0), 0u) << session.dialogs[0].request.text;
  }
}

// The buttons in the order asked for, the first the default; modal to the main form only
// while it is on screen, as the core decides for every back-end.
TEST_F(Program, DialogButtonsComeInTheOrderAskedAndTheOwnerIsAShownMainForm) {
  session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::Retargeted(session.descriptions["TFORM1"]);
  session.Click("Button1");
  // Everything happens inside one click, so the main form changes from shown to hidden between the
  // two requests. This shows that the owner is decided anew for each dialog rather than once at
  // the start.
  TScriptedForm::onClick = [](TScriptedForm& form) {
    Application->ShowDialog(DialogKind::Confirmation, "go on?", {DialogButton::Cancel, DialogButton::OK});
    form.Hide();
    Application->ShowDialog(DialogKind::Information, "hidden", {DialogButton::OK});
    // Closing must end the loop even though the form is already hidden, or the run would wait for
    // steps that the script does not have.
    form.Close();  // the main form: the program ends
  };
  EXPECT_EQ(Run(TScriptedForm::Sequence), 0);
  ASSERT_EQ(session.dialogs.size(), 2u);
  EXPECT_EQ(session.dialogs[0].request.buttons,
            (std::vector<DialogButton>{DialogButton::Cancel, DialogButton::OK}));
  // Cancel is the default because it was asked for first, although OK is offered as well.
  EXPECT_EQ(session.dialogs[0].request.defaultButton, DialogButton::Cancel);
  EXPECT_EQ(session.dialogs[0].owner, "Form1");
  EXPECT_EQ(session.dialogs[1].owner, "") << "a hidden main form owns no dialog";
}

// Whatever ends the main sequence, and however the error box fares, the run ends in the
// unhandled-error path with 217 and leaves no global pointing at what it freed.
void ThrowsSomethingElse() { throw 42; }

class BrokenDesktop : public testing_support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  // Throws before the session sees the request, so a run with this back-end records no dialogs.
  // Its exception is not one of the toolkit's own, so the error path has to cope with a foreign
  // type.
  std::optional<DialogButton> ShowDialog(const DialogRequest&) override {
    throw std::runtime_error("the desktop refused the error box");
  }
};

TEST_F(Program, EveryErrorEndsWith217AndRestoresTheToolkitsState) {
  const struct {
    const char* why;
    void (*sequence)();
    bool boxFails;
    // When the box fails too, the log must keep the first error, the missing description, and not
    // the one thrown by the box, which would hide the cause.
    std::string logged;
  } rows[] = {
      {"no standard exception", ThrowsSomethingElse, false, "unhandled error: OK"},
      {"the error box fails too", MainSequence, true,
       "unhandled error, and its error box failed: " + std::string(kMissing)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    session = Session();  // no description: the product's sequence fails
    log.clear();
    const int code = row.boxFails
                         ? RunWith(row.sequence, [this] { return std::make_unique<BrokenDesktop>(session); })
                         : Run(row.sequence);
    EXPECT_EQ(code, kUnhandledErrorExitCode);
    EXPECT_NE(std::find(log.begin(), log.end(), row.logged), log.end()) << ::testing::PrintToString(log);
    // The teardown has to run to its last step even when the error could not be shown.
    EXPECT_EQ(log.back(), "free screen object");
    // Only a working box leaves a request to look at. The value 42 carries no text, so the box
    // must open with the general sentence instead.
    if (!row.boxFails) {
      ASSERT_EQ(session.dialogs.size(), 1u);
      EXPECT_EQ(session.dialogs[0].request.text.rfind("An unknown error occurred.\n\n", 0), 0u);
    }
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Screen, nullptr);
    EXPECT_FALSE(debuglog::Enabled()) << "the log's sink outlived its file";
  }
}

TEST_F(Program, ABackEndThatFailsToStartEndsWith217WithoutClaimingOneWasMade) {
  // The return type is written out because a body that only throws would otherwise be deduced as
  // void, which does not fit a back-end factory.
  const auto failing = []() -> std::unique_ptr<Backend> { throw Exception("cannot open a display"); };
  EXPECT_EQ(RunWith(MainSequence, failing), kUnhandledErrorExitCode);
  // Neither "create back-end" nor "free back-end" may appear, as there never was one. Without a
  // back-end there is also nothing to show a box with, so the log line is the only place that
  // carries the reason.
  EXPECT_EQ(log, (std::vector<std::string>{"create screen object", "create application object",
                                           "back-end failed to start: cannot open a display",
                                           "free application object", "free screen object"}));
  EXPECT_EQ(Application, nullptr);
  EXPECT_EQ(Screen, nullptr);
}

// The error leaves the message's loop as an exception and not by an answer. The main window,
// disabled while the message was open, must be enabled again on that path too.
TEST_F(Program, AScriptedStepThatFailsInsideADialogLeavesTheWindowEnabled) {
  session.Click("Button1");          // the message opens
  session.Click("NoSuchControl");    // a step that throws inside the message's loop
  session.Answer(DialogButton::OK);  // the error box that reports it
  session.Click("Button1");          // the window takes clicks again
  session.CloseMainWindow();
  EXPECT_EQ(Run(), 0);
  // The first click and the one after the error box. A window left disabled could still show both,
  // so the next check makes sure that none was recorded as ignored.
  EXPECT_EQ(std::count(session.events.begin(), session.events.end(), "click Button1"), 2);
  EXPECT_EQ(std::count_if(session.events.begin(), session.events.end(),
                          [](const std::string& e) { return e.rfind("ignored", 0) == 0; }),
            0)
      << ::testing::PrintToString(session.events);
  EXPECT_TRUE(session.snapshots.back().enabled);
}

// Unlike an error that escapes the sequence, one in a handler is caught by the loop. The box then
// has OK alone and no advice about data corruption, the second click is still served, and the exit
// code is 0.
TEST_F(Program, ErrorInAHandlerIsShownAndTheLoopCarriesOn) {
  session.descriptions["TSCRIPTEDFORM"] = TScriptedForm::Retargeted(session.descriptions["TFORM1"]);
  session.Click("Button1");
  session.Click("Button1");
  session.CloseMainWindow();
  TScriptedForm::onClick = [](TScriptedForm&) { throw Exception("the handler failed"); };

  EXPECT_EQ(Run(TScriptedForm::Sequence), 0);

  ASSERT_EQ(session.dialogs.size(), 2u);
  for (const auto& dialog : session.dialogs) {
    EXPECT_EQ(dialog.request.kind, DialogKind::Error);
    EXPECT_EQ(dialog.request.text, "the handler failed");
    EXPECT_EQ(dialog.request.buttons, std::vector<DialogButton>{DialogButton::OK});
  }
}

// The diagnostic log is asked for by the option or the environment variable named after the
// executable, holds the process's whole life, and is appended to.
TEST(DiagnosticLog, IsAskedForByOptionOrEnvironmentAndAppendedTo) {
  const std::string dir = ::testing::TempDir();
  const std::string byOption = dir + "log_by_option.log";
  const std::string byVariable = dir + "log_by_variable.log";
  const std::vector<std::string> life = {"create screen object",
                                         "create application object",
                                         "create back-end",
                                         "create TForm1 Form1",
                                         "free application object",
                                         "free Form1",
                                         "free Button1",
                                         "free back-end",
                                         "free screen object"};
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    const char* variable;          // hellobutton_debuglog, or null for unset
    // Two runs that append give 2 * 9 = 18 lines in the chosen file. A file opened afresh each
    // time would hold only 9. In the third row the variable's file stays at 0, so the option
    // replaces the variable and does not add a second log. In the last row, --debug-log without
    // "=" and a path asks for nothing.
    int optionRuns, variableRuns;  // whole lives expected in each file after two runs
  } rows[] = {
      {"the option", {"--debug-log=" + byOption}, nullptr, 2, 0},
      {"the variable", {}, byVariable.c_str(), 0, 2},
      {"the option wins", {"first", "--debug-log=" + byOption}, byVariable.c_str(), 2, 0},
      {"neither: no file", {"--debug-log"}, nullptr, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // Both files are cleared once for each row, not for each run, since the second run has to find
    // the lines of the first.
    std::remove(byOption.c_str());
    std::remove(byVariable.c_str());
    if (row.variable != nullptr) {
      setenv("hellobutton_debuglog", row.variable, 1);
    } else {
      // Needed for the rows without a variable, because the process may have inherited one from
      // the shell that started the tests.
      unsetenv("hellobutton_debuglog");
    }
    for (int run = 0; run < 2; ++run) {
      // Each run needs its own session, as the close step of the first one is used up.
      Session session;
      session.descriptions["TFORM1"] = testing_support::ReadFileBytes(HB_TFORM1_PATH);
      session.CloseMainWindow();
      // The file name in this path, hellobutton, is what the name of the environment variable is
      // built from, so the two must be changed together.
      EXPECT_EQ(RunProgram(MainSequence, {row.arguments, "/opt/hellobutton/hellobutton"},
                           [&session] { return headless::CreateBackend(session); }),
                0);
    }
    // The variable belongs to the whole process, and left set it would reach the tests that run
    // after this one.
    unsetenv("hellobutton_debuglog");
    for (const auto& [path, runs] : {std::pair{byOption, row.optionRuns}, {byVariable, row.variableRuns}}) {
      std::vector<std::string> expected;
      // With 0 runs the expected list stays empty, which is also what reading a file that was
      // never written has to give.
      for (int run = 0; run < runs; ++run) expected.insert(expected.end(), life.begin(), life.end());
      EXPECT_EQ(testing_support::ReadLines(path), expected) << path;
    }
  }
  std::remove(byOption.c_str());
  std::remove(byVariable.c_str());
}

}  // namespace
