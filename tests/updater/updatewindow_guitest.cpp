// The update window against the device simulator: status lines and their prefixes, the progress area through
// a whole image write, the pictures scaled to cover the window, the question after an empty search, and the
// question when the user closes the window in the middle of a write, asked at once also while the bus is looked
// at before a device leaves its bootloader.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "tests/ui/support/modaltest.h"
#include "tests/updater/engine/fwtestbed.h"
#include "tests/updater/windowtestbed.h"
#include "updater/devicespanel.h"
#include "updater/engine/portmanager.h"
#include "updater/mainframe.h"
#include "updater/programtexts.h"
#include "updater/updateframe.h"

namespace updatewindow_guitest {

using namespace fwupdate;

std::vector<std::string> Lines(const cUpdateFrame& frame) {
  std::vector<std::string> lines;
  for (int i = 0; i < cUpdateFrame::kStatusLines; ++i) lines.push_back(frame.StatusLine(i).utf8_string());
  return lines;
}

const std::string kBlank(189, ' ');

TEST(UpdateWindow, NotificationsBecomeStatusLines) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}}, "statuslines");
  ASSERT_TRUE(bench.Ready());
  ASSERT_TRUE(GetDevices().IdentifyDevice(0, "05V4146"));
  auto frame = new cUpdateFrame(nullptr, nullptr);
  windowtestbed::cWindowGuard guard(frame);
  frame->HoldStart();
  struct Row {
    std::function<void(cUpdateFrame&)> call;
    std::vector<std::string> lines;
    const char* label;
  } rows[] = {
      {[](cUpdateFrame& f) { f.OnMessage("Scanning for COM devices"); },
       {kBlank, kBlank, kBlank, kBlank, "Scanning for COM devices"}, ""},
      {[](cUpdateFrame& f) { f.OnNewDevice(0); },
       {kBlank, kBlank, kBlank, "Scanning for COM devices", "Found SARN-HEAD-II"}, ""},
      // An index that the list does not know leaves the lines alone.
      {[](cUpdateFrame& f) { f.OnNewDevice(7); },
       {kBlank, kBlank, kBlank, "Scanning for COM devices", "Found SARN-HEAD-II"}, ""},
      {[](cUpdateFrame& f) { f.OnWarning("old firmware"); },
       {kBlank, kBlank, "Scanning for COM devices", "Found SARN-HEAD-II", "Warning: old firmware"}, ""},
      {[](cUpdateFrame& f) { f.OnError("Timeout"); },
       {kBlank, "Scanning for COM devices", "Found SARN-HEAD-II", "Warning: old firmware", "Error: Timeout"}, ""},
      {[](cUpdateFrame& f) { f.OnAddressChanged(5, *GetDevices().GetDevice(0)); },
       {kBlank, "Scanning for COM devices", "Found SARN-HEAD-II", "Warning: old firmware", "Error: Timeout"}, ""},
      {[](cUpdateFrame& f) { f.OnStatus("Reading"); },
       {kBlank, "Scanning for COM devices", "Found SARN-HEAD-II", "Warning: old firmware", "Error: Timeout"},
       "Reading"},
      // An empty status keeps the label; the activity gauge still moves.
      {[](cUpdateFrame& f) { f.OnStatus(""); },
       {kBlank, "Scanning for COM devices", "Found SARN-HEAD-II", "Warning: old firmware", "Error: Timeout"},
       "Reading"},
      // The sixth message pushes the first out.
      {[](cUpdateFrame& f) { f.OnMessage("Done"); },
       {"Scanning for COM devices", "Found SARN-HEAD-II", "Warning: old firmware", "Error: Timeout", "Done"},
       "Reading"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(n++);
    row.call(*frame);
    EXPECT_EQ(Lines(*frame), row.lines);
    EXPECT_EQ(frame->ProgressLabel().utf8_string(), row.label);
  }
  windowtestbed::Shoot(*frame, "updater_update_window");
}

