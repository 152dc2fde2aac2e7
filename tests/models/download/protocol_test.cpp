// The file store's protocol on a live stored-file model: the memory poll, file-list pages, the file-list change
// bit of "O", a new file, the download's start with its progress window, the order of a selection, an abort
// after the pending "MR", and a device lost with an "MR" pending.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/varcommand.h"
#include "tests/models/download/downloadfixture.h"
#include "tests/models/bus2/vell2fixture.h"

namespace qvtest {
namespace protocol_test {

// A memory of 100 datasets.
const std::string kMemoryInfo = "MI00000064010000";

// Writes 4 hex digits for the number and 8 for each of the other four fields, 36 characters, which
// fit the buffer with the closing zero. The two fixed words differ by one and are the same in
// every entry.
std::string Entry(int number, int first, int last) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x%08x%08x%08x%08x", number, first, 0x12345678, last, 0x12345679);
  return text;
}

// Files 1 (datasets 10-19), 2 (90-4, around the memory end) and 3 (40-40); ActFileNr 7, FileCount 3.
std::string FileList() { return "ML03" "0007" "0003" + Entry(1, 10, 19) + Entry(2, 90, 4) + Entry(3, 40, 40); }

// The whole line must match, channel number and address included, so "17 FileCount=3 @2" is not
// found when another device posts it.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A stored pulse dataset (header and body) of the minimal length.
std::string Pulse() {
  // Comes to 66 characters: 48 from the fields and 18 zeros.
  const std::string body = "42" "ffffffff" "00000001" "20" "00" "00" "0100" "0200" "7fff" "0010" "00fa" "55" "0a" +
                           std::string(18, '0');
  char head[8];
  // The length counts the whole dataset in characters, including the 6 of this header: 66 + 6 =
  // 72, written as "0048".
  std::snprintf(head, sizeof head, "%04zx46", body.size() + 6);
  return head + body;
}

// "MR" with the datasets given.
std::string Data(const std::vector<std::string>& datasets) {
  // The count takes two hex digits, so one dataset gives "MR0001" before its text.
  char head[8];
  std::snprintf(head, sizeof head, "MR00%02zx", datasets.size());
  std::string text = head;
  for (const std::string& d : datasets) text += d;
  return text;
}

// Drives the device without an instrument: a test posts commands, reads the jobs in the port and
// plays each reply by hand through Answer().
class StoreProtocol : public DownloadFixture {
 protected:
  // Brings a new device to the state in which it can download: memory size first, then the first
  // page, then the traffic cleared so that a test sees only its own requests.
  cDownloadVell2Tov& Listed() {
    device = Build(29);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a reference.
    EXPECT_NE(device, nullptr);
    Answer(*device, kMemoryInfo);
    Answer(*device, FileList());
    Clear();
    return *device;
  }
  // The numbers are positions in FileList() counted from 0, not file numbers: index 2 is file 3.
  void Download(const std::vector<int>& indices) {
    Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", indices, kStoreAddress));
  }
  cDownloadVell2Tov* device = nullptr;
};

TEST_F(StoreProtocol, MemoryInfoThenFirstPageThenTheList) {
  // Keeps the start-up requests, which the check for "MI" needs.
  device = Build(29, false, kStoreAddress, false);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(Has(Sent(), "MI")) << "the settings list asks for the memory";
  EXPECT_TRUE(Has(Lines({ch_OtherVars}), "16 ChartResolution=500 @-1"));
  EXPECT_EQ(device->ChartResolution(), 500);
  Clear();
  // This payload has exactly 12 characters and is dropped; the one in kMemoryInfo has 14 and is
  // taken.
  Answer(*device, "MI000000640100");
  EXPECT_FALSE(device->IsMemoryInfoValid()) << "a payload of 12 characters or fewer is ignored";
  Answer(*device, kMemoryInfo);
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].text, "ML00");
  Clear();
  Answer(*device, FileList());
  EXPECT_EQ(device->FileList().size(), 3u);
  // The memory holds datasets 0 to 99, so 90 to 99 gives 10 and 0 to 4 gives 5 more.
  EXPECT_EQ(device->FileList()[1].datasetCount, 15) << "a file around the memory end";
  const std::vector<std::string> lines = Lines({ch_MemDev, ch_StringArray});
  EXPECT_TRUE(Has(lines, "17 FileCount=3 @2"));
  EXPECT_TRUE(Has(lines, "17 ActFileNr=7 @2"));
}

