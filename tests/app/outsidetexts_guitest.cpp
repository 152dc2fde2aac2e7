// One long text from outside, a poke over the local IPC service or a line from the monitoring service's queue,
// reaches the warnings page bounded, and the window goes on answering meanwhile.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include "app/ipcservice.h"
#include "core/commandlinesource.h"
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/outsidecommands.h"
#include "core/tools/texttools.h"
#include "core/variablestore.h"
#include "engine/commands/objectcommands.h"
#include "engine/run/batchengine.h"
#include "engine/run/outsidelines.h"
#include "net/remotelistener.h"
#include "tests/app/support/childlines.h"
#include "tests/net/fakeservice.h"
#include "tests/ui/support/screenshot.h"
#include "ui/warningspage.h"

namespace outsidetexts_guitest {

namespace fs = std::filesystem;

// Far longer than the limits the tests compare it with, and of one letter, so the shown part is
// easy to find.
const std::string kLong(100000, 'A');

// Gives each test a fresh router, variable store and name table in place of the global ones, and a
// visible frame with the warnings page in it.
class OutsideTextsTest : public testing::Test {
 protected:
  void SetUp() override {
    SetCommandRouterOverride(&router);
    SetVariableStoreOverride(&store);
    names = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(names.get());
    InstallObjectCommands();
    InstallOutsideCommandChecks(false);
    frame = new wxFrame(nullptr, wxID_ANY, "warnings");
    page = new cCommandInfoPanel(frame, "AddWarning");
    frame->SetClientSize(800, 400);
    frame->Show();
    // Lets the window appear and do its first layout, so that this work does not count in the
    // times measured later.
    Serve(200);
  }
  // Stops the client and server before the window goes. Destroy only queues the frame, and the
  // idle rounds then delete it together with its child page. The overrides are cleared last, but
  // still before the fixture's members die, so no global pointer is left to a dead object.
  void TearDown() override {
    client.Stop();
    server.reset();
    DeleteRemoteListener();
    ResetRemoteListenerPollCount();
    frame->Destroy();
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
    SetCommandLineCheck(eCommandLineSource::Remote, {});
    SetCommandLineCheck(eCommandLineSource::Http, {});
    cBatchEngine::InstallObjectCommands(nullptr);
    SetCommandNameTableOverride(nullptr);
    SetVariableStoreOverride(nullptr);
    SetCommandRouterOverride(nullptr);
  }

  // Runs the event loop for about ms milliseconds; the short sleep keeps it from using a whole
  // core.
  static void Serve(int ms) {
    const wxStopWatch watch;
    while (watch.Time() < ms) {
      wxTheApp->Yield(true);
      wxMilliSleep(2);
    }
  }
  // The page's text once the window has laid it out.
  std::string PageText() const { return page->TextField()->GetValue().utf8_string(); }

  // Milliseconds until the event loop has served two timers of 50 ms one after the other, the window's own
  // work (the layout of the page) between them; at most 60 s.
  static long TimersServedAfter() {
    const wxStopWatch watch;
    int fired = 0;
    wxTimer timer;
    // The second timer starts only when the first has fired, so an idle loop needs about 100 ms.
    // Anything above that is time in which the window could not answer, and giving up returns
    // about 60000, which fails the callers' limit of 2000.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (++fired < 2) timer.StartOnce(50);
    });
    timer.StartOnce(50);
    while (fired < 2 && watch.Time() < 60000) wxTheApp->Yield(true);
    return watch.Time();
  }

  cCommandRouter router;
  cVariableStore store;
  std::unique_ptr<cCommandNameTable> names;
  wxFrame* frame = nullptr;
  cCommandInfoPanel* page = nullptr;
  std::unique_ptr<cIpcServer> server;
  qvtest::cChildLines client;
};

