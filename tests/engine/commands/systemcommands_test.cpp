// Registry, Com, DDE and System: the checks of their parameters, the configuration store on a file that a
// restarted program and python3 read, automation that is not there, a local IPC server in the test, and
// programs and files of the real system.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/config.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/sckipc.h>

#include "core/tools/ipcprotocol.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/privateipcserver.h"
#include "data/data.h"
#include "data/sync.h"
#include "support/testsupport.h"
#include "tests/engine/commands/commandsfixture.h"

namespace systemcommands_test {

using commandtest::CommandsTest;

// Programs here end with a statement that is never stepped, so that their variables can be read afterwards.
class SystemCommands : public CommandsTest {
 protected:
  void RunKeeping(const std::string& source) {
    NewEngine(source + "$end = 1\n");
    log.clear();
    for (size_t i = 0; i + 1 < engine->GetSourceLines().size(); ++i) engine->Step();
  }
  std::function<void(const std::string&)> Runner() {
    return [this](const std::string& source) {
      RunKeeping(source);
    };
  }
};

struct CheckCase {
  const char* statement;
  const char* message;  // "" when accepted
};

const char* const kRegistryRead = "Registry.Read takes one string, one variable and optionally one expression parameter";
const char* const kRegistryWrite = "Registry.Write takes one string and one expression or variable parameter";
const char* const kDdeRequest = "DDE.Request command takes three string parameters and one variable parameter";
const char* const kDdeExecute = "DDE.Execute command takes three string parameters";

const CheckCase kChecks[] = {
    {"Registry.Read \"k\" $v", ""},
    {"Registry.Read \"k\" $v [2.50]", ""},
    {"Registry.Read \"k\" $v $w", ""},
    {"Registry.Read &s $v", kRegistryRead},
    {"Registry.Read \"k\"", kRegistryRead},
    {"Registry.Read \"k\" [1]", kRegistryRead},
    {"Registry.Read \"k\" &s", kRegistryRead},
    {"Registry.Read \"k\" $v \"2\"", kRegistryRead},
    {"Registry.Read \"k\" $v [1] [2]", kRegistryRead},
    {"Registry.Write \"k\" [1.5]", ""},
    {"Registry.Write \"k\" $v", ""},
    {"Registry.Write &s [1]", kRegistryWrite},
    {"Registry.Write \"k\" \"1\"", kRegistryWrite},
    {"Registry.Write \"k\"", kRegistryWrite},
    {"Registry.Write \"k\" [1] [2]", kRegistryWrite},
    {"Com.Connect \"book\" \"Sheets.Application\"", ""},
    {"Com.Connect \"book\"", "Com.Connect command parameters must start with two strings"},
    {"Com.Connect &s \"Sheets.Application\"", "Com.Connect command parameters must start with two strings"},
    {"Com.Connect \"book\" \"a\" \"b\"", "Com.Connect takes two string parameters"},
    {"Com.PutProperty \"book\" \"Visible\" [1]", ""},
    {"Com.PutProperty \"book\" \"Caption\" &s", ""},
    {"Com.PutProperty \"book\" \"Visible\"", "Com.PutProperty takes two string and one variant parameter"},
    {"Com.PutProperty \"book\" \"Visible\" [1] [2]", "Com.PutProperty takes two string and one variant parameter"},
    {"Com.PutProperty [1] \"Visible\" [1]", "Com.PutProperty command parameters must start with two strings"},
    {"Com.GetObject \"book\" \"sheet\" \"Sheets\" [1] \"a\"", ""},
    {"Com.GetObject \"book\" \"sheet\"", "Com.GetObject takes at least three string parameters"},
    {"Com.GetObject \"book\" \"sheet\" &s", "Com.GetObject takes at least three string parameters"},
    {"Com.GetObject \"book\" \"sheet\" [1]", "Com.GetObject takes at least three string parameters"},
    {"Com.CallMethod \"book\" \"Save\"", ""},
    {"Com.CallMethod \"book\" \"Add\" [1] \"a\" $v &s", ""},
    {"Com.CallMethod \"book\" &s", "Com.CallMethod command parameters must start with two strings"},
    {"Com.Anything \"a\" \"b\" [3]", ""},
    {"Com.Anything [3]", "Com.Anything command parameters must start with two strings"},
    {"DDE.Request \"S\" \"T\" \"I\" $v", ""},
    {"DDE.Request &s &s &s $v", ""},
    {"DDE.Request \"S\" \"T\" \"I\" &s", kDdeRequest},
    {"DDE.Request \"S\" \"T\" \"I\"", kDdeRequest},
    {"DDE.Request \"S\" \"T\" [1] $v", kDdeRequest},
    {"DDE.Request \"S\" \"T\" \"I\" $v $w", kDdeRequest},
    {"DDE.Execute \"S\" &s \"C\"", ""},
    {"DDE.Execute \"S\" \"T\"", kDdeExecute},
    {"DDE.Execute \"S\" \"T\" [1]", kDdeExecute},
    {"DDE.Execute \"S\" \"T\" \"C\" \"D\"", kDdeExecute},
    {"DDE.Poke \"S\" \"T\" \"C\"", "Unknown command DDE.Poke"},
    {"System.Exec \"true\"", ""},
    {"System.Exec &s", "System.Command takes one string parameter."},
    {"System.Exec", "System.Command takes one string parameter."},
    {"System.Exec \"a\" \"b\"", "System.Command takes one string parameter."},
    {"System.FileExists \"/tmp/x\" $v", ""},
    {"System.FileExists &s $v", "System.FileExists takes one string and one variable parameter."},
    {"System.FileExists \"/tmp/x\" &s", "System.FileExists takes one string and one variable parameter."},
    {"System.FileExists \"/tmp/x\"", "System.FileExists takes one string and one variable parameter."},
    {"System.FileDelete \"/tmp/x\"", ""},
    {"System.FileDelete &s", "System.FileDelete takes one string parameter."},
    {"System.FileDelete \"a\" \"b\"", "System.FileDelete takes one string parameter."},
    {"System.FileMove \"a\" &s", ""},
    {"System.FileMove \"a\"", "System.FileMove takes two string parameters"},
    {"System.FileMove \"a\" [1]", "System.FileMove takes two string parameters"},
    {"System.SendCommand &s", ""},
    {"System.SendCommand \"Start\"", ""},
    {"System.SendCommand [1]", "System.SendCommand takes one string parameter"},
    {"System.SendCommand \"a\" \"b\"", "System.SendCommand takes one string parameter"},
    {"System.Quit", ""},
    {"System.Quit [0]", "System.Quit does not take any parameters."},
    {"System.Halt", "Unknown command System.Halt"},
    {"Registry.Delete \"k\"", "Unknown command Registry.Delete"},
};

TEST_F(SystemCommands, SystemFamiliesCheckTheirParameters) {
  for (const CheckCase& row : kChecks) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

// Lines of HTTP and remote clients may not reach the store, other programs or files; IPC lines and programs
// may, and so may outside lines once the setting allows them.
TEST_F(SystemCommands, OutsideLinesMayNotUseTheSystemFamilies) {
  struct SourceCase {
    eCommandLineSource source;
    const char* statement;
    bool allowSetting;
    bool accepted;
  };
  const SourceCase cases[] = {
      {eCommandLineSource::Http,   "System.Exec \"true\"",                false, false},
      {eCommandLineSource::Remote, "System.FileDelete \"/tmp/x\"",        false, false},
      {eCommandLineSource::Http,   "Registry.Write \"k\" [1]",            false, false},
      {eCommandLineSource::Remote, "DDE.Execute \"S\" \"T\" \"C\"",   false, false},
      {eCommandLineSource::Http,   "System.Exec \"true\"",                true,  true},
      {eCommandLineSource::Ipc,    "System.Exec \"true\"",                false, true},
      {eCommandLineSource::Batch,  "Registry.Write \"k\" [1]",            false, true},
      {eCommandLineSource::Http,   "Com.Connect \"a\" \"b\"",           false, true},
  };
  for (const SourceCase& row : cases) {
    ObjectCommands().SetAllowOutsideSystemCommands(row.allowSetting);
    EXPECT_EQ(CheckMessage(row.statement, row.source).empty(), row.accepted) << row.statement;
  }
  ObjectCommands().SetAllowOutsideSystemCommands(false);
}

// A folder of the test's own below the temporary HOME, made anew.
std::string FreshFolder(const std::string& name) {
  const std::string folder = qvtest::TestHome() + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The program's configuration store as a file of its own, installed for the test.
class RegistryCommands : public SystemCommands {
 protected:
  RegistryCommands() : path(FreshFolder("registry") + "/store.ini") {
    previous = wxConfigBase::Set(Open());
  }
  ~RegistryCommands() override { delete wxConfigBase::Set(previous); }

  wxFileConfig* Open() const { return new wxFileConfig("", "", path, "", wxCONFIG_USE_LOCAL_FILE); }

  std::string path;
  wxConfigBase* previous = nullptr;
};

TEST_F(RegistryCommands, ValuesKeepTheirDecimalsAndOutliveTheProgram) {
  wxConfigBase::Get()->Write("RecordFileDirectory", "kept");
  RunKeeping("$level = 9\n$never = 9\n$fallback = 9\n$escaped = 9\n$other = 9\n"
      "Registry.Write \"Level\" [1.5]\n"
      "Registry.Write \"Offset\" [-2.5]\n"
      "Registry.Read \"Level\" $level\n"
      "Registry.Read \"Never\" $never\n"
      "Registry.Read \"Never\" $fallback [2.50]\n"
      "Registry.Write \"x/../../RecordFileDirectory\" [5]\n"
      "Registry.Read \"x/../../RecordFileDirectory\" $escaped\n"
      "Registry.Read \"x\\..\\..\\RecordFileDirectory\" $other\n");
  EXPECT_EQ(Var("level"), "1.5");
  EXPECT_EQ(Var("never"), "0");
  EXPECT_EQ(Var("fallback"), "2.5");
  EXPECT_EQ(Var("escaped"), "5");
  EXPECT_EQ(Var("other"), "0");
  EXPECT_EQ(wxConfigBase::Get()->Read("RecordFileDirectory", "(none)"), "kept");

  // The values are on disk before the store is closed: a program started now reads them.
  std::unique_ptr<wxFileConfig> restarted(Open());
  EXPECT_EQ(restarted->Read("Batch.Level", "(none)"), "1.5");
  EXPECT_EQ(restarted->Read("Batch.Offset", "(none)"), "-2.5");
  delete wxConfigBase::Set(restarted.release());
  RunKeeping("$offset = 9\nRegistry.Read \"Offset\" $offset\n");
  EXPECT_EQ(Var("offset"), "-2.5");

  const qvtest::ProcessResult python = qvtest::RunPython("tests/engine/commands/readstore.py", {path});
  ASSERT_EQ(python.status, 0);
  EXPECT_EQ(python.out,
            "Batch.Level=1.5\n"
            "Batch.Offset=-2.5\n"
            "Batch.x%2F..%2F..%2FRecordFileDirectory=5\n"
            "RecordFileDirectory=kept\n");
}

TEST_F(SystemCommands, ComCommandsTellThatAutomationIsMissing) {
  RunKeeping(
      "Com.Connect \"book\" \"Sheets.Application\"\n"
      "Com.PutProperty \"book\" \"Visible\" [1]\n"
      "Com.CallMethod \"book\" \"Save\"\n"
      "Com.GetObject \"book\" \"sheet\" \"Sheets\" [1]\n"
      "Com.Anything \"book\" \"sheet\"\n");
  const std::string error = "bus Warning 24 AddError:COM automation does not exist on this system";
  EXPECT_EQ(log, std::vector<std::string>(5, error));
  std::vector<std::string> outputs;
  for (const std::string& event : recorder.Take())
    if (event.rfind("4:", 0) == 0) outputs.push_back(event);
  EXPECT_EQ(outputs, (std::vector<std::string>{"4:Com.Connect: Failed to connect to Sheets.Application",
                                               "4:Com.GetObject: Failed to get object sheet"}));
}

// --- DDE ----------------------------------------------------------------------------------------------------

// A private runtime folder for the test's services, and a peer program serving one of them.
class DdeCommands : public SystemCommands {
 protected:
  DdeCommands() : runtime(FreshFolder("dde-runtime")) {
    chmod(runtime.c_str(), 0700);
    const char* old = getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) savedRuntime = old;
    hadRuntime = old != nullptr;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~DdeCommands() override {
    if (peer.pid > 0) {
      close(peer.in);
      close(peer.out);
      waitpid(peer.pid, nullptr, 0);
    }
    if (hadRuntime)
      setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  // The peer serving the service on a 0600 socket; returns once it listens.
  void Serve(const wxString& service) {
    const std::string path = IpcSocketPath(service).utf8_string();
    ASSERT_EQ(path, runtime + "/" + service.utf8_string() + ".ipc");
    logPath = runtime + "/served.log";
    peer = qvtest::StartProcess({QV_IPC_PEER, path, logPath}, true);
    ASSERT_GT(peer.pid, 0);
    std::string said;
    char c = 0;
    while (said.size() < 64 && read(peer.out, &c, 1) == 1 && c != '\n') said += c;
    ASSERT_EQ(said, "listening");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  // The peer's log once it holds the lines expected (an execute is not answered, so the peer may still be
  // writing), or after some seconds.
  std::vector<std::string> Served(size_t expected) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> lines;
    do {
      lines.clear();
      std::ifstream in(logPath);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() < expected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (lines.size() < expected && std::chrono::steady_clock::now() < deadline);
    return lines;
  }

  std::string runtime, savedRuntime, logPath;
  bool hadRuntime = false;
  qvtest::ChildProcess peer;
};

TEST_F(DdeCommands, RequestAndExecuteReachTheServerOfTheService) {
  Serve("QvSheets");
  // Each item's answer as the variable reads it: the terminator goes only where the peer sent one.
  const struct {
    const char* item;
    const char* value;
  } items[] = {{"Level", "42.5"}, {"Bare", "7"}, {"Empty", "-"}, {"Degrees", "-3"}, {"Missing", "-"}};
  std::string program;
  std::vector<std::string> expected;
  for (const auto& row : items) {
    program += std::string("$") + row.item + " = 9\nDDE.Request \"QvSheets\" \"Book\" \"" + row.item + "\" $" +
               row.item + "\n";
    expected.insert(expected.end(), {"connect Book", std::string("request Book ") + row.item});
  }
  RunKeeping(program + "DDE.Execute \"QvSheets\" \"Book\" \"[Recalc(\xC3\xA9)]\"\n");
  for (const auto& row : items) EXPECT_EQ(Var(row.item), row.value) << row.item;
  expected.insert(expected.end(), {"connect Book", "execute Book [Recalc(\xC3\xA9)]"});
  EXPECT_EQ(Served(expected.size()), expected);
}

TEST_F(DdeCommands, NoServerGivesNoValue) {
  RunKeeping("$level = 5\n"
      "DDE.Request \"QvNobody\" \"Book\" \"Level\" $level\n"
      "DDE.Execute \"QvNobody\" \"Book\" \"Recalc\"\n");
  EXPECT_EQ(Var("level"), "-");
}

// A peer that takes the connection into its queue and never answers: the command gives up after seconds.
TEST_F(DdeCommands, AHungPeerDoesNotHoldTheProgram) {
  const std::string path = IpcSocketPath("QvHung").utf8_string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const auto start = std::chrono::steady_clock::now();
  RunKeeping("$level = 5\n"
      "DDE.Request \"QvHung\" \"Book\" \"Level\" $level\n");
  const auto waited = std::chrono::steady_clock::now() - start;
  close(listener);
  unlink(path.c_str());
  EXPECT_EQ(Var("level"), "-");
  EXPECT_LT(waited, std::chrono::seconds(30));
}

// --- System -------------------------------------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The children of this process that have ended and not been waited for.
int Zombies() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && state == 'Z') ++count;
  }
  return count;
}

TEST_F(SystemCommands, ExecStartsTheProgramWithoutWaitingAndItsEndIsCollected) {
  const std::string folder = FreshFolder("exec");
  const std::string marker = folder + "/marker";
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  const auto start = std::chrono::steady_clock::now();
  RunKeeping("System.Exec \"sh -c 'sleep 1; touch " + marker + "'\"\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The program is no child of this process: it is collected without it.
  const auto deadline = start + std::chrono::seconds(20);
  while ((!std::filesystem::exists(marker) || Zombies() > 0) && std::chrono::steady_clock::now() < deadline) {
    loop->DispatchTimeout(20);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
  }
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(Zombies(), 0);
}

// A program that cannot start fails the line with the system's reason, which a client of /rest/exec gets with
// its 400; the line does not wait for the program either way.
TEST_F(SystemCommands, ExecOfAProgramThatCannotStartFailsWithTheReason) {
  const std::string folder = FreshFolder("cannotstart");
  WriteFile(folder + "/plain", "no program");
  WriteFile(folder + "/Übersicht-€", "no program");
  const struct {
    std::string command;
    std::string reason;
  } rows[] = {
      {"/nonexistent-binary", "No such file or directory"},
      {"no-such-program-on-the-path --flag", "No such file or directory"},
      {folder + "/plain", "Permission denied"},
      {folder, "Permission denied"},
      {"/nonexistent-Übersicht-€", "No such file or directory"},
      // Found, so its name reached the system as it is spelt.
      {folder + "/Übersicht-€", "Permission denied"},
  };
  for (const auto& row : rows) {
    RunKeeping("System.Exec \"" + row.command + "\"\n");
    EXPECT_EQ(log, std::vector<std::string>{"bus Warning 24 AddError:System.Exec cannot start " + row.command + ": " +
                                            row.reason})
        << row.command;
  }
  RunKeeping("System.Exec \"true\"\n");
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_EQ(Zombies(), 0);
}

TEST_F(SystemCommands, ExecTakesNoShellSyntax) {
  const std::string folder = FreshFolder("noshell");
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  // Through a shell this would make the file; without one "touch" gets the words as file names.
  RunKeeping("System.Exec \"touch " + folder + "/a;touch " + folder + "/b\"\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(folder + "/a;touch") && std::chrono::steady_clock::now() < deadline)
    loop->DispatchTimeout(20);
  EXPECT_TRUE(std::filesystem::exists(folder + "/a;touch"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/a"));
}

// Batch text is read in ISO-8859-15 (the euro sign is its byte 0xA4, where Windows-1252 has 0x80); the
// system's names are UTF-8. Each row puts letters of both code pages into the program's own path, into its
// argument or into both, and the file the program makes must carry them as the system spells them.
TEST_F(SystemCommands, ExecHandsTheProgramItsWordsAsTheSystemsNames) {
  const struct {
    const char* programFolder;
    const char* argument;
  } rows[] = {
      {"plain", "Übersicht-€.txt"},
      {"Prüfung-€", "plain.txt"},
      {"ŠšŽž-ŒœŸ", "ŠšŽž-ŒœŸ-ß.txt"},
      {"Ä Ö", "é è.txt"},
  };
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  for (const auto& row : rows) {
    const std::string folder = FreshFolder("exec-names");
    const std::string programFolder = folder + "/" + row.programFolder;
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(folder + "/made");
    const std::string program = programFolder + "/make";
    WriteFile(program, "#!/bin/sh\n: > \"$1\"\n");
    chmod(program.c_str(), 0755);
    // Quoted as the batch line's splitter reads quotes: the blank is part of the word.
    RunKeeping("System.Exec \"'" + program + "' '" + folder + "/made/" + row.argument + "'\"\n");
    EXPECT_TRUE(log.empty()) << row.programFolder << ": " << (log.empty() ? "" : log.front());
    std::vector<std::string> made;
    for (qvtest::Deadline deadline(20000); made.empty() && !deadline.Passed(); loop->DispatchTimeout(10))
      for (const auto& entry : std::filesystem::directory_iterator(folder + "/made"))
        made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{row.argument}) << row.programFolder;
  }
}

sockaddr_un UnixAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  return address;
}

// A field of a process's status in /proc ("SigIgn", "SigBlk"), "" when the process or the field is not there.
std::string StatusField(const std::string& process, const std::string& field) {
  std::ifstream in("/proc/" + process + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) != 0) continue;
    const size_t value = line.find_first_not_of(" \t", field.size() + 1);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

// Read before main(): the signals this test program was started with ignored.
const std::string ignoredAtTestStart = StatusField("self", "SigIgn");

// The descriptors a process holds, in order, as "0 1 2".
std::string Descriptors(const std::string& process) {
  std::set<int> numbers;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + process + "/fd", error))
    numbers.insert(std::stoi(entry.path().filename().string()));
  std::string list;
  for (int fd : numbers) list += (list.empty() ? "" : " ") + std::to_string(fd);
  return list;
}

// The standard descriptors this process has open: what a program started from it should have.
std::string OwnStandardDescriptors() {
  std::string list;
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) >= 0) list += (list.empty() ? "" : " ") + std::to_string(fd);
  return list;
}

