// The device collection as the data-file writers read it: every device in collection order, virtual channels
// included, each with the device line of the data file.
#include <gtest/gtest.h>

#include "data/data.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace devicedatalines_test {

// The fields after the date and time of writing, which the line takes from the clock.
wxString WithoutDateAndTime(const wxString& line) { return line.AfterFirst(';').AfterFirst(';'); }

class DeviceDataLines : public DeviceFixture {};

TEST_F(DeviceDataLines, TheWritersSeeEveryDeviceWithItsLine) {
  TestDevice* first = Create(7, 3, false, 4, 0x90, "left; tank");
  TestDevice* second = Create(2, 12, true, -1, 0x21, "");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  second->serialNumber = "S;1";

  const cDeviceCollection& asCore = *collection;
  ASSERT_EQ(asCore.DeviceCount(), 2);
  EXPECT_EQ(asCore.DeviceAt(0), first);
  EXPECT_EQ(asCore.DeviceAt(1), second);
  EXPECT_EQ(asCore.DeviceAt(2), nullptr);
  EXPECT_EQ(asCore.DeviceAt(-1), nullptr);

  EXPECT_EQ(WithoutDateAndTime(first->FormatDeviceRecord()), WithoutDateAndTime(FormatDeviceRecord(*first, 0)));
  EXPECT_EQ(WithoutDateAndTime(second->FormatDeviceRecord()).utf8_string(), "D;2;8621;Device: Test12;\"\";\"S;1\"");

  cData data;
  data.SetDevices(collection.get());
  const wxArrayString lines = data.BuildFileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(WithoutDateAndTime(lines[1]), WithoutDateAndTime(first->FormatDeviceRecord()));
  EXPECT_EQ(WithoutDateAndTime(lines[2]), WithoutDateAndTime(second->FormatDeviceRecord()));
}

}  // namespace devicedatalines_test
}  // namespace qvtest