TEST_F(StoreProtocol, PagesChangesAndNewFile) {
  struct Row {
    const char* name;
    std::function<void(StoreProtocol&, cDownloadVell2Tov&)> act;
    std::vector<std::string> sent;
  };
  // In the row beyond the end, the reply names page 0 and has no entries, which makes the device
  // go back to "ML00". In the status rows, "80" sets only the top bit and "7f" every bit but that
  // one, so no other bit may start a read. The page read again is the one asked for last, here
  // page 1, and not the first.
  const Row rows[] = {
      {"a page asked for",
       [](StoreProtocol& t, cDownloadVell2Tov&) {
         t.Post(std::make_unique<cVarCommand>(ch_MemDev, "GetPageDetails", 2, kStoreAddress));
       },
       {"ML02"}},
      {"another device's page is not ours",
       [](StoreProtocol& t, cDownloadVell2Tov&) {
         t.Post(std::make_unique<cVarCommand>(ch_MemDev, "GetPageDetails", 2, 5));
       },
       {}},
      {"a page beyond the end asks for page 0",
       [](StoreProtocol& t, cDownloadVell2Tov& d) {
         t.Post(std::make_unique<cVarCommand>(ch_MemDev, "GetPageDetails", 4, kStoreAddress));
         t.Answer(d, "ML0000070003");
       },
       {"ML04", "ML00"}},
      {"the change bit of the status reply reads the page again",
       [](StoreProtocol& t, cDownloadVell2Tov& d) {
         t.Post(std::make_unique<cVarCommand>(ch_MemDev, "GetPageDetails", 1, kStoreAddress));
         t.Answer(d, Body("O", 60, {{21, "80"}}), busIdDecoded);
       },
       {"ML01", "ML01"}},
      {"a status reply without the bit reads nothing",
       [](StoreProtocol& t, cDownloadVell2Tov& d) { t.Answer(d, Body("O", 60, {{21, "7f"}}), busIdDecoded); },
       {}},
      {"a new file", [](StoreProtocol& t, cDownloadVell2Tov&) {
         t.Post(std::make_unique<cVarCommand>(ch_MemDev, "CreateNewFile", 1, kStoreAddress));
       },
       {"MN"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cDownloadVell2Tov& d = Listed();
    row.act(*this, d);
    std::vector<std::string> sent;
    // Counts the memory commands only; other requests in the queue do not matter here.
    for (const std::string& text : Sent())
      if (text.starts_with("M")) sent.push_back(text);
    EXPECT_EQ(sent, row.sent);
    // Destroys the old devices before the new collection is made; a plain assignment would build
    // the new one while the old still lives.
    collection.reset();
    collection = std::make_unique<TestCollection>();
  }
}

TEST_F(StoreProtocol, DownloadStartsLastIndexFirstWithTheSummedSize) {
  cDownloadVell2Tov& d = Listed();
  Download({0, 2});
  ASSERT_EQ(d.DownloadQueue().size(), 2u);
  EXPECT_EQ(d.DownloadQueue()[0].fileNumber, 3) << "a, b, c is downloaded as c, b, a";
  // The window's range is the number of datasets: 10 of file 1 and 1 of file 3.
  EXPECT_TRUE(Has(Lines({ch_Progress}), "22 ProgressWindowOpen=11;Abort;Downloading data"));
  // Hex 28 is dataset 40, where file 3 starts. Only one read is out, as the next waits for its
  // reply.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"MR00000028"}));
}

TEST_F(StoreProtocol, DownloadAllQueuesEveryFile) {
  cDownloadVell2Tov& d = Listed();
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownloadAll", 1, kStoreAddress));
  EXPECT_EQ(d.DownloadQueue().size(), 3u);
  // The three files have 10, 15 and 1 datasets.
  EXPECT_TRUE(Has(Lines({ch_Progress}), "22 ProgressWindowOpen=26;Abort;Downloading data"));
}

// Both refusals must still post DownloadFinished=0, so that whoever asked is not left waiting.
// Only the second, with a list present, reports an error.
TEST_F(StoreProtocol, NothingBeforeTheMemoryInfoAndAnEmptySelectionIsAnError) {
  device = Build(29);
  Download({0});
  EXPECT_TRUE(Sent().empty()) << "no list yet";
  EXPECT_TRUE(Has(Lines({ch_OtherVars}), "16 DownloadFinished=0 @2")) << "the asker's download ends at once";
  Answer(*device, kMemoryInfo);
  Answer(*device, FileList());
  // Removes the first DownloadFinished=0, which would otherwise satisfy the last check of this
  // test.
  Clear();
  // The list has three files, so index 7 selects none.
  Download({7});
  EXPECT_TRUE(Sent().empty());
  std::vector<std::string> lines = Lines({});
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("No data to download") != std::string::npos; }));
  EXPECT_FALSE(Has(lines, "22 ProgressWindowOpen=0;Abort;Downloading data"));
  EXPECT_TRUE(Has(Lines({ch_OtherVars}), "16 DownloadFinished=0 @2"));
}

