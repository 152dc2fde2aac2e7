// End to end on the simulator's pty with the real scheduler: a BRAMEL-TOV-III sends its start-up queries in
// order, reads both settings blocks on its first status reply and polls the clock on the second tick; a
// PAR-list calibration opens the progress window, follows the instrument's count, closes at its end and reads
// the light list; a second one aborted from the window stops the instrument and closes the window.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "data/winprogress.h"
#include "models/bus2/busmodels.h"
#include "models/bus2/vell2tov.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace vell2_sim_test {

constexpr int kAddress = 5;

const std::string kInstrument =
    R"([{"name": "bramel", "model": "vell2", "address": 5, "firmware": 144, "calibration_polls": 4}])";

struct WindowLog {
  std::vector<std::string> lines;
  bool pressed = false;
};

class LoggedDialog : public cProgressDialog {
 public:
  explicit LoggedDialog(WindowLog& log) : log(log) {}
  ~LoggedDialog() override { log.lines.push_back("close"); }
  bool Update(int percent) override {
    log.lines.push_back("update " + std::to_string(percent));
    return !log.pressed;
  }

 private:
  WindowLog& log;
};

class Vell2SimTest : public DeviceFixture {
 protected:
  Vell2SimTest() {
    ClearModelMakerOverrides();
    RegisterBusModels();
  }
  ~Vell2SimTest() override {
    for (int type : {0, 1, 2, 17, 20, 28, 36, 38}) RegisterModelMaker(type, nullptr);
  }
  // The command texts written to the line from index from on.
  static std::vector<std::string> Commands(const SimLine& line, size_t from = 0) {
    std::vector<std::string> texts;
    for (size_t k = from; k < line.Requests().size(); ++k) {
      const std::string& r = line.Requests()[k];
      if (r.size() > 5) texts.push_back(r.substr(2, r.size() - 5));
    }
    return texts;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(Vell2SimTest, StartUpClockAndCalibrations) {
  SimLine line(kInstrument, "vell2.json");
  ASSERT_TRUE(line.Open());
  WindowLog window;
  cWinProgress progress([&](const wxString& message, bool canAbort) {
    window.lines.push_back("open " + message.utf8_string() + (canAbort ? " abort" : ""));
    return std::make_unique<LoggedDialog>(window);
  });
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(0, kAddress, 28, 0x90, false, "", 0); });
  auto* tov = dynamic_cast<cBasicVell2Tov*>(device);
  ASSERT_NE(tov, nullptr);
  ASSERT_TRUE(tov->IsCurrent()) << "the only device";
  line.Run([] { return false; }, 100);
  std::vector<std::string> startup = Commands(line);
  startup.resize(std::min<size_t>(startup.size(), 5));
  EXPECT_EQ(startup, (std::vector<std::string>{"Fff00fb00", "T", "L", "Fdf00ff00", "SE"}))
      << "new firmware reads its settings dump when the status reply says so";

  size_t mark = line.Requests().size();
  recorder->Run([&] { tov->OnSlowTick(); });
  line.Run([] { return false; }, 60);
  std::vector<std::string> first = Commands(line, mark);
  first.resize(std::min<size_t>(first.size(), 4));
  EXPECT_EQ(first, (std::vector<std::string>{"O", "S", "SE", "KC"}))
      << "both blocks on the first O, then the chart that it did not carry";
  mark = line.Requests().size();
  recorder->Run([&] { tov->OnSlowTick(); });
  line.Run([] { return false; }, 30);
  EXPECT_EQ(Commands(line, mark), (std::vector<std::string>{"AR"})) << "the clock on the second tick";
  EXPECT_TRUE(tov->HasDeviceClock());
  EXPECT_EQ(tov->DeviceClockMs(), 0x12345678LL * 1000);

  // A calibration that runs to its end.
  auto tickUntil = [&](const std::function<bool()>& done) {
    for (int k = 0; k < 400 && !done(); ++k) {
      recorder->Run([&] { tov->OnSlowTick(); });
      line.Run([] { return false; }, 3);
    }
    return done();
  };
  mark = line.Requests().size();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "LLCALIB", 1, -1));
  line.Run([] { return false; }, 20);
  EXPECT_TRUE(Has(Commands(line, mark), "B40"));
  ASSERT_FALSE(window.lines.empty());
  EXPECT_EQ(window.lines[0], "open Calibrate PAR list abort");
  ASSERT_TRUE(tickUntil([&] { return tov->StatusValue("LLCALIB") == 0; })) << "the instrument ends it";
  line.Run([] { return false; }, 30);
  EXPECT_EQ(window.lines.back(), "close");
  EXPECT_GT(window.lines.size(), 2u) << "the window followed the count: " << window.lines.size();
  std::vector<std::string> after = Commands(line, mark);
  EXPECT_TRUE(Has(after, "L")) << "the light list is read again";
  EXPECT_FALSE(progress.IsOpen());

  // A second one, aborted from the window.
  window.lines.clear();
  mark = line.Requests().size();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "LLCALIB", 1, -1));
  window.pressed = true;
  ASSERT_TRUE(tickUntil([&] { return tov->StatusValue("LLCALIB") == 0; }));
  line.Run([] { return false; }, 30);
  after = Commands(line, mark);
  EXPECT_TRUE(Has(after, "B40"));
  EXPECT_TRUE(Has(after, "B00")) << "the abort stops the instrument";
  EXPECT_FALSE(progress.IsOpen());
  EXPECT_EQ(window.lines.back(), "close");
}

}  // namespace vell2_sim_test
}  // namespace qvtest
