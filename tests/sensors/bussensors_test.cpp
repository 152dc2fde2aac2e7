// The attached sensor classes on a bus fluorometer with a fake port: the "AK" answer hands its sensor the data
// without checksum and CR, the polls of the flagged sensors go out in ascending id order before the status
// poll, and the kinds that the device attaches by itself come as this folder's classes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/sensormaker.h"
#include "sensors/calibrationsensors.h"
#include "sensors/oxysensor.h"
#include "sensors/porometer.h"
#include "sensors/sensormodels.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace bussensors_test {

class BusSensorTest : public BusTovFixture {
 protected:
  // The sensor maker is set for the whole process, so the destructor takes it away again and later
  // tests do not get these classes.
  BusSensorTest() { RegisterSensorModels(); }
  ~BusSensorTest() override { SetSensorMaker(nullptr); }

  // As the first bus family attaches them, registered when the settings list is built.
  cBusTov& WithFamilySensors() {
    cBusTov& device = Make();
    device.Sensors().Add(new cOxySensor("01", &device), "01");
    device.Sensors().Add(new cPHSensor("02", &device), "02");
    device.Sensors().Add(new cAuxSensor("03", &device), "03");
    device.BuildSettingsList();
    // Drops what the set-up itself sent and announced, so a test sees just its own traffic.
    port.Clear();
    recorder->Clear();
    return device;
  }
  // The polls of one expiry of the sensor countdown.
  std::vector<std::string> NextPolls(cBusTov& device) {
    port.Clear();
    // A countdown of 1 runs out at the next slow tick, so one tick is enough to bring the polls.
    device.SetPollCountdown(1);
    device.OnSlowTick();
    return Jobs();
  }
};

TEST_F(BusSensorTest, TheAnswerDataEndsBeforeTheChecksum) {
  struct Row {
    const char* name;
    std::string body;
    int phc1;
    int phc2;
  };
  // The data behind the id is split into 4-digit hex fields: 02bc is 700 and 0578 is 1400. A field
  // cut short gives NO_VALUE, and one that is absent keeps its earlier value.
  const Row rows[] = {
      {"both fields", "AK0202bc0578", 700, 1400},
      {"the second field missing", "AK0202bc", 700, 2},
      {"the first field cut short", "AK0202b", NO_VALUE, 2},
      {"the id alone", "AK02", 1, 2},
  };
  cBusTov& device = WithFamilySensors();
  for (const Row& row : rows) {
    // Sets the two variables to 1 and 2 before each row, so a field that the next answer leaves
    // alone can be told from one it sets.
    Answer("AK0200010002");
    ASSERT_EQ(device.VariableValue("PHC2"), 2);
    Answer(row.body);
    EXPECT_EQ(device.VariableValue("PHC1"), row.phc1) << row.name;
    EXPECT_EQ(device.VariableValue("PHC2"), row.phc2) << row.name;
  }
}

TEST_F(BusSensorTest, FlaggedSensorsArePolledInIdOrderUntilCleared) {
  cBusTov& device = WithFamilySensors();
  EXPECT_EQ(NextPolls(device), (std::vector<std::string>{"O id=1", "KC id=1"}));
  // Sensor 03 is flagged before 01, so the ascending polls below cannot come from the order of the
  // requests.
  PostStatus("AUXSCALIB", 1);
  PostStatus("OXYSCALIB", 1);
  EXPECT_EQ(NextPolls(device), (std::vector<std::string>{"AK01 id=1", "AK03 id=1", "O id=1", "KC id=1"}));
  EXPECT_EQ(NextPolls(device), (std::vector<std::string>{"AK01 id=1", "AK03 id=1", "O id=1", "KC id=1"}))
      << "again at every expiry";
  PostStatus("OXYSCALIB", 0);
  EXPECT_EQ(NextPolls(device), (std::vector<std::string>{"AK03 id=1", "O id=1", "KC id=1"}));
  EXPECT_EQ(device.StatusValue("OXYSCALIB"), NO_VALUE) << "the calibration variable is no status value";
}

TEST_F(BusSensorTest, ASensorWithoutIdIsNeverPolled) {
  cBusTov& device = Make();
  auto* hidden = new cOxySensor("01", &device);
  // The sensor was built with "01" but is added under an empty id, and the id given here is the
  // one that counts for polls and answers.
  device.Sensors().Add(hidden, "");
  PostStatus("OXYSCALIB", 1);
  // The request is noted all the same; it is the missing id that keeps the poll from going out.
  EXPECT_TRUE(hidden->RequestFlag());
  EXPECT_EQ(NextPolls(device), (std::vector<std::string>{"O id=1", "KC id=1"}));
  testing::internal::CaptureStdout();
  Answer("AK01" + std::string(36, '0'));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sensor ID not found\n");
}

TEST_F(BusSensorTest, KindsTheDeviceAttachesComeAsTheirClasses) {
  cBusTov& device = WithFamilySensors();
  device.AddSensor(2);
  device.AddSensor(11);
  device.AddSensor(11);
  // Three family sensors, the one of kind 2 and one porometer make five.
  EXPECT_EQ(device.Sensors().Count(), 5) << "a second porometer report attaches nothing";
  EXPECT_NE(dynamic_cast<cPorometer*>(device.Sensors().FindByKind(11)), nullptr);
  auto* pyro = dynamic_cast<cPyroPHSensor*>(device.Sensors().FindById("31"));
  ASSERT_NE(pyro, nullptr);
  // Its own id text is empty although it is found under "31": the search uses the id it was
  // attached with.
  EXPECT_TRUE(pyro->IdText().empty());
  EXPECT_GE(device.Definitions().IndexOf("PYPHCT"), 0) << "registered at once";
  std::vector<std::string> ids;
  for (const auto& [id, sensor] : device.Sensors().ListById()) ids.push_back(id);
  // Four ids for five sensors: the porometer is attached but has no entry in this list, so it is
  // not polled either.
  EXPECT_EQ(ids, (std::vector<std::string>{"01", "02", "03", "31"}));

  PostStatus("PYPHCALIB", 1);
  EXPECT_EQ(NextPolls(device), (std::vector<std::string>{"AK31 id=1", "O id=1", "KC id=1"}));
  // The first field, 00fa, is not the temperature; the second, 0960, is 2400 and is stored as 240,
  // a tenth of it.
  Answer("AK3100fa0960");
  EXPECT_EQ(device.VariableValue("PYPHCT"), 240);

  // The count is taken after the late sensor has registered its variables, so a rebuild that added
  // them a second time would raise it.
  const int definitions = device.Definitions().GetCount();
  device.BuildSettingsList();
  EXPECT_EQ(device.Definitions().GetCount(), definitions) << "rebuilding leaves one definition per name";
  EXPECT_TRUE(pyro->RequestFlag()) << "the request survives the rebuild";
}

}  // namespace bussensors_test
}  // namespace qvtest