// A "sleep 30" that System.Exec started, ended with the object. A shell writes its process number first and
// then becomes the sleep, so that the test can look at the program that runs ("$$" is a batch string's "$").
struct cStartedSleep {
  cStartedSleep(const std::function<void(const std::string&)>& run, const std::string& folder) {
    const std::string pidFile = folder + "/pid";
    run("System.Exec \"sh -c 'echo $$$$ > " + pidFile + "; exec sleep 30'\"\n");
    for (qvtest::Deadline deadline(20000); !deadline.Passed();
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      std::ifstream in(pidFile);
      int number = 0;
      if (in >> number && number > 0 && ReadFile("/proc/" + std::to_string(number) + "/comm") == "sleep\n") {
        pid = std::to_string(number);
        return;
      }
    }
  }
  ~cStartedSleep() {
    if (!pid.empty() && ReadFile("/proc/" + pid + "/comm") == "sleep\n") kill(std::stoi(pid), SIGKILL);
  }
  std::string pid;  // empty when it did not come up
};

// What the program holds when it starts one (its IPC listener, a client's connection, a record file, a pipe,
// some far up the numbers), none of it close-on-exec here; the test also ignores SIGPIPE, as the window
// library does, and another signal, and blocks one. The started program is given none of it.
TEST_F(SystemCommands, ExecGivesTheProgramTheStandardDescriptorsAndSignalsAlone) {
  const std::string folder = FreshFolder("exec-state");
  std::vector<int> held;
  int two[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, two), 0);
  held.insert(held.end(), {two[0], two[1]});
  ASSERT_EQ(pipe(two), 0);
  held.insert(held.end(), {two[0], two[1]});
  held.push_back(open((folder + "/held").c_str(), O_CREAT | O_WRONLY, 0600));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  held.push_back(listener);
  const sockaddr_un address = UnixAddress(folder + "/held.sock");
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const int high = fcntl(held.back(), F_DUPFD, 900);
  if (high >= 0) held.push_back(high);
  struct sigaction ignore {
  }, pipeBefore{}, usr1Before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &pipeBefore);
  sigaction(SIGUSR1, &ignore, &usr1Before);
  sigset_t blocked, maskBefore;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore);
  {
    cStartedSleep program(Runner(), folder);
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    sigaction(SIGUSR1, &usr1Before, nullptr);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
    for (int fd : held) close(fd);
    ASSERT_FALSE(program.pid.empty());
    // Just after its exec the program may still have the loader's or the locale's files open for a moment.
    std::string descriptors;
    for (qvtest::Deadline deadline(5000); (descriptors = Descriptors(program.pid)) != OwnStandardDescriptors() &&
                                          !deadline.Passed();)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(descriptors, OwnStandardDescriptors());
    EXPECT_EQ(StatusField(program.pid, "SigIgn"), ignoredAtTestStart);
    EXPECT_EQ(StatusField(program.pid, "SigBlk"), "0000000000000000");
  }
}

