#include "comm/ports/serialnodes.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace serialnodes_test {

namespace fs = std::filesystem;

// A fake /dev and /sys/class/tty: plain files stand for the device nodes.
class SerialNodes : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(qvtest::TestHome()) / "serialnodes";
    fs::remove_all(root);
    fs::create_directories(root / "dev");
    fs::create_directories(root / "sys");
  }
  void Node(const std::string& name) { std::ofstream(root / "dev" / name).put('\n'); }
  void UartType(const std::string& name, int type) {
    fs::create_directories(root / "sys" / name);
    std::ofstream(root / "sys" / name / "type") << type << "\n";
  }
  std::string Dev(const std::string& name) const { return (root / "dev" / name).string(); }
  std::vector<std::string> Find() const {
    return FindSerialDeviceNodes((root / "dev").string(), (root / "sys").string());
  }

  fs::path root;
};

TEST_F(SerialNodes, OrderedByFamilyThenNumber) {
  for (const char* name : {"ttyACM0", "ttyUSB10", "ttyS1", "ttyUSB2", "ttyS10", "ttyS2", "tty0", "ttyUSB",
                           "ttySx", "ttyprintk", "ttyUSB0"})
    Node(name);
  for (const char* name : {"ttyS1", "ttyS2", "ttyS10"}) UartType(name, 4);
  EXPECT_EQ(Find(), (std::vector<std::string>{Dev("ttyS1"), Dev("ttyS2"), Dev("ttyS10"), Dev("ttyUSB0"),
                                              Dev("ttyUSB2"), Dev("ttyUSB10"), Dev("ttyACM0")}));
}

TEST_F(SerialNodes, SerialNodesWithoutAUartStayOut) {
  for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyUSB0"}) Node(name);
  UartType("ttyS0", 4);
  UartType("ttyS1", 0);
  // ttyS2 has no type file, and a plain file answers no TIOCGSERIAL: no UART either
  EXPECT_EQ(Find(), (std::vector<std::string>{Dev("ttyS0"), Dev("ttyUSB0")}));
}

TEST_F(SerialNodes, GivenListNamesTheIndexes) {
  SetSerialDeviceNodes({"/dev/pts/7", "/dev/pts/9"});
  EXPECT_EQ(SerialDeviceNode(0), "/dev/pts/7");
  EXPECT_EQ(SerialDeviceNode(1), "/dev/pts/9");
  EXPECT_EQ(SerialDeviceNode(2), "");
  EXPECT_EQ(SerialDeviceNode(-1), "");
}

}  // namespace serialnodes_test
