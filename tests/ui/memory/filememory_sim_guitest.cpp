// The memory page and its file panel end to end on the simulator's pty with the real stored-file model,
// scheduler and data object: an instrument with 23 files shows pages 3, 2 and 1; rows 0 and 2 of a page download exactly those
// two files, with the clock of repeated measurements stopped for the download and running again after it;
// "Create new file" sends "MN"; "Clear Memory" erases the shown instrument's memory only, also while
// another instrument on the line is the current device.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "data/satmeasure.h"
#include "tests/devices/support/simline.h"
#include "tests/models/download/downloadfixture.h"
#include "tests/ui/memory/memoryfixture.h"
#include "ui/memory/filepanel.h"
#include "ui/memory/memorypanel.h"
#include "ui/widgets/statictext.h"

namespace filememory_sim_guitest {

constexpr int kShown = 5;
constexpr int kOther = 6;
constexpr int kLunType = 29;

// How many pulses file n holds: any two files' sums tell which files came.
int PulsesOf(int file) { return file == 23 ? 4 : file == 22 ? 2 : 1; }

std::string Files() {
  std::string files;
  int first = 0;
  for (int n = 1; n <= 23; ++n) {
    std::string sets = R"(["N", ")" + qvtest::StoredFileHeader(n) + R"("])";
    for (int k = 0; k < PulsesOf(n); ++k) sets += R"(, ["F", ")" + qvtest::StoredPulse() + R"("])";
    if (!files.empty()) files += ", ";
    files += R"({"number": )" + std::to_string(n) + R"(, "first": )" + std::to_string(first) +
             R"(, "datasets": [)" + sets + "]}";
    first += 1 + PulsesOf(n);
  }
  return "[" + files + "]";
}

std::string Instruments() {
  const std::string common = R"(, "model": "vell2_store", "firmware": 144, "memory_size": 200, "per_reply": 3,
                                   "page_size": 10)";
  return R"([{"name": "shown", "address": 5)" + common + R"(, "files": )" + Files() + R"(},
             {"name": "other", "address": 6)" + common + R"(, "files": []}])";
}

class FileMemorySimTest : public qvtest::MemoryWindowTest {
 protected:
  FileMemorySimTest() { ClearModelMakerOverrides(); }
  bool RunUntil(qvtest::SimLine& line, const std::function<bool()>& done, int slowTicks) {
    for (int k = 0; k < slowTicks; ++k) {
      if (done()) return true;
      recorder->Run([] { SlowTicks(1); });
      line.Run([] { return false; }, 5);
    }
    return done();
  }
  // The bodies the line carried to one address, without address, check digits and CR.
  static std::vector<std::string> Sent(const qvtest::SimLine& line, int address, size_t from = 0) {
    char prefix[4];
    std::snprintf(prefix, sizeof prefix, "%02x", address);
    std::vector<std::string> bodies;
    for (size_t k = from; k < line.Requests().size(); ++k) {
      const std::string& r = line.Requests()[k];
      if (r.size() > 5 && r.starts_with(prefix)) bodies.push_back(r.substr(2, r.size() - 5));
    }
    return bodies;
  }
  static int Count(const std::vector<std::string>& bodies, const std::string& body) {
    return int(std::count(bodies.begin(), bodies.end(), body));
  }
  void Arrow(wxWindow& button) {
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.ProcessWindowEvent(click);
  }
  int Pulses() const {
    int n = 0;
    for (cRecord* record : data.Entries().Items()) n += dynamic_cast<cSatMeasure*>(record) != nullptr;
    return n;
  }

  qvtest::RegisteredStoreModels models;
};

TEST_F(FileMemorySimTest, PagesDownloadNewFileAndTheShownDevicesErase) {
  qvtest::SimLine line(Instruments(), "filememory.json");
  ASSERT_TRUE(line.Open());
  cDevice* shown = nullptr;
  cDevice* other = nullptr;
  recorder->Run([&] {
    shown = collection->CreateDevice(0, kShown, kLunType, 0x90, false, "", 0);
    other = collection->CreateDevice(0, kOther, kLunType, 0x90, false, "", 0);
  });
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(other, nullptr);
  recorder->Run([&] { recorder->SetCurrentChannel(kOther, true); });
  ASSERT_TRUE(other->IsCurrent());
  cDeviceCommand announced("AddChannel", shown);
  cMemoryPanel* page = nullptr;
  recorder->Run([&] { page = new cMemoryPanel(frame, &announced); });
  ASSERT_EQ(page->Numbers(), (std::vector<int>{kShown, kOther})) << "both instruments, in number order";
  auto* panel = dynamic_cast<cFileDownloadPanel*>(page->Panel(ddt_Files));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->GetDevice(), kShown);
  auto line3 = [&](const char* text) { return panel->PageLine()->GetLabel() == text; };
  ASSERT_TRUE(RunUntil(line, [&] { return line3("Showing page 3 out of 3 pages"); }, 400))
      << panel->PageLine()->GetLabel();
  EXPECT_EQ(panel->FileList()->GetCount(), 10u);
  Arrow(*panel->PreviousButton());
  ASSERT_TRUE(RunUntil(line, [&] { return line3("Showing page 2 out of 3 pages"); }, 200));
  Arrow(*panel->PreviousButton());
  // The list shown may name the new page before the instrument's reply to it has come: wait for that reply.
  ASSERT_TRUE(RunUntil(
      line, [&] { return line3("Showing page 1 out of 3 pages") && panel->FileList()->GetCount() == 3u; }, 200));
  EXPECT_TRUE(panel->FileList()->GetString(0).StartsWith("023: ")) << "newest first";

  // Rows 0 and 2: files 23 and 21, four pulses and one.
  collection->SetClockByCollection(false);
  SetStatus("C", 1);
  Take();
  panel->FileList()->SetSelection(0, true);
  panel->FileList()->SetSelection(2, true);
  qvtest::ClickButton(*panel->DownloadButton());
  EXPECT_EQ(Take(), (std::vector<std::string>{"10 C=0 @-1", "17 MemDownload=0 2 @5"}));
  EXPECT_FALSE(collection->ClockRunning()) << "stopped for the download";
  ASSERT_TRUE(RunUntil(line, [&] { return !panel->DownloadRunning(); }, 2000));
  EXPECT_EQ(Pulses(), PulsesOf(23) + PulsesOf(21));
  EXPECT_TRUE(collection->ClockRunning()) << "running again after it";
  const std::vector<std::string> end = Take();
  EXPECT_EQ(Count(end, "10 C=1 @-1"), 1);
  EXPECT_EQ(Count(end, "16 DownloadFinished=1 @5"), 1);

  size_t mark = line.Requests().size();
  qvtest::ClickButton(*panel->NewFileButton());
  RunUntil(line, [&] { return Count(Sent(line, kShown, mark), "MN") > 0; }, 100);
  EXPECT_EQ(Count(Sent(line, kShown, mark), "MN"), 1);

  mark = line.Requests().size();
  prompts.answers = {cDataPrompts::a_Yes, cDataPrompts::a_No};
  qvtest::ClickButton(*panel->ClearButton());
  RunUntil(line, [&] { return Count(Sent(line, kShown, mark), "MD") > 0; }, 100);
  RunUntil(line, [] { return false; }, 20);
  EXPECT_EQ(Count(Sent(line, kShown, mark), "MD"), 1) << "the shown instrument";
  EXPECT_EQ(Count(Sent(line, kOther, mark), "MD"), 0) << "not the current one";
  Take();
}

}  // namespace filememory_sim_guitest