// Run only by the test below, in this test program started with SIGHUP ignored, as nohup starts a program.
TEST_F(SystemCommands, DISABLED_ExecUnderNohup) {
  const uint64_t ignored = std::stoull(ignoredAtTestStart, nullptr, 16);
  ASSERT_NE(ignored & (uint64_t{1} << (SIGHUP - 1)), 0u) << ignoredAtTestStart;
  cStartedSleep program(Runner(), FreshFolder("exec-nohup"));
  ASSERT_FALSE(program.pid.empty());
  EXPECT_EQ(StatusField(program.pid, "SigIgn"), ignoredAtTestStart);
}

// A signal ignored when the program itself was started stays ignored in what it starts, as a shell leaves it;
// only what the program changed for itself goes back to the default.
TEST_F(SystemCommands, ExecKeepsWhatTheProgramWasStartedIgnoring) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &before);
  const qvtest::ProcessResult child = qvtest::RunProcess(
      {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=SystemCommands.DISABLED_ExecUnderNohup"});
  sigaction(SIGHUP, &before, nullptr);
  EXPECT_EQ(child.status, 0) << child.out;
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
}

// The program's IPC service, with a client in conversation.
class cHeldService : public cPrivateIpcServer {
 public:
  ~cHeldService() override { EndConversations(); }

 protected:
  cIpcConversation* OnAcceptConnection(const wxString&) override { return new cIpcConversation; }
};

// Run only by the test below, as the program with its IPC service: it serves one client, starts a program
// that runs on (by System.Exec, or by a plain fork and exec as a library would), writes the program's number
// and ends at once, as System.Quit or a crash ends it, closing nothing itself.
TEST_F(SystemCommands, DISABLED_ServeAndStartAProgram) {
  const std::string folder = getenv("QV_EXEC_IPC_FOLDER");
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  cHeldService service;
  ASSERT_TRUE(service.Listen(folder + "/held.ipc"));
  std::printf("\nlistening\n");
  std::fflush(stdout);
  for (qvtest::Deadline deadline(20000); service.ConversationCount() == 0 && !deadline.Passed();) {
    loop->DispatchTimeout(10);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
  }
  ASSERT_EQ(service.ConversationCount(), 1u);
  if (std::string(getenv("QV_EXEC_IPC_HOW")) == "System.Exec") {
    cStartedSleep program(Runner(), folder);
    WriteFile(folder + "/sleeping", program.pid);
    std::printf("started\n");
    std::fflush(stdout);
    std::_Exit(0);
  }
  const pid_t program = fork();
  if (program == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  WriteFile(folder + "/sleeping", std::to_string(program));
  std::printf("started\n");
  std::fflush(stdout);
  std::_Exit(0);
}

// The next line the child wrote, without its line feed; "" once it wrote no more or the time is up.
std::string NextLine(int from, const qvtest::Deadline& deadline) {
  std::string line;
  while (!deadline.Passed()) {
    pollfd ready{from, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    char c = 0;
    if (read(from, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return "";
}

// A program started while a client is connected keeps nothing of the service: when the program ends, the
// client sees its connection end and the socket listens no more, though the started program runs on. Either start:
// System.Exec gives the program no descriptor of its own, and the service's sockets close at any exec.
TEST_F(SystemCommands, AnIpcClientSeesItsConnectionEndWhenTheProgramEnds) {
  for (const char* how : {"System.Exec", "fork and exec"}) {
    const std::string folder = FreshFolder("exec-ipc");
    chmod(folder.c_str(), 0700);
    setenv("QV_EXEC_IPC_FOLDER", folder.c_str(), 1);
    setenv("QV_EXEC_IPC_HOW", how, 1);
    qvtest::ChildProcess server = qvtest::StartProcess({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                                        "--gtest_filter=SystemCommands.DISABLED_ServeAndStartAProgram"},
                                                       false);
    unsetenv("QV_EXEC_IPC_FOLDER");
    unsetenv("QV_EXEC_IPC_HOW");
    ASSERT_GT(server.pid, 0);
    const qvtest::Deadline deadline(30000);
    std::string line;
    while ((line = NextLine(server.out, deadline)) != "listening" && !deadline.Passed()) {
    }
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = UnixAddress(folder + "/held.ipc");
    EXPECT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << how;
    const std::string hello{static_cast<char>(ipcConnect), 5, 0, 0, 0, 'T', 'o', 'p', 'i', 'c'};
    EXPECT_EQ(write(client, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
    while ((line = NextLine(server.out, deadline)) != "started" && !deadline.Passed()) {
    }
    EXPECT_EQ(line, "started") << how;
    close(server.out);
    int status = 0;
    waitpid(server.pid, &status, 0);
    // The answer to the connect, then the end: the service is gone with the program.
    bool ended = false;
    for (qvtest::Deadline shortly(5000); !ended && !shortly.Passed();) {
      pollfd answer{client, POLLIN, 0};
      char bytes[64];
      if (poll(&answer, 1, 10) > 0) ended = read(client, bytes, sizeof bytes) <= 0;
    }
    EXPECT_TRUE(ended) << how << ": the connection stays open while the started program runs";
    close(client);
    // Nobody listens any more: a new client is refused, not queued for a service that will never come. (A
    // program's exec closes its descriptors one after the other, so the listener may go a moment later.)
    bool refused = false;
    for (qvtest::Deadline shortly(5000); !refused && !shortly.Passed();) {
      const int late = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      refused = connect(late, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                (errno == ECONNREFUSED || errno == ENOENT);
      close(late);
      if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(refused) << how << ": the socket still takes clients";
    const std::string sleeping = ReadFile(folder + "/sleeping");
    if (!sleeping.empty() && ReadFile("/proc/" + sleeping + "/comm") == "sleep\n") kill(std::stoi(sleeping), SIGKILL);
  }
}

TEST_F(SystemCommands, FileCommandsActOnTheFilesNamed) {
  const std::string folder = FreshFolder("files");
  WriteFile(folder + "/present", "one");
  WriteFile(folder + "/doomed", "two");
  WriteFile(folder + "/from", "three");
  WriteFile(folder + "/to", "old");
  RunKeeping("$present = 9\n$absent = 9\n$doomed = 9\n"
      "System.FileExists \"" + folder + "/present\" $present\n"
      "System.FileExists \"" + folder + "/absent\" $absent\n"
      "System.FileDelete \"" + folder + "/doomed\"\n"
      "System.FileDelete \"" + folder + "/absent\"\n"
      "System.FileMove \"" + folder + "/from\" \"" + folder + "/to\"\n"
      "System.FileExists \"" + folder + "/doomed\" $doomed\n");
  EXPECT_EQ(Var("present"), "1");
  EXPECT_EQ(Var("absent"), "0");
  EXPECT_EQ(Var("doomed"), "0");
  EXPECT_FALSE(std::filesystem::exists(folder + "/from"));
  EXPECT_EQ(ReadFile(folder + "/to"), "three");
}

TEST_F(SystemCommands, FileMoveCrossesFileSystems) {
  const std::string other = "/dev/shm";
  if (!std::filesystem::is_directory(other)) GTEST_SKIP() << "no second file system at " << other;
  const std::string folder = FreshFolder("crossing");
  struct stat home {}, shm {};
  ASSERT_EQ(stat(folder.c_str(), &home), 0);
  ASSERT_EQ(stat(other.c_str(), &shm), 0);
  if (home.st_dev == shm.st_dev) GTEST_SKIP() << other << " is on the same file system";
  const std::string target = other + "/qv-move-" + std::to_string(getpid());
  WriteFile(folder + "/from", "across");
  RunKeeping("System.FileMove \"" + folder + "/from\" \"" + target + "\"\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/from"));
  EXPECT_EQ(ReadFile(target), "across");
  std::filesystem::remove(target);
}

TEST_F(SystemCommands, SendCommandPostsTheTextAsItIs) {
  RunKeeping("&s = \"ClearAllData\"\n"
             "System.SendCommand &s\n"
             "System.SendCommand \"Start Measure\"\n");
  EXPECT_EQ(log, (std::vector<std::string>{"bus Plain 0 ClearAllData", "bus Plain 0 Start Measure"}));
}

// The program ends in a child process, so that its end is the child's; the line still queued for the record
// file when it quits must be in the file, whole.
TEST_F(SystemCommands, QuitWritesTheQueuedLinesAndEndsWithSuccess) {
  const std::string folder = FreshFolder("quit");
  fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cData data;
    if (!data.StartRecordFile(folder)) std::_Exit(3);
    posted.PostCommand(std::make_unique<cDataDeliveryCommand>(
        std::unique_ptr<cDataEntry>(new cSync(1'700'000'000'000, kSyncComment, "mark", "last words"))));
    if (data.PendingLineCount() == 0) std::_Exit(4);
    RunKeeping("System.Quit\n");
    std::_Exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = ReadFile(files[0]);
  const std::string last = "2023-11-14;22:13:20;C;\"mark\";\"last words\"\r\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace systemcommands_test
