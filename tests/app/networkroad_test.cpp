// Finding a box against a python3 responder on 127.0.0.1 (one row per answer it gives), and the network road:
// where the address comes from, what is saved, and the hosts registered in the real network-port table.
#include "app/boxdiscovery.h"
#include "app/networkroad.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/fileconf.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "comm/ports/networkporttable.h"
#include "support/testsupport.h"

namespace networkroad_test {

// The responder as a child process: its port, and the query it saw once the discovery is over.
class cResponder {
 public:
  // Reads the child's first line, which has to be "PORT " and a number; substr(5) skips that word
  // and its space. With any other line the port stays 0, which the test checks before it uses the
  // responder.
  explicit cResponder(const std::string& replyHex) {
    child = qvtest::StartProcess({qvtest::PythonPath(), qvtest::SourceDir() + "/tests/app/boxresponder.py", replyHex},
                                 false);
    // The stream takes over the descriptor, so fclose in the destructor is what closes the pipe.
    out = fdopen(child.out, "r");
    const std::string first = Line();
    if (first.rfind("PORT ", 0) == 0) port = std::stoi(first.substr(5));
  }
  // Closes the pipe and then reaps the child so that no zombie stays behind. The child gets no
  // signal, so waitpid lasts until it exits by itself.
  ~cResponder() {
    if (out) fclose(out);
    if (child.pid > 0) waitpid(child.pid, nullptr, 0);
  }
  // Blocks until the child has written a line or closed its end. End of file gives an empty
  // string, and the line ending is stripped so that callers can compare the bare text.
  std::string Line() {
    char buffer[256];
    if (!out || !fgets(buffer, sizeof buffer, out)) return {};
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }
  int port = 0;