TEST_F(StoreProtocol, ClearDeviceMemoryForThisDeviceSendsMD) {
  struct Row {
    const char* name;
    int value;
    int device;
    bool sends;
  };
  // Only the value 1 together with the device's own address may erase; each other row breaks one
  // of the two conditions.
  const Row rows[] = {
      {"for this device", 1, kStoreAddress, true},
      {"for another device", 1, kStoreAddress + 1, false},
      {"a value other than 1", 0, kStoreAddress, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Listed();
    Post(std::make_unique<cVarCommand>(ch_MemDev, "ClearDeviceMemory", row.value, row.device));
    EXPECT_EQ(Has(Sent(), "MD"), row.sends);
    collection.reset();
    collection = std::make_unique<TestCollection>();
  }
}

// The abort only marks the download. It ends when the reply to the read already sent has come and
// its datasets are delivered, and then posts the same finish and close as a complete download.
TEST_F(StoreProtocol, AbortActsAfterThePendingReply) {
  cDownloadVell2Tov& d = Listed();
  Download({2});  // file 3: one dataset at 40
  Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
  EXPECT_TRUE(d.IsDownloading()) << "the pending reply still comes";
  Answer(d, Data({Pulse()}));
  EXPECT_FALSE(d.IsDownloading());
  EXPECT_EQ(data.records.size(), 1u) << "its datasets are delivered";
  EXPECT_TRUE(Has(Lines({ch_OtherVars}), "16 DownloadFinished=1 @2"));
  EXPECT_TRUE(Has(Lines({ch_Progress}), "22 ProgressWindowClose"));
}

// An abort may belong to another progress window, so an idle device must not post a finish for a
// download it never had.
TEST_F(StoreProtocol, AbortWithoutDownloadChangesNothing) {
  cDownloadVell2Tov& d = Listed();
  Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
  EXPECT_FALSE(d.IsDownloading());
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(Has(Lines({ch_OtherVars}), "16 DownloadFinished=1 @2"));
}

TEST_F(StoreProtocol, DeviceFallingSilentWithReadPendingEndsTheDownload) {
  cDownloadVell2Tov& d = Listed();
  Download({0});
  ASSERT_TRUE(d.IsTransferInProgress());
  Fail(d);
  // The failure may already have made the device virtual; it is done by hand only when it has not,
  // so that the end of the download is checked either way.
  if (!d.IsVirtual()) recorder->Run([&] { d.Virtualize(); });
  EXPECT_FALSE(d.IsDownloading());
  // A list read before the loss may no longer fit the instrument, so the memory must be read anew
  // before another download.
  EXPECT_FALSE(d.IsMemoryInfoValid()) << "the list is forgotten";
  const std::vector<std::string> lines = Lines({});
  EXPECT_TRUE(Has(lines, "1 VirtualizeChannel #2"));
  EXPECT_TRUE(Has(lines, "22 ProgressWindowClose"));
  EXPECT_TRUE(Has(lines, "16 DownloadFinished=1 @2"));
}

}  // namespace protocol_test
}  // namespace qvtest
