// The port manager over a pty: the result codes and answers of every exchange against the simulator, its
// frames against python3-crcmod, and its description rules.
#include <gtest/gtest.h>

#include "tests/updater/engine/fwtestbed.h"

namespace portmanager_test {

using namespace fwupdate;

// Descriptions must match exactly, including case and trailing blanks: "VELL-TOV-II" and
// "Vell-TOV/II" are known, "vell-tov-ii" is not. Kind 1 is given to the two interface names, 0 to
// the other known names and 2 to the rest. An empty description is of kind 2 as well but still
// gets 19200 baud, whereas an unknown text gets 0.
TEST(UpdaterDescriptions, KindAndBaudRateOfEachDescription) {
  struct Row {
    const char* description;
    int kind;
    int baud;
  } rows[] = {
      // clang-format off
      {"Sarn-Interface",    1, 19200},  {"Tov Bus Interface", 1, 19200},  {"Quenn-TOV",       0, 19200},
      {"Bramel-TOV",        0, 19200},  {"Bramel-TOV/II",     0, 19200},  {"Light-Meter",     0, 115200},
      {"Vell-TOV/II",       0, 230400}, {"Bramel-TOV/III",    0, 230400}, {"Karsel-TOV/II",   0, 19200},
      {"KARSEL-TOV-II",     0, 19200},  {"VELL-TOV-II",       0, 230400}, {"BRAMEL-TOV-III",  0, 230400},
      {"FENRO-TOV-II",      0, 230400}, {"",                  2, 19200},  {"vell-tov-ii",     2, 0},
      {"FT232R USB UART",   2, 0},      {"Tov Bus Interface ", 2, 0},
      // clang-format on
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.description);
    EXPECT_EQ(InterfaceKindFromDescription(row.description), row.kind);
    EXPECT_EQ(BaudRateFromDescription(row.description), row.baud);
    EXPECT_EQ(IsKnownInterface(row.description), row.kind != 2);
  }
}

TEST(UpdaterFrames, RequestFramesEqualCrcmod) {
  const std::vector<std::pair<int, std::string>> requests{
      {1, "V"}, {0, "V"}, {255, "V"}, {5, "PP"}, {31, "P7fff46"}, {17, "QPP00ffff0011"}, {255, "E"}, {3, "TS"}};
  std::string input;
  // The script runs once for all requests, one line each with the address in decimal, and its
  // output lines are matched to them by order.
  for (const auto& [address, command] : requests) input += std::to_string(address) + " " + command + "\n";
  const auto reference = qvtest::RunPython("tests/updater/engine/crc_frames.py", {}, input);
  ASSERT_EQ(reference.status, 0);
  std::istringstream lines(reference.out);
  for (const auto& [address, command] : requests) {
    // Fresh for each request: if the script printed too few lines, this stays empty and the
    // comparison fails instead of seeing the line before.
    std::string expected;
    std::getline(lines, expected);
    EXPECT_EQ(BusRequestFrame(address, command), expected + "\r") << command;
  }
  // A literal frame that holds without the script: address in two hex digits, command, two check
  // digits and a CR.
  EXPECT_EQ(BusRequestFrame(1, "V"), "01V31\r");
}

// One exchange on COM1 against one scripted instrument at address 5 (10 where its digits have a letter).
struct Exchange {
  const char* name;
  std::string instrument;
  std::function<int(PortManager&, std::string&)> run;
  // 0 is success, 1 a timeout, 2 an answer that is damaged or not the expected text, 3 a port that
  // is not open.
  int result;
  const char* answer;  // the answer afterwards; it starts as "old"
};

// Answers with raw bytes given in hex, which allows malformed frames: "30350d0d" is "05" and two
// CRs. The line goes into the JSON unescaped, so it must hold no quote, backslash or control
// character.
std::string Binary(const std::string& line, const std::string& replyHex) {
  return R"({"name": "b", "kind": "binary", "answers": {")" + line + R"(": ")" + replyHex + R"("}})";
}

