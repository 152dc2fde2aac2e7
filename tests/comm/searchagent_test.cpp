// Which probe each kind of port gets and which rates the agent sets on it, on fake transports: serial,
// network and USB adapters by description, with the start-up options.
#include <gtest/gtest.h>

#include <memory>

#include "comm/busframe.h"
#include "comm/comproc.h"
#include "comm/startupoptions.h"
#include "comm/tovsearch.h"
#include "tests/comm/fakeports.h"
#include "tests/comm/searchfakes.h"

namespace searchagent_test {

// A fake line that presents itself as an FTDI adapter with a description, recording every rate set on it.
class FakeUsbTransport : public qvtest::FakeTransport {
 public:
  FakeUsbTransport(int index, qvtest::FakeLine& line, std::string description, std::vector<int>& rates)
      : FakeTransport(index, line), description(std::move(description)), rates(rates) {}
  bool IsUsb() const override { return true; }
  std::string Description() const override { return description; }
  void SetBaudRate(std::uint32_t baud) override {
    FakeTransport::SetBaudRate(baud);
    rates.push_back(int(baud));
  }

 private:
  std::string description;
  std::vector<int>& rates;
};

// A serial or network line; a serial line with a description stands for an adapter on the kernel's driver.
class RecordingTransport : public qvtest::FakeTransport {
 public:
  RecordingTransport(int index, qvtest::FakeLine& line, std::string description, std::vector<int>& rates)
      : FakeTransport(index, line), description(std::move(description)), rates(rates) {}
  std::string Description() const override { return description; }
  void SetBaudRate(std::uint32_t baud) override {
    FakeTransport::SetBaudRate(baud);
    rates.push_back(int(baud));
  }

 private:
  std::string description;
  std::vector<int>& rates;
};

struct ProbeRow {
  const char* name;
  int port;
  const char* description;  // for a USB port, or a serial port on the kernel's USB driver
  bool quick;
  std::vector<int> rates;  // set by the agent, in order
  std::vector<std::string> texts;
  std::string firstWrite;  // the first bytes the agent sends; empty: nothing at all
};

constexpr int kBusRate = 38400;  // a "/BAUD" other than the default, to tell the bus rate from the rest

std::vector<ProbeRow> Rows() {
  const std::string broadcast = BusFrame(255, "V");
  const std::string classic(1, '\r');  // the first character of the slowly sent version probe
  return {
      {"serial: the classic scan at 9600", 0, "", false, {9600}, {"Scanning for classic devices on COM1"}, ""},
      {"serial in quick search: broadcast poll, rate kept", 0, "", true, {}, {}, broadcast},
      {"network: the bus scan at the bus rate", 300, "", false, {kBusRate}, {"Scanning for bus devices on NET"}, "\r"},
      {"network in quick search: broadcast poll", 300, "", true, {}, {}, broadcast},
      {"Light-Meter",
       200,
       "Light-Meter",
       false,
       {115200},
       {"Light Meter found, loading device information"},
       broadcast},
      {"Vell-TOV/II shows as VELL-TOV-II at 230400",
       200,
       "Vell-TOV/II",
       false,
       {230400},
       {"VELL-TOV-II found, loading device information"},
       broadcast},
      {"Quenn-TOV keeps the rate",
       200,
       "Quenn-TOV",
       false,
       {},
       {"Quenn-TOV found, loading device information"},
       broadcast},
      {"Sarn-Interface: bus scan at the bus rate",
       200,
       "Sarn-Interface",
       false,
       {kBusRate},
       {"USB Sarn-Interface found", "Scanning for bus devices on USB"},
       "\r"},
      {"VELL-DA: 230400, then the bus scan sets the bus rate",
       200,
       "VELL-DA",
       false,
       {230400, kBusRate},
       {"VELL-DA found", "Scanning for bus devices on USB"},
       "\r"},
      {"TOV-Interface: classic scan at 9600",
       200,
       "TOV-Interface",
       false,
       {9600},
       {"USB TOV Interface found", "Scanning for classic devices on USB"},
       ""},
      {"USB in quick search still goes by its description",
       200,
       "Sarn-Interface",
       true,
       {kBusRate},
       {"USB Sarn-Interface found", "Scanning for bus devices on USB"},
       "\r"},
      {"unknown description: excluded, nothing sent", 200, "Tov-Unknown", false, {}, {"FAILED"}, ""},
      {"Vell-TOV/II on the kernel's driver: the same row as on the library",
       3,
       "Vell-TOV/II",
       false,
       {230400},
       {"VELL-TOV-II found, loading device information"},
       broadcast},
      {"Light-Meter on the kernel's driver in quick search: its row still",
       3,
       "Light-Meter",
       true,
       {115200},
       {"Light Meter found, loading device information"},
       broadcast},
      {"a kernel-driven adapter the table lacks is a serial port: the classic scan",
       3,
       "FT232R USB UART",
       false,
       {9600},
       {"Scanning for classic devices on COM4"},
       ""},
  };
}

TEST(SearchAgentProbe, EachKindOfPortGetsItsProbeAndRates) {
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    StartupOptions::quickSearch = row.quick;
    StartupOptions::defaultBaudRate = kBusRate;
    qvtest::FakeLine line;
    std::vector<int> rates;
    cComPort::SetTransportFactory([&](int index) -> std::unique_ptr<cPhysicalComPort> {
      if (index != row.port) return nullptr;
      if (index >= cComPort::firstUsb && index < cComPort::firstNetwork)
        return std::make_unique<FakeUsbTransport>(index, line, row.description, rates);
      return std::make_unique<RecordingTransport>(index, line, row.description, rates);
    });
    testing::internal::CaptureStdout();
    {
      cComProc proc;
      rates.clear();  // opening sets a rate of its own
      qvtest::FakeSearchReceiver receiver;
      qvtest::FakeDeviceCollection devices;
      auto search = std::make_unique<cTovSearch>(&devices, &receiver, wxArrayInt(), false);
      for (int i = 0; i < 6; ++i) proc.OnFastTick();  // the first slowly sent character goes out on tick 6
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(rates, row.rates);
      EXPECT_EQ(receiver.texts, row.texts);
      if (row.firstWrite.empty() && row.rates.empty()) {
        EXPECT_TRUE(line.writes.empty());
      } else if (!row.firstWrite.empty()) {
        ASSERT_FALSE(line.writes.empty());
        EXPECT_EQ(line.writes[0], row.firstWrite);
      }
      // A serial port is an adapter to the search only when the table took it, which sets the row's rate.
      const bool byDescription = row.port >= cComPort::firstUsb || row.rates != std::vector<int>{9600};
      if (*row.description) {
        EXPECT_EQ(out.find("USB descriptor: " + std::string(row.description) + "\n") != std::string::npos,
                  byDescription);
      }
    }
    cComPort::SetTransportFactory({});
  }
  StartupOptions::quickSearch = false;
  StartupOptions::defaultBaudRate = 19200;
}

}  // namespace searchagent_test
