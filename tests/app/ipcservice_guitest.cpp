// The local IPC service against a separate client program (ipctestclient): topics, requests, pokes,
// executes and advise loops as the client sees them, and the socket that only the user may reach.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <wx/app.h>
#include <wx/stopwatch.h>

#include "app/ipcservice.h"
#include "core/channels.h"
#include "core/commandlinesource.h"
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/tools/ipcsocketpath.h"
#include "core/variablestore.h"
#include "core/varcommand.h"
#include "tests/app/support/childlines.h"
#include "tests/support/listeningsockets.h"

namespace fs = std::filesystem;

namespace ipcservice_guitest {

// What the one-shot engines of the executes were given.
struct cBatchLog {
  std::vector<wxArrayString> sources;
  int steps = 0;
  int destroyed = 0;
  wxString failure;  // what each step says went wrong; empty: the steps run
};

class cFakeBatch : public cOneShotBatch {
 public:
  explicit cFakeBatch(cBatchLog& log) : log(log) {}
  ~cFakeBatch() override { ++log.destroyed; }
  void SetSourceLines(const wxArrayString& lines) override { log.sources.push_back(lines); }
  bool Step(wxString& failure) override {
    ++log.steps;
    failure = log.failure;
    return failure.empty();
  }

 private:
  cBatchLog& log;
};

// The bus as the test sees it: what the pokes posted, and a sender for variable changes.
class cBusProbe : public cCommandProcessor {
 public:
  cBusProbe() { Subscribe({ch_Status}, cc_None, false); }
  ~cBusProbe() override { Unsubscribe(); }
  void OnVariableCommand(cVarCommand* command) override {
    posted.push_back(command->name + "=" + command->text + "@" + wxString::Format("%d", command->device));
  }
  std::vector<wxString> posted;
};

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char c : bytes) {
    snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

class IpcServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    SetCommandRouterOverride(&router);
    SetVariableStoreOverride(&store);
    names = std::make_unique<cCommandNameTable>();
    names->RegisterStatus("S");
    SetCommandNameTableOverride(names.get());
    SetCommandLineCheck(eCommandLineSource::Ipc, [this](const cCommandLineRequest& request, wxString&) {
      checked.push_back(request.line);
      return true;
    });
    folder = fs::path(qvtest::TestHome()) / "run";
    fs::create_directories(folder);
    chmod(folder.c_str(), 0700);
    socketPath = (folder / "Quorvantel.ipc").string();
    probe = std::make_unique<cBusProbe>();
    cIpcServiceHooks hooks;
    hooks.makeBatch = [this] { return std::make_unique<cFakeBatch>(batches); };
    hooks.offline = [this] { return offline; };
    testing::internal::CaptureStdout();
    server = StartIpcService(socketPath, hooks);
    startTrace = testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    client.Stop();
    server.reset();
    probe.reset();
    SetCommandLineCheck(eCommandLineSource::Ipc, {});
    SetCommandNameTableOverride(nullptr);
    names.reset();
    SetVariableStoreOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    fs::remove_all(folder);
  }

  void StartClient() { ASSERT_TRUE(client.Start({QV_IPC_CLIENT, socketPath})); }
  // Sends one order and serves the client until its answer line comes.
  std::string Ask(const std::string& order) {
    EXPECT_TRUE(client.Send(order));
    const std::string answer = client.NextLine();
    return answer.empty() ? "no answer to " + order : answer;
  }
  // Pokes and executes are not answered: a request behind them returns once the service has handled them.
  std::string AskInOrder(const std::string& order) {
    std::string answer = Ask(order);
    Ask("request AppVersion");
    return answer;
  }
  void PostGlobal(std::unique_ptr<cVarCommand> command) { probe->PostCommand(std::move(command)); }

  cCommandRouter router;
  cVariableStore store;
  std::unique_ptr<cCommandNameTable> names;
  cBatchLog batches;
  bool offline = false;
  std::vector<wxString> checked;
  fs::path folder;
  std::string socketPath;
  std::unique_ptr<cBusProbe> probe;
  std::unique_ptr<cIpcServer> server;
  std::string startTrace;
  qvtest::cChildLines client;
};

TEST_F(IpcServiceTest, SocketOnlyTheUserReachesAndNoTcpPort) {
  ASSERT_TRUE(server);
  struct stat info {};
  ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(qvtest::ListeningTcpInodes().empty());
  server.reset();
  EXPECT_FALSE(fs::exists(socketPath));
}

TEST_F(IpcServiceTest, TopicsAreAcceptedButStdio) {
  StartClient();
  const std::pair<const char*, const char*> topics[] = {
      {"STDIO", "refused"}, {"App", "connected"}, {"stdio", "connected"}, {"System", "connected"}};
  for (const auto& [topic, answer] : topics) EXPECT_EQ(Ask(std::string("connect ") + topic), answer) << topic;
}

