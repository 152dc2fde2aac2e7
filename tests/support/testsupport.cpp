#include "support/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {
namespace {
std::string gHome;
}

std::string SourceDir() { return QV_SOURCE_DIR; }
std::string BinaryDir() { return QV_BINARY_DIR; }
std::string TestHome() { return gHome; }
std::string PythonPath() { return QV_PYTHON_PATH; }

std::vector<std::string> ReadFuzzCorpus(const std::string& target) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = std::filesystem::path(SourceDir()) / "fuzz" / "corpus" / target;
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> inputs;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    inputs.push_back(bytes.str());
  }
  return inputs;
}

namespace {

// The temporary folder of the test program's own, which outlives each test's HOME: what a test program keeps
// there for all its tests (images made once) stays.
std::string gTmp;

void MakeRuntimeFolder() {
  const std::string runtime = gHome + "/runtime";
  if (mkdir(runtime.c_str(), 0700) != 0) {
    perror("mkdir");
    std::exit(2);
  }
}

// The name of the test running now, empty between tests.
std::string gRunning;
std::vector<std::string> gKeptFolders;
// The test program's own process: a fork of it (a death test's child of the "fast" style) is not.
pid_t gProgramPid = 0;

// The tests of a program share one process: each still starts in an empty HOME (the kept folders are there,
// empty), as if it ran alone. Should one of them end the process (an exit() deep in the code under test), the
// tests after it would silently not run: that ends the program with a failure naming the test instead.
class cTestLifecycle : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gHome, ec)) std::filesystem::remove_all(entry, ec);
    MakeRuntimeFolder();
    for (const std::string& folder : gKeptFolders) std::filesystem::create_directories(gHome + "/" + folder, ec);
    gRunning = std::string(info.test_suite_name()) + "." + info.name();
  }
  void OnTestEnd(const testing::TestInfo&) override { gRunning.clear(); }
};

void ExitDuringTest() {
  // A death test's child is meant to end inside its test: a fork of the program ("fast" style), or the program
  // run again for the one death test ("threadsafe" style).
  if (gRunning.empty() || getpid() != gProgramPid || !GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  std::fprintf(stderr, "%s ended the test program before it finished\n", gRunning.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

void EnterTemporaryHome() {
  char tmpl[] = "/tmp/qvtest-home-XXXXXX";
  if (!mkdtemp(tmpl)) {
    perror("mkdtemp");
    std::exit(2);
  }
  gHome = tmpl;
  setenv("HOME", tmpl, 1);
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(var);
  // The instance locks (in the temporary folder and the home folder) and the IPC sockets (in the runtime
  // folder): in folders of the test program's own, so that test programs side by side never meet there.
  MakeRuntimeFolder();
  setenv("XDG_RUNTIME_DIR", (gHome + "/runtime").c_str(), 1);
  char tmp[] = "/tmp/qvtest-tmp-XXXXXX";
  if (!mkdtemp(tmp)) {
    perror("mkdtemp");
    std::exit(2);
  }
  gTmp = tmp;
  setenv("TMPDIR", tmp, 1);
  testing::UnitTest::GetInstance()->listeners().Append(new cTestLifecycle);
  gProgramPid = getpid();
  std::atexit(ExitDuringTest);
}

void KeepFolderAcrossTests(const std::string& relative) { gKeptFolders.push_back(relative); }

KeptEnvironment::KeptEnvironment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    kept.push_back({name, value != nullptr, value ? value : ""});
  }
}

KeptEnvironment::~KeptEnvironment() {
  for (const Kept& variable : kept) {
    if (variable.set)
      setenv(variable.name.c_str(), variable.value.c_str(), 1);
    else
      unsetenv(variable.name.c_str());
  }
}

namespace {

// The fields of the lines of a colon-separated account or group list.
std::vector<std::vector<std::string>> ListFields(const char* path) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, ':')) fields.push_back(field);
    if (!line.empty() && line.back() == ':') fields.emplace_back();
    lines.push_back(fields);
  }
  return lines;
}

}  // namespace

bool UserHasPrivateGroup(unsigned& gid) {
  const std::string uid = std::to_string(geteuid());
  std::string name, primary;
  const auto accounts = ListFields("/etc/passwd");
  for (const auto& fields : accounts)
    if (fields.size() > 3 && fields[2] == uid) {
      name = fields[0];
      primary = fields[3];
    }
  if (name.empty()) return false;
  for (const auto& fields : accounts)
    if (fields.size() > 3 && fields[3] == primary && fields[2] != uid) return false;
  for (const auto& fields : ListFields("/etc/group")) {
    if (fields.size() < 3 || fields[2] != primary) continue;
    if (fields[0] != name) return false;
    if (fields.size() > 3 && !fields[3].empty() && fields[3] != name) return false;
    gid = static_cast<unsigned>(std::stoul(primary));
    return true;
  }
  return false;
}

void LeaveTemporaryHome() {
  if (gHome.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(gHome, ec);
  gHome.clear();
  if (!gTmp.empty()) std::filesystem::remove_all(gTmp, ec);
  gTmp.clear();
}

ChildProcess StartProcess(const std::vector<std::string>& argv, bool withInput) {
  ChildProcess child;
  int toChild[2] = {-1, -1}, fromChild[2];
  if (withInput && pipe2(toChild, O_CLOEXEC) != 0) return child;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    if (withInput) {
      close(toChild[0]);
      close(toChild[1]);
    }
    return child;
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (withInput) dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  if (withInput) close(toChild[0]);
  close(fromChild[1]);
  if (pid < 0) {
    if (withInput) close(toChild[1]);
    close(fromChild[0]);
    return child;
  }
  child.pid = pid;
  child.in = withInput ? toChild[1] : -1;
  child.out = fromChild[0];
  return child;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
  ProcessResult result;
  ChildProcess child = StartProcess(argv, true);
  if (child.pid < 0) return result;
  // The programs run so read all of their input before they print, so writing it all first cannot deadlock.
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(child.in, input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(child.in);
  char buf[65536];
  ssize_t n;
  while ((n = read(child.out, buf, sizeof buf)) > 0) result.out.append(buf, size_t(n));
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args, const std::string& input) {
  std::string path = script.starts_with("/") ? script : SourceDir() + "/" + script;
  std::vector<std::string> argv{PythonPath(), path};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, input);
}

void AsAnotherUser(const std::function<void()>& fn) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    fn();
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's part ended with " << status;
}

}  // namespace qvtest