 private:
  qvtest::ChildProcess child;
  FILE* out = nullptr;
};

// Builds an answer of the given length in hex, two digits a byte, filled with 0x11. The prefix
// replaces digits 48 to 53, which are bytes 24 to 26, so an answer needs at least 27 bytes to hold
// it; a shorter one stays plain filler.
std::string Answer(int length, const std::string& prefixHex) {
  std::string hex(std::size_t(length) * 2, '1');
  if (length >= 27) hex.replace(48, 6, prefixHex);
  return hex;
}

TEST(BoxDiscovery, AnswersOfTheResponder) {
  struct Row {
    const char* name;
    std::string reply;
    const char* address;
  };
  const Row rows[] = {
      {"30 bytes, first prefix", Answer(30, "0080a3"), "127.0.0.1"},
      {"30 bytes, second prefix", Answer(30, "00204a"), "127.0.0.1"},
      {"29 bytes", Answer(29, "0080a3"), ""},
      {"31 bytes", Answer(31, "00204a"), ""},
      {"wrong prefix", Answer(30, "0080a4"), ""},
      {"silence", "-", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts its own child, so an answer or a query line cannot carry over from the row
    // before.
    cResponder responder(r.reply);
    ASSERT_GT(responder.port, 0);
    cBoxDiscoveryTarget target;
    target.address = "127.0.0.1";
    target.port = std::uint16_t(responder.port);
    target.waitMs = 500;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DetectInterfaceBox(target), r.address);
    // The bound is ten times the wait, enough for a slow machine, yet it still catches a discovery
    // that hangs when the responder stays silent.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The query is checked in every row, so a row that expects no address still proves that the
    // responder was reached.
    EXPECT_EQ(responder.Line(), "QUERY 000000f6");
  }
}

TEST(BoxDiscovery, DefaultTargetIsTheLinkLocalBroadcast) {
  const cBoxDiscoveryTarget target;
  EXPECT_STREQ(target.address, "169.254.255.255");
  EXPECT_EQ(target.port, 30718);
}

// The dialog and the discovery as the road meets them.
class cFakeSource : public cNetworkAddressSource {
 public:
  wxString DetectBox() override {
    ++detections;
    return detected;
  }
  // Notes the address it was offered before it looks at ok, so a cancelled call is recorded too.
  // On Cancel the caller's string is left as it was.
  bool AskAddress(wxString& address) override {
    shown = address;
    ++asked;
    if (!ok) return false;
    address = typed;
    return true;
  }
  wxString detected;
  wxString typed;
  bool ok = true;
  wxString shown;
  int asked = 0;
  int detections = 0;
};

// One run of the road: what goes in, then what must come out. A null saved or savedAfter means
// that the key is absent, which is not the same as an empty value.
struct RoadCase {
  const char* name;
  std::vector<std::string> args;
  const char* saved;  // "NetaskAddress" before, null for none
  cFakeSource source;
  const char* text;                // the address text
  std::vector<std::string> hosts;  // registered, in order
  const char* savedAfter;          // null: the key stays absent
  int asked;
};

// Opens the ini file at path. wxFileConfig writes its changes when it is destroyed, so the test
// closes one object before it opens the next on the same file.
std::unique_ptr<wxFileConfig> Config(const std::string& path) {
  return std::make_unique<wxFileConfig>("", "", path, "", wxCONFIG_USE_LOCAL_FILE);
}

TEST(NetworkRoad, WhereTheAddressComesFrom) {
  auto source = [](const char* detected, const char* typed, bool ok) {
    cFakeSource s;
    s.detected = detected;
    s.typed = typed;
    s.ok = ok;
    return s;
  };
  RoadCase cases[] = {
      // clang-format off
      {"hosts of /NET", {"/NET", " 10.0.0.5 ; box-2 "}, nullptr, source("", "", true), " 10.0.0.5 ; box-2 ",
       {"10.0.0.5", "box-2"}, nullptr, 0},
      {"one host, trimmed", {"/NET", "  box-1  "}, nullptr, source("", "", true), "  box-1  ", {"box-1"},
       nullptr, 0},
      {"/NETAUTO uses only the discovery", {"/NET", "a;b", "/NETAUTO"}, nullptr,
       source("169.254.1.7", "", true), "169.254.1.7", {"169.254.1.7"}, nullptr, 0},
      // clang-format on
      {"/NETAUTO without a box", {"/NETAUTO"}, "saved-host", source("", "x", true), "", {}, "saved-host", 0},
      {"/NET last asks with the saved address",
       {"/NET"},
       "10.1.1.1",
       source("", "10.2.2.2", true),
       "10.2.2.2",
       {"10.2.2.2"},
       "10.2.2.2",
       1},
      {"/NETASK OK saves the field",
       {"/NETASK"},
       nullptr,
       source("", "h1;h2", true),
       "h1;h2",
       {"h1", "h2"},
       "h1;h2",
       1},
      {"Cancel saves and registers nothing",
       {"/NETASK"},
       "10.1.1.1",
       source("", "typed", false),
       "",
       {},
       "10.1.1.1",
       1},
      {"Cancel without a saved address", {"/NETASK"}, nullptr, source("", "typed", false), "", {}, nullptr, 1},
  };
  int n = 0;
  // The reference is not const because the fake source inside the row counts its calls.
  for (RoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own for each row keeps a saved address from reaching the next one.
    const std::string path = qvtest::TestHome() + "/netroad" + std::to_string(n++) + ".ini";
    {
      auto config = Config(path);
      if (c.saved) config->Write("NetaskAddress", c.saved);
    }
    const cCommandLine line = ReadCommandLine([&] {
      wxArrayString a;
      for (const auto& s : c.args) a.Add(s);
      return a;
    }());
    // The port table keeps its entries from row to row, so the test looks only at what was added.
    // With 3 entries before, a row of two hosts must fill indexes 3 and 4.
    const int before = NetworkPortCount();
    {
      auto config = Config(path);
      const wxString text = NetworkAddressText(line.locals, c.source, *config);
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(RegisterNetworkHosts(text), int(c.hosts.size()));
      if (c.asked) {
        // Without a saved address the dialog must be offered an empty text.
        EXPECT_EQ(c.source.shown, c.saved ? c.saved : "");
      }
    }
    EXPECT_EQ(c.source.asked, c.asked);
    // A wrong count stops the test here, since the loop below uses it to index the table.
    ASSERT_EQ(NetworkPortCount(), before + int(c.hosts.size()));
    for (std::size_t i = 0; i < c.hosts.size(); ++i) {
      const auto entry = NetworkPortEntry(before + int(i));
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->host, c.hosts[i]);
      EXPECT_EQ(entry->tcpPort, 10001);
    }
    // A fresh object reads the file itself, so this checks what was really saved; Read returns
    // false when the key is absent.
    auto reread = Config(path);
    wxString saved;
    EXPECT_EQ(reread->Read("NetaskAddress", &saved), c.savedAfter != nullptr);
    if (c.savedAfter) {
      EXPECT_EQ(saved, c.savedAfter);
    }
  }
}

}  // namespace networkroad_test
