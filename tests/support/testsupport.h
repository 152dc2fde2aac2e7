// What every test program shares: where the tree is, a private HOME, and Debian's python3 for reference values.
#pragma once
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvtest {

std::string SourceDir();   // the project's source tree
std::string BinaryDir();   // the build folder; generated reference data goes below it
std::string TestHome();    // the temporary HOME of this test run
std::string PythonPath();  // /usr/bin/python3, whatever python3 comes first on PATH

// The bytes of every input that the tree keeps for a fuzz target (fuzz/corpus/<target>/), in file-name order.
std::vector<std::string> ReadFuzzCorpus(const std::string& target);

// Points HOME (and the XDG folders) at a fresh temporary folder; the test mains call it before wx starts.
void EnterTemporaryHome();
void LeaveTemporaryHome();
// A folder below HOME (a relative path) that each test still finds, empty, though the HOME is emptied between
// tests: for what the toolkit keeps open there for the whole process.
void KeepFolderAcrossTests(const std::string& relative);

// Environment variables that a test changes, given back as they were (set or unset) when the object ends: the
// test program's own TMPDIR and XDG_RUNTIME_DIR keep its locks and sockets apart from other test programs'.
class KeptEnvironment {
 public:
  explicit KeptEnvironment(std::initializer_list<const char*> names);
  ~KeptEnvironment();
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;

 private:
  struct Kept {
    std::string name;
    bool set;
    std::string value;
  };
  std::vector<Kept> kept;
};

// True when the user this process runs as has a private group (named as the user, the user's primary group,
// no other member, nobody else's primary group), read from the account and group lists themselves; gid is set
// to it. Rows about such a group skip without one.
bool UserHasPrivateGroup(unsigned& gid);

// A time-out measured by the steady clock: a wait lasts the time it names however long each turn of its loop takes,
// on a fast machine and on a slow, busy one alike. Never count turns, polls or sleeps for elapsed time.
class Deadline {
 public:
  explicit Deadline(int ms) : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
  bool Passed() const { return std::chrono::steady_clock::now() >= end; }

 private:
  std::chrono::steady_clock::time_point end;
};

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the program could not run or was killed
  std::string out;  // its standard output
};

// A child process with pipes to its standard input (-1 when not asked for) and from its standard output.
struct ChildProcess {
  int pid = -1;
  int in = -1;
  int out = -1;
};
ChildProcess StartProcess(const std::vector<std::string>& argv, bool withInput);

// Runs a program to its end with the input on its standard input, and gathers its standard output.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

// Runs a python3 script, a path relative to the source tree, with arguments and optional standard input.
ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args = {},
                        const std::string& input = {});

// Runs fn in a child process, as the user "nobody" when the test runs as root (as the tests do), so that what it
// does comes from a second user; otherwise as this user. fn's failures (a nonzero _exit, a fatal signal) fail
// the calling test; gtest assertions inside fn do not reach the parent, so fn reports by its exit status.
void AsAnotherUser(const std::function<void()>& fn);

}  // namespace qvtest
