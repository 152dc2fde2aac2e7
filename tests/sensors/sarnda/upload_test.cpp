// The upload of a compiled logger program: lists in the compiler's form from a test script go out one
// command at a time, a progress step per acknowledgement, the autostart choice set to the program after the
// last; refused sources and foreign tokens send nothing; a failed command ends the upload with its window.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/loggerupload.h"
#include "logger/sarnbatchparser.h"
#include "support/testsupport.h"
#include "tests/sensors/sarnda/sarndafixture.h"

namespace qvtest {
namespace upload_test {

// Plays the logger's side of a program upload. A script makes the command list, UploadText joins
// it into the text that is posted, and each Acknowledge then releases the next command, so a test
// walks through the list one job at a time. Two instructions share a command, each text takes one,
// and a closing command ends the list: 5 instructions and 3 texts make 3 + 3 + 1 = 7 commands.
// Tests that look at the autostart write first call SetScos, since that write depends on what the
// logger last reported.
std::vector<std::string> UploadList(int instructions, int texts, int seed) {
  const ProcessResult made = RunPython("tests/sensors/sarnda/upload_lists.py",
                                       {std::to_string(instructions), std::to_string(texts), std::to_string(seed)});
  EXPECT_EQ(made.status, 0);
  std::vector<std::string> lines;
  std::istringstream in(made.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text the batch engine posts: a line feed after the prefix and after each command.
std::string UploadText(const std::vector<std::string>& commands) {
  std::string text = "SarnDABatchUpload:\n";
  for (const std::string& c : commands) text += c + "\n";
  return text;
}

class SarnUpload : public SarnFixture {
 protected:
  // Posts the upload from a source; whether it was marked handled.
  bool Upload(const std::string& text, eCommandLineSource source = eCommandLineSource::Batch) {
    // Without the watch, Post could not tell whether the logger took the command.
    recorder->WatchHandled();
    return recorder->Post(std::make_unique<cSourcedCommand>(ch_Unknown, text, source));
  }
  void SetScos(const char* digits) {
    // A whole settings reply with the autostart choice in its third digit pair; the 003c behind it
    // is a CW of 60. Port and recorder are cleared afterwards so that effects of this reply don't
    // mix with those of the upload.
    Answer(std::string("SR0000") + digits + "00000000003c00");
    port.Clear();
    recorder->Clear();
  }
};

TEST_F(SarnUpload, OneCommandAtATimeThenBatchAutostart) {
  struct Row {
    const char* what;
    int instructions;
    int texts;
    const char* scos;  // as the logger last reported it
    bool sendsScos;
  };
  const Row rows[] = {
      {"one command (only the closing one)", 0, 0, "01", true},
      {"three commands", 3, 0, "01", true},
      {"instructions and texts, batch autostart already", 5, 3, "00", false},
      {"a longer program", 40, 12, "01", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Make();
    SetScos(row.scos);
    const std::vector<std::string> list = UploadList(row.instructions, row.texts, row.instructions);
    EXPECT_TRUE(Upload(UploadText(list)));
    EXPECT_EQ(recorder->Lines({ch_Progress}),
              std::vector<std::string>{"22 ProgressWindowOpen=" + std::to_string(list.size()) + ";-;Uploading batch"});
    for (size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(i);
      // The assertion stops at the first wrong job, as each later step builds on this one. The id
      // 100 marks an upload command, whose answer moves the list on.
      ASSERT_EQ(Jobs(), std::vector<std::string>{list[i] + " id=100"}) << "one command on its way";
      port.Clear();
      recorder->Clear();
      Acknowledge();
      // The last acknowledgement closes the window instead of stepping it, so a list of 7 gives 6
      // progress steps and one close.
      const bool last = i + 1 == list.size();
      if (!last) {
        EXPECT_EQ(recorder->Lines({ch_Progress}), std::vector<std::string>{"22 ProgressWindowProgress=1"});
      }
    }
    EXPECT_EQ(recorder->Lines({ch_Progress}), std::vector<std::string>{"22 ProgressWindowClose"});
    // The port was cleared before the last acknowledgement, so only its own effect is left:
    // "SW0200" if the logger last reported 01, nothing if it already had 00. The status value
    // reads 0 either way.
    EXPECT_EQ(Jobs(), row.sendsScos ? std::vector<std::string>{"SW0200 id=-1"} : std::vector<std::string>{});
    EXPECT_EQ(logger->StatusValue("SCOS"), 0);
    EXPECT_FALSE(logger->Uploading());
  }
}

TEST_F(SarnUpload, OnlyTheCompilersCommandsFromTheBatchEngineOrTheUser) {
  // The first four digits are the instruction count, and 32 digits follow for each instruction.
  // The row with a count of three has its matching 96 digits, so it is the count itself that is
  // refused.
  const std::string ok = "IW00010000" + std::string(32, 'a');
  struct Row {
    const char* what;
    std::string text;
    eCommandLineSource source;
    bool sent;
    bool warned;
  };
  const Row rows[] = {
      {"from the user, separators of every kind", "SarnDABatchUpload: \t" + ok + "\r\n\n SW0401", eCommandLineSource::User,
       true, false},
      {"from an outside client", UploadText({ok, "SW0401"}), eCommandLineSource::Http, false, true},
      {"from the IPC service", UploadText({"SW0401"}), eCommandLineSource::Ipc, false, true},
      {"a raw bus command", UploadText({ok, "KL01"}), eCommandLineSource::Batch, false, true},
      {"a count of three", UploadText({"IW00030000" + std::string(96, 'a')}), eCommandLineSource::Batch, false, true},
      {"an instruction cut short", UploadText({"IW00010000" + std::string(31, 'a')}), eCommandLineSource::Batch, false,
       true},
      {"upper-case digits", UploadText({"IW00010000" + std::string(32, 'A')}), eCommandLineSource::Batch, false, true},
      {"a text of an odd digit count", UploadText({"IC000161626"}), eCommandLineSource::Batch, false, true},
      {"nothing to upload", "SarnDABatchUpload:\n", eCommandLineSource::Batch, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Make();
    EXPECT_TRUE(Upload(row.text, row.source)) << "taken in every case";
    // One bad token refuses the whole list: the "KL01" row starts with a good command, yet not
    // even that one goes out.
    EXPECT_EQ(!port.Jobs().empty(), row.sent);
    EXPECT_EQ(!recorder->Lines({ch_Progress}).empty(), row.sent) << "a window only for an upload";
    // An empty list is taken without a warning, unlike a refused one.
    EXPECT_EQ(!recorder->Lines({ch_Info}).empty(), row.warned);
  }
  Make();
  recorder->WatchHandled();
  // A plain cCommand carries no source at all. It still counts as handled.
  EXPECT_TRUE(recorder->Post(std::make_unique<cCommand>(ch_Unknown, UploadText({"SW0401"}))));
  EXPECT_TRUE(port.Jobs().empty()) << "a text of unknown origin is refused";
}

TEST_F(SarnUpload, TheCompilersOwnUploadGoesOutWhole) {
  // Ties the compiler to the upload's own check of its commands: an empty text and a character
  // above 127 must both pass it.
  cSarnBatchParser parser(wxString::FromUTF8("print \"\"\nprint \"Hi \xe2\x82\xac\"\nstop\n"));
  testing::internal::CaptureStdout();
  ASSERT_EQ(parser.Compile(), 0);
  testing::internal::GetCapturedStdout();
  std::vector<wxString> upload;
  ASSERT_TRUE(parser.BuildUploadCommands(upload));
  std::vector<std::string> commands;
  for (const wxString& c : upload) commands.push_back(c.ToStdString());
  Make();
  ASSERT_TRUE(Upload(UploadText(commands)));
  std::vector<std::string> sent;
  // One pass per command, and whatever is queued goes into the list, so two jobs at once or a
  // missing one would spoil the comparison. What the last acknowledgement queues is not collected,
  // which keeps an autostart write out of it.
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::vector<std::string> queued = JobTexts();
    sent.insert(sent.end(), queued.begin(), queued.end());
    port.Clear();
    Acknowledge();
  }
  EXPECT_EQ(sent, commands);
  EXPECT_TRUE(recorder->Lines({ch_Info}).empty());
}

TEST_F(SarnUpload, AHandledCommandIsLeftAlone) {
  Make();
  auto command = std::make_unique<cSourcedCommand>(ch_Unknown, UploadText({"SW0401"}), eCommandLineSource::Batch);
  // Source and content would both be accepted, so this flag is the only reason for the silence.
  command->handled = true;
  Post(std::move(command));
  EXPECT_TRUE(port.Jobs().empty());
  EXPECT_TRUE(recorder->Lines().empty());
}

TEST_F(SarnUpload, AFailedCommandClosesTheWindowAndSaysHowFarItGot) {
  Make();
  SetScos("01");
  // 3 commands for the 6 instructions, 2 for the texts and the closing one make the 6 in the
  // warning. Two are acknowledged and the third times out, hence "2 of 6".
  const std::vector<std::string> list = UploadList(6, 2, 7);
  Upload(UploadText(list));
  Acknowledge();
  Acknowledge();
  port.Clear();
  recorder->Clear();
  Acknowledge(comStatusTimedOut);
  EXPECT_EQ(recorder->Lines({ch_Progress}), std::vector<std::string>{"22 ProgressWindowClose"});
  EXPECT_EQ(recorder->Lines({ch_Info}),
            std::vector<std::string>{"24 AddWarning Logger program upload failed: 2 of 6 commands sent L2"});
  // The time-out also costs the logger its place on the bus: it turns virtual, as after a failed
  // poll.
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), std::vector<std::string>{"1 VirtualizeChannel #0"});
  EXPECT_TRUE(port.Jobs().empty()) << "the rest is dropped";
  EXPECT_FALSE(logger->Uploading());
}

TEST_F(SarnUpload, ANewUploadWaitsForTheCommandOnItsWay) {
  Make();
  const std::vector<std::string> first = UploadList(4, 0, 1);
  const std::vector<std::string> second = UploadList(2, 1, 2);
  Upload(UploadText(first));
  // This releases the second command of the first list, which is the one still unanswered when the
  // new upload arrives.
  Acknowledge();
  port.Clear();
  recorder->Clear();
  Upload(UploadText(second));
  EXPECT_TRUE(port.Jobs().empty()) << "the first upload's command is still on its way";
  EXPECT_EQ(recorder->Lines({ch_Progress}),
            (std::vector<std::string>{"22 ProgressWindowClose",
                                      "22 ProgressWindowOpen=" + std::to_string(second.size()) + ";-;Uploading batch"}));
  // This answer belongs to the old list's command. It must release the first command of the new
  // list and not be taken as the answer to it, or that command would be skipped.
  Acknowledge();
  for (size_t i = 0; i < second.size(); ++i) {
    ASSERT_EQ(JobTexts(), std::vector<std::string>{second[i]});
    port.Clear();
    Acknowledge();
  }
  EXPECT_FALSE(logger->Uploading());
}

}  // namespace upload_test
}  // namespace qvtest