TEST_F(OutsideTextsTest, APokeOfALongWarningIsShownBounded) {
  const fs::path folder = fs::path(qvtest::TestHome()) / "run";
  fs::create_directories(folder);
  // create_directories leaves the mode to the umask, so the folder is set to owner access
  // explicitly.
  chmod(folder.c_str(), 0700);
  const std::string socketPath = (folder / "Quorvantel.ipc").string();
  testing::internal::CaptureStdout();
  server = StartIpcService(socketPath, cIpcServiceHooks{});
  testing::internal::GetCapturedStdout();
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(client.Start({QV_IPC_CLIENT, socketPath}));
  ASSERT_TRUE(client.Send("connect App"));
  ASSERT_EQ(client.NextLine(), "connected");
  ASSERT_TRUE(client.Send("poke AddWarning " + fakeservice::Hex(kLong + '\0')));
  ASSERT_EQ(client.NextLine(), "ok");
  // The poke is not answered: a request behind it returns once the service has handled it.
  ASSERT_TRUE(client.Send("request AppVersion"));
  ASSERT_FALSE(client.NextLine().empty());
  EXPECT_LT(TimersServedAfter(), 2000);
  qvtest::SaveScreenshot(*frame, "outsidetexts-poke");
  const std::string shown = PageText();
  // "AddWarning=" has 11 characters, so the whole text is 100011 long and the marker must name
  // that less the part shown. The zero byte sent at the end is not counted.
  const size_t cut = std::string("AddWarning=").size() + kLong.size() - kOutsideTextShown;
  EXPECT_NE(shown.find("AddWarning=AAAA"), std::string::npos) << shown.substr(0, 200);
  EXPECT_NE(shown.find("... (" + std::to_string(cut) + " characters cut)"), std::string::npos) << shown.size();
  EXPECT_LT(shown.size(), 2 * kOutsideTextShown);
}

TEST_F(OutsideTextsTest, ALongLineFromTheMonitoringQueueIsRefusedBounded) {
  const std::string queue = qvtest::TestHome() + "/queue";
  // The temporary stream is closed at the end of this statement, so the queue file is complete
  // before the service starts.
  std::ofstream(queue) << "System." << kLong << "\r\n";
  fakeservice::FakeService fake{{"--queue-file=acc=" + queue}};
  ASSERT_GT(fake.port, 0);
  fakeservice::MonitoringConfig config{"127.0.0.1", fake.port};
  testing::internal::CaptureStdout();
  StartRemoteListener("acc", &EngineLineRunner());
  cRemoteListener* listener = GetRemoteListener();
  ASSERT_NE(listener, nullptr);
  // Runs one tick more than pollTicks, so a whole polling interval passes without waiting for real
  // time.
  for (int i = 0; i <= cRemoteListener::pollTicks; ++i) listener->OnSlowTick();
  const wxStopWatch watch;
  // The answer arrives through the event loop, so the test has to keep yielding; after 20 s it
  // gives up and the assertion below reports it.
  while (listener->RequestPending() && watch.Time() < 20000) {
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  // The capture ends before the assertion, which may leave the test and would otherwise keep
  // stdout captured.
  const std::string trace = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(listener->RequestPending()) << trace.substr(0, 2000);
  EXPECT_LT(TimersServedAfter(), 2000);
  qvtest::SaveScreenshot(*frame, "outsidetexts-remote");
  const std::string shown = PageText();
  const size_t cut = std::string("System.").size() + kLong.size() - kOutsideTextShown;
  EXPECT_NE(shown.find("System.AAAA"), std::string::npos) << shown.substr(0, 200);
  EXPECT_NE(shown.find("... (" + std::to_string(cut) + " characters cut) is refused from remote clients"),
            std::string::npos)
      << shown.size();
  EXPECT_LT(shown.size(), 3 * kOutsideTextShown);
}

// Whatever path a text takes, the page lays out no more of one message than its limit.
TEST_F(OutsideTextsTest, ThePageCutsAnyMessageAtItsLimit) {
  // Goes straight to the page, so only the page's own limit can shorten the text.
  page->AddLine(kLong, 0);
  EXPECT_LT(TimersServedAfter(), 2000);
  const std::string shown = PageText();
  // The search proves that at least kShownMessageLimit letters stand before the marker; the size
  // check below proves that hardly anything else was laid out.
  EXPECT_NE(shown.find(std::string(kShownMessageLimit, 'A') + "... (" +
                       std::to_string(kLong.size() - kShownMessageLimit) + " characters cut)"),
            std::string::npos)
      << shown.size();
  EXPECT_LT(shown.size(), kShownMessageLimit + 100);
}

}  // namespace outsidetexts_guitest
