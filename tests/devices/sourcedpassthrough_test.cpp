// The raw bus pass-through typed as a command line: the parser hands the line's source to the plain command,
// and the bus fluorometer queues the job only for the user and the batch engine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commandprocessor.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace sourcedpassthrough_test {

class SourcedPassThroughTest : public BusTovFixture {
 protected:
  // The line as a caller of that source hands it to the parser, inside a dispatch as a window would.
  void Type(const wxString& line, eCommandLineSource source) {
    recorder->Run([&] { console.ParseCommandLine(line, source); });
  }
  std::vector<std::string> Warnings() const { return recorder->Lines({ch_Info}); }

  cCommandProcessor console;
};

const char* const kTexts[] = {"BatchSendBusComJob(#2)(7)=V", "BatchSendSecondaryBusComJob(#2)(#5)(7)=V"};

struct SourceRow {
  eCommandLineSource source;
  bool queued;
};
// clang-format off
const SourceRow kSources[] = {{eCommandLineSource::User, true},  {eCommandLineSource::Batch, true},
                              {eCommandLineSource::Ipc, false},  {eCommandLineSource::Http, false},
                              // clang-format on
                              {eCommandLineSource::Remote, false}};

std::string From(const char* text, eCommandLineSource source) {
  return std::string(text) + " from " + CommandLineSourceName(source).utf8_string();
}

// The name table does not list the pass-through names, so no command line reaches the raw bus.
TEST_F(SourcedPassThroughTest, TheNameTableKeepsThemFromEveryCommandLine) {
  for (const char* text : kTexts) {
    for (const SourceRow& row : kSources) {
      Make();
      Type(text, row.source);
      std::string from = From(text, row.source);
      EXPECT_TRUE(Jobs().empty()) << from;
      ASSERT_EQ(Warnings().size(), 1u) << from;
      EXPECT_NE(Warnings()[0].find("is not a valid command"), std::string::npos) << from << ": " << Warnings()[0];
    }
  }
}

// Once the table lists them, the source the caller named decides at the device.
TEST_F(SourcedPassThroughTest, OnlyTheUsersAndTheBatchEnginesLinesReachTheBus) {
  table->Register("BatchSendBusComJob", ch_Unknown, true);
  table->Register("BatchSendSecondaryBusComJob", ch_Unknown, true);
  for (const char* text : kTexts) {
    for (const SourceRow& row : kSources) {
      cBusTov& device = Make();
      Type(text, row.source);
      std::string from = From(text, row.source);
      std::vector<std::string> queued;
      if (row.queued) queued = {"V id=100"};
      EXPECT_EQ(Jobs(), queued) << from;
      EXPECT_EQ(device.BatchRequestIds().size(), row.queued ? 1u : 0u) << from;
      EXPECT_TRUE(Warnings().empty()) << from;
    }
  }
}

}  // namespace sourcedpassthrough_test
}  // namespace qvtest