// Records, at each progress notification, what the window shows by then: the window hears it first. A window
// that the user closed is no longer asked.
struct ProgressWatch : fwtestbed::Recorder {
  explicit ProgressWatch(cUpdateFrame& frame) : frame(&frame) {}
  void OnStart() override { Note("start"); }
  void OnProgress(int value, const wxString& text) override {
    Note("progress");
    if (frame && (frame->ProgressGauge().GetValue() != value || frame->ProgressLabel() != text)) ++mismatches;
  }
  void OnEnd() override { Note("end"); }
  void Note(const std::string& what) {
    if (!frame) return;
    seen.push_back(what + (frame->ProgressShown() ? " shown" : " hidden"));
    if (on == what && action) {
      auto run = std::move(action);
      run();
    }
  }
  wxWeakRef<cUpdateFrame> frame;
  std::vector<std::string> seen;  // each progress step and whether the area showed by then
  int mismatches = 0;
  std::string on;
  std::function<void()> action;
};

TEST(UpdateWindow, ProgressAreaFollowsAWrite) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages({{2, "short_1_3"}});
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("a", 5, "41", 0x30, 1, "short_1_3")}}}, "progress");
  ASSERT_TRUE(bench.Ready());
  auto frame = new cUpdateFrame(nullptr, nullptr);
  windowtestbed::cWindowGuard guard(frame);
  ProgressWatch watch(*frame);
  GetDevices().AddProgressObserver(watch);
  EXPECT_FALSE(frame->ProgressShown());
  ASSERT_TRUE(windowtestbed::RunUntil([&] { return watch.Has("M Firmware of all devices updated"); }));
  ASSERT_FALSE(watch.seen.empty());
  EXPECT_EQ(watch.seen.front(), "start shown");
  EXPECT_EQ(watch.seen.back(), "end hidden");
  EXPECT_GT(std::count(watch.seen.begin(), watch.seen.end(), "progress shown"), 1);
  EXPECT_EQ(watch.mismatches, 0);
  EXPECT_FALSE(frame->ProgressShown());
  GetDevices().RemoveProgressObserver(watch);
}

TEST(UpdateWindow, PicturesCoverTheClientArea) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}}, "pictures");
  ASSERT_TRUE(bench.Ready());
  auto frame = new cUpdateFrame(nullptr, nullptr);
  windowtestbed::cWindowGuard guard(frame);
  frame->HoldStart();
  // The fitted layout would keep the window from the small sizes below.
  frame->SetMinSize(wxSize(50, 50));
  struct Row {
    const char* name;
    wxSize client;
    bool rescaled;
    wxSize bitmap;
  } rows[] = {
      {"wider than 4:3 cuts the bottom", wxSize(900, 450), true, wxSize(900, 675)},
      {"the same size again", wxSize(900, 450), false, wxSize(900, 675)},
      {"taller than 4:3 cuts the right", wxSize(600, 900), true, wxSize(1200, 900)},
      {"exactly 4:3", wxSize(800, 600), true, wxSize(800, 600)},
  };
  frame->ScaleToClient();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    frame->SetClientSize(row.client);
    ASSERT_TRUE(windowtestbed::RunUntil([&] { return frame->GetClientSize() == row.client; }, 5000));
    const int before = frame->Rescales();
    EXPECT_EQ(frame->ScaleToClient(), row.rescaled);
    EXPECT_EQ(frame->Rescales() - before, row.rescaled ? 1 : 0);
    for (int picture : {1, 2}) EXPECT_EQ(frame->Picture(picture).GetSize(), row.bitmap) << picture;
  }
}