TEST(UpdaterPortManager, ExchangesOverPty) {
  fwtestbed::ShortWaits waits;
  // "05X" and its two check digits; the CR at the end is left out.
  const std::string fiveX = BusRequestFrame(5, "X").substr(0, 5);
  // A good reply loses its check digits and CR, so five characters leave just "05" and four are
  // too few. The address must come back in lower case, which takes address 10 to show, but the
  // check may be in upper case. A failed SendCommand keeps the old answer; SendWithRetries empties
  // it when its tries fail, though not when the port is not open. QueryVersion wants seven
  // characters and hands over a shorter answer along with its timeout. An address change whose
  // acknowledgement is spoilt still succeeds if the device is at the new address.
  const std::vector<Exchange> rows{
      {"reply passes", fwtestbed::Scripted(5, R"("X": "Xyz")"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 0, "05Xyz"},
      {"no polls: nothing read", fwtestbed::Scripted(5, R"("X": "Xyz")"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 0); }, 0, "old"},
      {"five characters: address only", fwtestbed::Scripted(5, R"("X": "")"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 0, "05"},
      {"four characters: bad", Binary(fiveX, "30350d0d"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 2, "old"},
      {"silence: timeout", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "silence"})"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 1, "old"},
      {"wrong check", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "bad_crc"})"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 2, "old"},
      {"upper-case address", fwtestbed::Scripted(10, R"("X": "Xyz")", R"({"kind": "upper_address"})"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 10, "X", a, 5); }, 2, "old"},
      {"upper-case check", fwtestbed::Scripted(5, R"("X": "Xb")", R"({"kind": "upper_crc"})"),  // check 7B
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 0, "05Xb"},
      {"split answer keeps polling", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "split", "ms": 20})"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 20); }, 0, "05Xyz"},
      {"bytes after CR keep polling", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "trailing"})"),
       [](PortManager& m, std::string& a) { return m.SendCommand(0, 5, "X", a, 5); }, 1, "old"},
      {"expected text", fwtestbed::Scripted(5, R"("X": "Xyz")"),
       [](PortManager& m, std::string&) { return m.SendAndExpect(0, 5, "X", "Xyz", 5); }, 0, "old"},
      {"other text than expected", fwtestbed::Scripted(5, R"("X": "Xyz")"),
       [](PortManager& m, std::string&) { return m.SendAndExpect(0, 5, "X", "Xy", 5); }, 2, "old"},
      {"second try answers", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "silence", "count": 1})"),
       [](PortManager& m, std::string& a) { return m.SendWithRetries(0, 5, "X", a, 5, 2); }, 0, "05Xyz"},
      {"every try fails: answer emptied", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "silence"})"),
       [](PortManager& m, std::string& a) { return m.SendWithRetries(0, 5, "X", a, 3, 2); }, 1, ""},
      {"last try's result", fwtestbed::Scripted(5, R"("X": "Xyz")", R"({"kind": "bad_crc"})"),
       [](PortManager& m, std::string&) { return m.SendWithRetriesAndExpect(0, 5, "X", "Xyz", 3, 2); }, 2, "old"},
      {"version of 6 characters", fwtestbed::Scripted(5, R"("V": "V0a1")"),
       [](PortManager& m, std::string& a) { return m.QueryVersion(0, 5, a, true); }, 1, "05V0a1"},
      {"version of 7 characters", fwtestbed::Scripted(5, R"("V": "V0a1b")"),
       [](PortManager& m, std::string& a) { return m.QueryVersion(0, 5, a, false); }, 0, "05V0a1b"},
      {"port not open", fwtestbed::Scripted(5, R"("X": "Xyz")"),
       [](PortManager& m, std::string& a) { return m.SendWithRetries(7, 5, "X", a, 3, 2); }, 3, "old"},
      {"address change acknowledged",
       R"({"name": "d", "model": "bus_device", "address": 5, "code": "41", "firmware": "50"})",
       [](PortManager& m, std::string&) { return m.ChangeAddress(0, 5, 9, 10); }, 0, "old"},
      {"acknowledgement spoilt, device at new address",
       R"({"name": "d", "model": "bus_device", "address": 5, "faults": [{"kind": "bad_crc", "match": "!"}]})",
       [](PortManager& m, std::string&) { return m.ChangeAddress(0, 5, 9, 10); }, 0, "old"},
      {"address change unanswered",
       R"({"name": "d", "model": "bus_device", "address": 5, "faults": [{"kind": "silence", "match": "!"}]})",
       [](PortManager& m, std::string&) { return m.ChangeAddress(0, 5, 9, 10); }, 1, "old"},
      {"address change to a port not open", fwtestbed::Scripted(5, ""),
       [](PortManager& m, std::string&) { return m.ChangeAddress(3, 5, 9, 10); }, 3, "old"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fwtestbed::Bench bench({{"com1", {row.instrument}}}, "pm" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    PortManager& manager = GetPortManager();
    // Just port 0 is open, which is what makes ports 3 and 7 in the rows count as not open.
    ASSERT_EQ(manager.ListComPorts(), std::vector<int>{0});
    // A start value that is neither empty nor a possible reply tells an untouched answer from an
    // emptied one.
    std::string answer = "old";
    EXPECT_EQ(row.run(manager, answer), row.result);
    EXPECT_EQ(answer, row.answer);
  }
}

TEST(UpdaterPortManager, LateAnswerIsNotTakenForTheNext) {
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench(
      {{"com1",
        {fwtestbed::Scripted(5, R"("A": "refused", "B": "P")", R"({"kind": "delay", "match": "A", "ms": 40})")}}});
  ASSERT_TRUE(bench.Ready());
  PortManager& manager = GetPortManager();
  std::string answer;
  // The single poll is over before the 40 ms delay of the reply to "A", so that reply is still to
  // come; the pause after this lets it arrive before "B" is sent.
  EXPECT_EQ(manager.SendCommand(0, 5, "A", answer, 1), kTimeout);
  ::usleep(120000);
  // The late "refused" has to be discarded before this exchange. Taken for the reply to "B", it
  // would differ from "P" and give 2 instead of success.
  EXPECT_EQ(manager.SendAndExpect(0, 5, "B", "P", 20), kOk);
}

TEST(UpdaterPortManager, TableHoldsSerialPortsInOrder) {
  fwtestbed::Bench bench({{"a", {}}, {"b", {}}, {"c", {}}});
  ASSERT_TRUE(bench.Ready());
  PortManager& manager = GetPortManager();
  EXPECT_EQ(manager.ListPorts(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(manager.ListComPorts(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(manager.ListUsbPorts().empty());
  // Port numbers count from 0 and COM names from 1.
  EXPECT_EQ(manager.PortName(2), "COM3");
  EXPECT_FALSE(manager.IsUsb(0));
  EXPECT_EQ(manager.GetDescription(0), "");
  // Closing port 1 leaves a gap: port 2 keeps its number, so numbers held elsewhere still mean the
  // same port. Closing 42, which is not in the table, changes nothing.
  manager.ClosePort(1);
  manager.ClosePort(42);
  EXPECT_EQ(manager.ListPorts(), (std::vector<int>{0, 2}));
  // Opens the closed port again under its former number, and the list is back in ascending order.
  manager.Rescan();
  EXPECT_EQ(manager.ListPorts(), (std::vector<int>{0, 1, 2}));
}

}  // namespace portmanager_test