TEST_F(IpcServiceTest, RequestsAnswerNarrowTextOfAtMost99Characters) {
  store.Update(cVarCommand(ch_UserVar, "Long", wxString(150, 'x'), -1));
  store.Update(cVarCommand(ch_UserVar, "Greek", wxString::FromUTF8("a\xce\xbb" "b\xc3\xa9"), -1));
  store.Update(cVarCommand(ch_UserVar, "WIFI_PW", "hidden", -1));
  store.Update(cVarCommand(ch_UserVar, "Mode", "Shadowed", -1));
  StartClient();
  ASSERT_EQ(Ask("connect App"), "connected");
  struct Case {
    const char* name;
    bool offline;
    const char* item;
    std::string answer;  // size and bytes
  };
  const Case cases[] = {
      {"version", false, "AppVersion", "5 " + Hex(std::string("3.40", 5))},
      {"online mode beats a variable of that name", false, "Mode", "7 " + Hex(std::string("Online", 7))},
      {"offline mode", true, "Mode", "8 " + Hex(std::string("Offline", 8))},
      {"unknown name", false, "Nobody", "1 00"},
      {"150 characters give the first 99", false, "Long", "100 " + Hex(std::string(99, 'x') + '\0')},
      {"outside Windows-1252 becomes ?", false, "Greek", "5 " + Hex(std::string("a?b\xe9", 5))},
      {"a secret is never told", false, "WIFI_PW", "1 00"},
  };
  for (const Case& c : cases) {
    offline = c.offline;
    EXPECT_EQ(Ask(std::string("request ") + c.item), c.answer) << c.name;
  }
}

TEST_F(IpcServiceTest, PokesBecomeIpcCommandLines) {
  StartClient();
  ASSERT_EQ(Ask("connect App"), "connected");
  struct Case {
    const char* name;
    const char* data;  // hex
    const char* line;
  };
  const Case cases[] = {
      {"text with its NUL", "3100", "S=1"},
      {"text without a NUL keeps its last character", "31", "S=1"},
      {"empty data", "", "S="},
      {"Windows-1252 bytes", "3280", "S=2\u20ac"},
  };
  for (const Case& c : cases) {
    checked.clear();
    probe->posted.clear();
    EXPECT_EQ(AskInOrder(std::string("poke S ") + c.data), "ok") << c.name;
    ASSERT_EQ(checked.size(), 1u) << c.name;
    EXPECT_EQ(checked[0], wxString::FromUTF8(c.line)) << c.name;
  }
  checked.clear();
  probe->posted.clear();
  AskInOrder("poke S 3100");
  ASSERT_EQ(probe->posted.size(), 1u);
  EXPECT_EQ(probe->posted[0], "S=1@-1");
}

TEST_F(IpcServiceTest, ExecuteRunsOneSourceLineForOneStep) {
  StartClient();
  ASSERT_EQ(Ask("connect App"), "connected");
  EXPECT_EQ(AskInOrder("exec " + Hex(std::string("delay 5\nBeep\0", 13))), "ok");
  ASSERT_EQ(batches.sources.size(), 1u);
  ASSERT_EQ(batches.sources[0].size(), 1u);
  EXPECT_EQ(batches.sources[0][0], "delay 5\nBeep");
  EXPECT_EQ(batches.steps, 1);
  EXPECT_EQ(batches.destroyed, 1);
}

// A text whose step fails (a save into a folder that cannot take the file, say) is an execute that failed:
// the conversation answers false and the trace says why. The client hears nothing of it, since the protocol
// has no answer to an execute, and its conversation goes on.
TEST_F(IpcServiceTest, AFailedExecuteIsTracedAndTheConversationGoesOn) {
  ASSERT_TRUE(server);
  batches.failure = "SaveWithAutoFilename: no writable folder /missing";
  {
    cIpcConnection conversation(*server);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(conversation.OnExec("App", "Data.SaveTo \"/missing\""));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("IPC: execute failed: SaveWithAutoFilename: no writable folder /missing"), std::string::npos)
        << said;
    batches.failure.clear();
    EXPECT_TRUE(conversation.OnExec("App", "Beep"));
  }
  batches.failure = "Syntax error";
  StartClient();
  ASSERT_EQ(Ask("connect App"), "connected");
  testing::internal::CaptureStdout();
  EXPECT_EQ(Ask("exec " + Hex("$x = = 1")), "ok");
  EXPECT_EQ(Ask("request AppVersion"), "5 " + Hex(std::string("3.40", 5)));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("IPC: execute failed: Syntax error"), std::string::npos) << said;
  EXPECT_EQ(batches.steps, 3);
}