// A whole run of the program's two windows, as the application drives it.
struct RunWindows {
  RunWindows() {
    expert = new cMainFrame();
    expert->Hide();
    run.updateFrame = new cUpdateFrame(expert, &run);
    expertGone = expert;
  }
  ~RunWindows() {
    if (run.updateFrame != nullptr) run.updateFrame->Destroy();
    if (expertGone) expertGone->Destroy();
    windowtestbed::Settle();
  }
  bool Finish() { return windowtestbed::RunUntil([&] { return run.updateFrame == nullptr; }); }

  cUpdateRun run;
  cMainFrame* expert;
  wxWeakRef<cMainFrame> expertGone;
};

TEST(UpdateWindow, QuestionAfterAnEmptySearch) {
  struct Row {
    const char* name;
    int answer;
    bool expertShown;
    int devices;
  } rows[] = {
      {"Yes scans again", wxID_YES, true, 1},
      {"No shows the expert window without devices", wxID_NO, true, 0},
      {"Cancel ends without it", wxID_CANCEL, false, 0},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windowtestbed::cPrivateRuntime runtime;
    fwtestbed::ShortWaits waits;
    fwtestbed::InstallImages();
    // The device comes up on a port of its own while the question is open.
    fwtestbed::Bench bench(
        {{"empty", std::vector<std::string>{}}, {"late", {fwtestbed::Device("a", 5, "41", 0x30, 1, "type02")}}},
        "question" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    SetSerialDeviceNodes({bench.Path("empty")});
    GetPortManager().Rescan();
    std::string text, caption;
    qvtest::cModalScript script;
    script.Then([&](wxDialog& dialog) {
      auto& box = dynamic_cast<wxMessageDialogBase&>(dialog);
      text = box.GetMessage().utf8_string();
      caption = box.GetCaption().utf8_string();
      SetSerialDeviceNodes({bench.Path("empty"), bench.Path("late")});
      return row.answer;
    });
    RunWindows windows;
    ASSERT_TRUE(windows.Finish());
    EXPECT_EQ(caption, "No device found");
    EXPECT_EQ(text,
              "Please make sure that the device(s) is/are\nproperly connected to the PC and no other\nsoftware (e.g. "
              "quorvantel) is using the connection.\nRetry Search?");
    EXPECT_EQ(static_cast<bool>(windows.expertGone) && windows.expert->IsShown(), row.expertShown);
    EXPECT_EQ(GetDevices().Count(), row.devices);
    if (row.expertShown) {
      EXPECT_EQ(windows.expert->DevicesPage().List().GetCount(), static_cast<unsigned>(row.devices));
      // The empty search was an error, so the messages come first.
      EXPECT_EQ(windows.expert->Notebook().GetSelection(), cMainFrame::kMessagesPage);
      if (row.answer == wxID_NO) windowtestbed::Shoot(*windows.expert, "updater_expert_no_devices");
    }
  }
}

TEST(UpdateWindow, CloseDuringAWriteAsksFirst) {
  struct Row {
    const char* name;
    int answer;
    bool ended;
  } rows[] = {
      {"No leaves the work running", wxID_NO, false},
      {"Yes ends the process as stopped", wxID_YES, true},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windowtestbed::cPrivateRuntime runtime;
    fwtestbed::ShortWaits waits;
    fwtestbed::InstallImages({{2, "short_1_3"}});
    fwtestbed::Bench bench({{"com1", {fwtestbed::Device("a", 5, "41", 0x30, 1, "short_1_3")}}},
                           "close" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    std::vector<int> endedWith;
    SetProcessEnd([&](int code) { endedWith.push_back(code); });
    std::string caption, text;
    long style = 0;
    qvtest::cModalScript script;
    script.Then([&](wxDialog& dialog) {
      auto& box = dynamic_cast<wxMessageDialogBase&>(dialog);
      caption = box.GetCaption().utf8_string();
      text = box.GetMessage().utf8_string();
      style = box.GetMessageDialogStyle();
      return row.answer;
    });
    RunWindows windows;
    ProgressWatch watch(*windows.run.updateFrame);
    GetDevices().AddProgressObserver(watch);
    watch.on = "progress";
    watch.action = [&] { windows.run.updateFrame->Close(); };
    ASSERT_TRUE(windowtestbed::RunUntil([&] { return watch.Has("M Firmware of all devices updated"); }));
    ASSERT_TRUE(windows.Finish());
    GetDevices().RemoveProgressObserver(watch);
    SetProcessEnd({});
    EXPECT_EQ(caption, "Caution");
    EXPECT_EQ(text,
              "Closing this application during firmware update process can damage your device.\nDo you really want "
              "to close now?");
    EXPECT_TRUE(style & wxNO_DEFAULT);
    EXPECT_EQ(endedWith, row.ended ? std::vector<int>{kExitStopped} : std::vector<int>{});
    windowtestbed::Settle();
    // Stopped, both windows are gone; else the results show.
    EXPECT_EQ(static_cast<bool>(windows.expertGone), !row.ended);
    EXPECT_EQ(windowtestbed::ShownWindows(kWindowTitle), row.ended ? 0 : 1);
  }
}

// The look at the bus before "E" and the search after it take seconds on a real line: a close that the window
// system asks for meanwhile is answered within a second, not after them. The look asks each of the 30 addresses
// silent in the scan again, and the close comes from outside, 0.5 s into it.
TEST(UpdateWindow, CloseDuringTheLookIsAnsweredAtOnce) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::InstallImages({{2, "short_1_20"}});
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("a", 20, "41", 70, 1, "short_1_20"),
                            fwtestbed::Device("b", 2, "41", 48, 1, "short_1_20", R"("in_bootloader": true)")}}},
                         "closelook", true, false);
  ASSERT_TRUE(bench.Ready());
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> askedAt{0};
  Clock::time_point answeredAt{};
  qvtest::cModalScript script;
  script.Then([&](wxDialog&) {
    answeredAt = Clock::now();
    return wxID_NO;
  });
  RunWindows windows;
  ProgressWatch watch(*windows.run.updateFrame);
  GetDevices().AddProgressObserver(watch);
  std::thread outside;
  wxWeakRef<cUpdateFrame> frame(windows.run.updateFrame);
  // The write's last step: the look follows at once.
  struct LastStep : fwtestbed::Recorder {
    std::function<void()> then;
    void OnProgress(int, const wxString& text) override {
      if (text == "leave firmwareupdate mode" && then) std::exchange(then, {})();
    }
  } last;
  last.then = [&] {
    outside = std::thread([&, target = frame.get()] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      askedAt = Clock::now().time_since_epoch().count();
      wxQueueEvent(target, new wxCloseEvent(wxEVT_CLOSE_WINDOW, target->GetId()));
    });
  };
  GetDevices().AddProgressObserver(last);
  // Started as the program's own event loop starts it, not from inside a test's yield, where the run's own
  // yields could not dispatch anything.
  windows.run.updateFrame->HoldStart();
  windows.run.updateFrame->StartUpdate();
  if (outside.joinable()) outside.join();
  ASSERT_TRUE(watch.Has("M Firmware of all devices updated"));
  ASSERT_TRUE(windows.Finish());
  GetDevices().RemoveProgressObserver(last);
  GetDevices().RemoveProgressObserver(watch);
  ASSERT_NE(askedAt.load(), 0);
  const Clock::time_point asked{Clock::duration(askedAt.load())};
  ASSERT_GT(answeredAt.time_since_epoch().count(), 0);
  EXPECT_LT(answeredAt - asked, std::chrono::seconds(1));
  EXPECT_TRUE(watch.Has("M SARN-HEAD-II (COM1, Adr: 2): Firmwareupdate succeeded"));
}

TEST(UpdateWindowDeathTest, StoppedRunEndsWithAFailureCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndProcess(kExitStopped), testing::ExitedWithCode(kExitStopped), "");
}

}  // namespace updatewindow_guitest