TEST_F(IpcServiceTest, AdviseLoopsFollowGlobalVariables) {
  StartClient();
  ASSERT_EQ(Ask("connect App"), "connected");
  for (const char* item : {"start Temp", "start Temp", "start Count", "start WIFI_PW", "start Euro"})
    ASSERT_EQ(Ask(item), "ok") << item;
  // Each line posts the commands and names the advise that must come next: what is posted before it in the
  // same line and not named must not reach the client.
  struct Case {
    const char* name;
    std::function<void()> post;
    std::string advise;
  };
  const Case cases[] = {
      {"global text", [&] { PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Temp", "21.5", -1)); },
       "Temp " + Hex(std::string("21.5", 5))},
      {"a device's copy is not the global variable",
       [&] {
         PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Temp", "99", 3));
         PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Temp", "22", -1));
       },
       "Temp " + Hex(std::string("22", 3))},
      {"negative integer with a blank",
       [&] { PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Count", -12, -1)); },
       "Count " + Hex(std::string("- 12", 5))},
      {"a time-format variable advises its integer",
       [&] { PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Count", 75, "1:15", -1, true)); },
       "Count " + Hex(std::string("75", 3))},
      {"a secret is never advised",
       [&] {
         PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "WIFI_PW", "hidden", -1));
         PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Count", 1, -1));
       },
       "Count " + Hex(std::string("1", 2))},
      {"outside Windows-1252 advises empty text",
       [&] { PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Euro", wxString::FromUTF8("5\xe2\x82\xac\xce\xbb"), -1)); },
       "Euro 00"},
      {"not advised",
       [&] {
         PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Other", "1", -1));
         PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Euro", wxString::FromUTF8("5\xe2\x82\xac"), -1));
       },
       "Euro " + Hex(std::string("5\x80", 3))},
  };
  for (const Case& c : cases) {
    c.post();
    EXPECT_EQ(Ask("advise"), c.advise) << c.name;
  }
  // Started twice, stopped once: the loop ends.
  ASSERT_EQ(Ask("stop Temp"), "ok");
  PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Temp", "23", -1));
  PostGlobal(std::make_unique<cVarCommand>(ch_UserVar, "Count", 2, -1));
  EXPECT_EQ(Ask("advise"), "Count " + Hex(std::string("2", 2)));
}

TEST_F(IpcServiceTest, SecondInstanceRunsWithoutTheService) {
  ASSERT_TRUE(server);
  EXPECT_NE(startTrace.find("serving at " + socketPath), std::string::npos);
  // The other instance is another process, as it is in use: a server cannot answer its own process's probe.
  const std::string otherPath = (folder / "other.ipc").string();
  ASSERT_TRUE(client.Start({QV_IPC_CLIENT, "--serve", otherPath}));
  ASSERT_EQ(client.NextLine(), "serving");
  testing::internal::CaptureStdout();
  std::unique_ptr<cIpcServer> second = StartIpcService(otherPath, {});
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(second);
  EXPECT_NE(said.find("another instance serves " + otherPath), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(otherPath));
}

TEST_F(IpcServiceTest, OnlyAStaleSocketIsReplaced) {
  // A crashed run leaves its socket file behind, bound but with nobody listening.
  const std::string stale = (folder / "stale.ipc").string();
  const int left = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
  ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(left);
  const std::string other = (folder / "notes.ipc").string();
  std::ofstream(other) << "somebody's file";
  testing::internal::CaptureStdout();
  std::unique_ptr<cIpcServer> onStale = StartIpcService(stale, {});
  std::unique_ptr<cIpcServer> onOther = StartIpcService(other, {});
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(onStale) << said;
  EXPECT_FALSE(onOther);
  EXPECT_NE(said.find(other + " is not a socket"), std::string::npos) << said;
  std::ifstream kept(other);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "somebody's file");
}

// A socket path of 108 bytes or more does not fit the address: it must not become the one nameless socket
// that every such path shares, which has no file mode, so that another user could connect and execute.
TEST_F(IpcServiceTest, APathTooLongForASocketGivesNoService) {
  const std::string longFolder = (folder / std::string(100, 'f')).string();
  fs::create_directories(longFolder);
  const std::string longPath = longFolder + "/Quorvantel.ipc";
  ASSERT_GE(longPath.size(), 108u);
  testing::internal::CaptureStdout();
  std::unique_ptr<cIpcServer> cut = StartIpcService(longPath, {});
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(cut);
  EXPECT_NE(said.find("too long for a socket"), std::string::npos) << said;
  EXPECT_EQ(said.find("serving at"), std::string::npos) << said;
  qvtest::AsAnotherUser([] {
    const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un nameless{};
    nameless.sun_family = AF_UNIX;
    if (connect(probe, reinterpret_cast<sockaddr*>(&nameless), sizeof nameless) == 0) _exit(1);
  });
}

// A first instance that was stopped (SIGSTOP) still takes connections but never answers: the start-up probe
// gives up after its time-out and counts that as nobody running.
TEST_F(IpcServiceTest, AStoppedInstanceDoesNotHoldTheProbe) {
  const std::string otherPath = (folder / "other.ipc").string();
  ASSERT_TRUE(client.Start({QV_IPC_CLIENT, "--serve", otherPath}));
  ASSERT_EQ(client.NextLine(), "serving");
  ASSERT_TRUE(IpcServiceAnswers(otherPath));
  kill(client.Pid(), SIGSTOP);
  const bool answered = IpcServiceAnswers(otherPath);
  kill(client.Pid(), SIGCONT);
  EXPECT_FALSE(answered);
}

// A client that speaks the protocol's bytes as it likes, as a hostile program of the user's would.
class cRawClient {
 public:
  explicit cRawClient(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~cRawClient() { close(fd); }
  void Send(const std::string& bytes) { EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // Serves the window library while it waits; the bytes got, and whether the server closed the connection.
  std::string Receive(bool& closed, int waitMs = 2000) {
    std::string got;
    closed = false;
    const wxStopWatch watch;
    while (watch.Time() < waitMs && !closed) {
      wxTheApp->Yield(true);
      char buffer[256];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) got.append(buffer, size_t(n));
      if (n == 0) closed = true;
      if (n < 0 && errno != EAGAIN) closed = true;
      if (!got.empty() && !closed && watch.Time() > 200) break;
    }
    return got;
  }
  static std::string Count(uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; }
  static std::string Text(const std::string& text) { return Count(uint32_t(text.size())) + text; }

  int fd;
  bool connected = false;
};

// A message that claims more than a megabyte is refused before anything is reserved for it: that connection
// is closed, nothing runs, and the other clients are served on.
TEST_F(IpcServiceTest, AMessageOverAMegabyteClosesOnlyItsConnection) {
  ASSERT_TRUE(server);
  StartClient();
  ASSERT_EQ(Ask("connect App"), "connected");
  struct Case {
    const char* name;
    std::string afterConnect;  // empty: the connect message itself is the large one
  };
  const Case cases[] = {
      {"an execute of 200 MB with 10 bytes sent", std::string(1, '\x01') + '\x01' + cRawClient::Count(200u << 20) +
                                                      std::string(10, 'x')},
      {"a poke whose item claims 1 GB", std::string(1, '\x03') + cRawClient::Count(1u << 30) + "S"},
      {"a topic of 1 GB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cRawClient raw(socketPath);
    ASSERT_TRUE(raw.connected);
    bool closed = false;
    testing::internal::CaptureStdout();
    if (c.afterConnect.empty()) {
      raw.Send(std::string(1, '\x0a') + cRawClient::Count(1u << 30) + "App");
    } else {
      raw.Send(std::string(1, '\x0a') + cRawClient::Text("App"));
      EXPECT_EQ(raw.Receive(closed), std::string(1, '\x0a'));
      raw.Send(c.afterConnect);
    }
    raw.Receive(closed);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(closed);
    EXPECT_NE(said.find("is refused (at most 1048576)"), std::string::npos) << said;
    EXPECT_EQ(Ask("request AppVersion"), "5 332e343000") << "the other client is still served";
  }
  EXPECT_TRUE(batches.sources.empty());
  EXPECT_TRUE(checked.empty());
}

// A message that comes in pieces waits for its rest without holding the window, and then runs whole.
TEST_F(IpcServiceTest, AMessageInPiecesRunsOnceWhole) {
  ASSERT_TRUE(server);
  cRawClient raw(socketPath);
  ASSERT_TRUE(raw.connected);
  bool closed = false;
  raw.Send(std::string(1, '\x0a') + cRawClient::Text("App"));
  ASSERT_EQ(raw.Receive(closed), std::string(1, '\x0a'));
  const std::string execute = std::string(1, '\x01') + '\x01' + cRawClient::Text(std::string("$a = 1", 7));
  for (char byte : execute) {
    raw.Send(std::string(1, byte));
    raw.Receive(closed, 20);
  }
  raw.Receive(closed, 300);
  EXPECT_FALSE(closed);
  ASSERT_EQ(batches.sources.size(), 1u);
  EXPECT_EQ(batches.sources[0][0], "$a = 1");
}

}  // namespace ipcservice_guitest
