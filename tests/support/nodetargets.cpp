#include "support/nodetargets.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/types.h>
#include <unistd.h>

namespace qvtest {
namespace {

namespace fs = std::filesystem;

enum eNode { nd_TakesAll, nd_DiskFull, nd_Block, nd_FifoRead, nd_FifoSlow, nd_FifoUnread, nd_Socket };

struct cNodeRow {
  const char* name;
  eNode node;
  bool viaLink;
  bool takesBytes;          // the user's file: the save succeeds, the node took its bytes
  bool othersNode = false;  // the node belongs to another user (nobody), who may read what it takes
};

const cNodeRow kRows[] = {
    {"a device that takes every byte", nd_TakesAll, false, true},
    {"a device that is always full", nd_DiskFull, false, false},
    {"a block device", nd_Block, false, false},
    {"a FIFO with a reader", nd_FifoRead, false, true},
    {"a FIFO nobody reads", nd_FifoUnread, false, false},
    {"a socket", nd_Socket, false, false},
    {"a link to a device that takes every byte", nd_TakesAll, true, true},
    {"a link to a device that is always full", nd_DiskFull, true, false},
    {"a link to a block device", nd_Block, true, false},
    {"a link to a FIFO with a reader", nd_FifoRead, true, true},
    {"a link to a FIFO nobody reads", nd_FifoUnread, true, false},
    {"a link to a socket", nd_Socket, true, false},
    // Each pause of the reader is short, the whole save is not: it gets a few seconds in all.
    {"a FIFO read slowly", nd_FifoSlow, false, true},
    {"another user's FIFO with a reader", nd_FifoRead, false, false, true},
    {"a link to another user's FIFO with a reader", nd_FifoRead, true, false, true},
    {"another user's device that takes every byte", nd_TakesAll, false, false, true},
};

// A save that has not returned by then waits on something: a hang, not a slow machine.
constexpr auto kHang = std::chrono::seconds(60);
// The save gives a FIFO or device 3 s in all; the rest is room for a slow, busy machine.
constexpr auto kNodeBound = std::chrono::seconds(6);
// The slow reader: a pipe of one page, read a page at a time with pauses under 2 s. Within the save's bound
// it takes a few pages; a save of this size cannot get through.
constexpr int kSlowPipe = 4096;
constexpr auto kSlowPause = std::chrono::milliseconds(1500);
constexpr size_t kSlowCannotTake = 64 * 1024;
constexpr uid_t kNobody = 65534;

mode_t KindOf(eNode node) {
  switch (node) {
    case nd_TakesAll:
    case nd_DiskFull: return S_IFCHR;
    case nd_Block: return S_IFBLK;
    case nd_FifoRead:
    case nd_FifoSlow:
    case nd_FifoUnread: return S_IFIFO;
    case nd_Socket: return S_IFSOCK;
  }
  return 0;
}

bool IsDevice(eNode node) { return KindOf(node) == S_IFCHR || KindOf(node) == S_IFBLK; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the node; false when this user may not make or open such a device (not root, or a container's
// device rules), and the row is skipped.
bool MakeNode(eNode node, const std::string& path, int& socketFd) {
  switch (node) {
    // The numbers of the system's "null" and "full" devices; a block device of number 0:0 has no driver, so
    // that nothing could reach a disk even if a save opened it.
    case nd_TakesAll:
    case nd_DiskFull: {
      if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, node == nd_TakesAll ? 3 : 7)) != 0) return false;
      const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return false;
      close(fd);
      return true;
    }
    case nd_Block: return mknod(path.c_str(), S_IFBLK | 0666, makedev(0, 0)) == 0;
    case nd_FifoRead:
    case nd_FifoSlow:
    case nd_FifoUnread: return mkfifo(path.c_str(), 0666) == 0;
    case nd_Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      return socketFd >= 0 && bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             listen(socketFd, 1) == 0;
    }
  }
  return false;
}

// The reading end of a FIFO, open before the save starts, so that the save finds a reader; it takes what
// comes until the writer hangs up, or until Stop when no writer came.
class cFifoReader {
 public:
  cFifoReader(const std::string& path, bool slow)
      : fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), slow(slow) {
    if (fd >= 0 && slow && fcntl(fd, F_SETPIPE_SZ, kSlowPipe) < 0) {
      close(fd);
      fd = -1;
    }
    if (fd >= 0) thread = std::thread([this] { Run(); });
  }
  ~cFifoReader() { Stop(); }
  cFifoReader(const cFifoReader&) = delete;
  cFifoReader& operator=(const cFifoReader&) = delete;
  bool Opened() const { return fd >= 0; }
  std::string Stop() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (fd >= 0) close(fd);
    fd = -1;
    return bytes;
  }

 private:
  void Run() {
    for (;;) {
      // Read before the wait: once the save has returned, its bytes are all in the pipe before this wait
      // begins, so a wait that finds none after the stop means there are none.
      const bool stopping = stop;
      pollfd wait{fd, POLLIN, 0};
      const int ready = poll(&wait, 1, 50);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        if (stopping || ready < 0) return;
        continue;
      }
      if ((wait.revents & POLLIN) == 0) return;  // the writer hung up with nothing left
      char buffer[65536];
      const ssize_t n = read(fd, buffer, slow ? size_t(kSlowPipe) : sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, size_t(n));
        // Once the save has returned, the rest is taken at once.
        const auto resume = std::chrono::steady_clock::now() + kSlowPause;
        while (slow && !stop && std::chrono::steady_clock::now() < resume)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        return;
      }
    }
  }

  int fd;
  bool slow;
  std::atomic<bool> stop{false};
  std::string bytes;
  std::thread thread;
};

// Runs the save on a thread of its own, so that a save that waits fails the row instead of the whole run; a
// FIFO it waits on is opened from this side to let it go.
bool SaveReturns(const cNodeSaver& saver, const std::string& path, const std::string& node, std::string& told) {
  std::packaged_task<std::string()> task([&] { return saver.save(path); });
  std::future<std::string> result = task.get_future();
  std::thread running(std::move(task));
  const bool returned = result.wait_for(kHang) == std::future_status::ready;
  while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }
  running.join();
  told = result.get();
  return returned;
}

}  // namespace

void SaveOverEveryNodeKind(const std::string& parent, const cNodeSaver& saver) {
  static int runs = 0;
  const fs::path folder = fs::path(parent) / ("nodes" + std::to_string(++runs));
  fs::create_directories(folder);
  const std::string plain = (folder / "plain").string();
  const std::string reference = saver.save(plain);
  ASSERT_EQ(reference, "") << "a save into a plain file";
  const std::string bytes = ReadAll(plain);
  ASSERT_FALSE(bytes.empty());
  const bool root = geteuid() == 0;
  // Rows this user cannot set up, with the reason: the test shows as skipped with them, so that a run by hand
  // says what it did not check (the rows it did check still fail it).
  std::vector<std::string> unchecked;
  int n = 0;
  for (const cNodeRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const std::string node = (folder / ("n" + std::to_string(++n))).string();
    const std::string path = row.viaLink ? (folder / ("link" + std::to_string(n))).string() : node;
    int socketFd = -1;
    if ((IsDevice(row.node) || row.othersNode) && !root) {
      unchecked.push_back(std::string(row.name) + (IsDevice(row.node) ? ": making a device needs root"
                                                                      : ": giving a node to another user needs root"));
      continue;
    }
    if (!MakeNode(row.node, node, socketFd)) {
      const std::string reason = std::strerror(errno);
      if (socketFd >= 0) close(socketFd);
      EXPECT_TRUE(IsDevice(row.node)) << "could not make the node: " << reason;
      if (IsDevice(row.node)) unchecked.push_back(std::string(row.name) + ": could not make or open it: " + reason);
      continue;
    }
    if (row.othersNode) ASSERT_EQ(chown(node.c_str(), kNobody, kNobody), 0);
    if (row.viaLink) fs::create_symlink(node, path);
    std::unique_ptr<cFifoReader> reader;
    if (row.node == nd_FifoRead || row.node == nd_FifoSlow) {
      reader = std::make_unique<cFifoReader>(node, row.node == nd_FifoSlow);
      ASSERT_TRUE(reader->Opened());
    }
    std::string told;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SaveReturns(saver, path, node, told)) << "the save waited";
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNodeBound) << "the save held the program too long";
    const std::string received = reader ? reader->Stop() : std::string();
    // A slow reader of a save that fits its pipe and a few pauses takes it; of a larger one, a part at most.
    const bool slowAndLarge = row.node == nd_FifoSlow && bytes.size() > kSlowCannotTake;
    const bool written = row.node == nd_FifoSlow && !saver.ownFile && bytes.size() > kSlowPipe
                             ? !slowAndLarge && told.empty()
                             : row.takesBytes && !saver.ownFile && !slowAndLarge;
    if (written) {
      EXPECT_EQ(told, "");
    } else {
      const std::vector<std::string> failures = saver.failures(path);
      EXPECT_TRUE(std::find(failures.begin(), failures.end(), told) != failures.end()) << "told: " << told;
    }
    if (reader && written && saver.bytesVary) {
      // A time stamp of another second compresses to a byte more or less.
      EXPECT_NEAR(double(received.size()), double(bytes.size()), 64.0);
    } else if (reader && written) {
      EXPECT_EQ(received, bytes);
    } else if (row.node == nd_FifoSlow && !saver.ownFile) {
      EXPECT_LT(received.size(), bytes.size()) << "a part at most";
    } else if (reader) {
      EXPECT_EQ(received, "");
    }
    struct stat st {};
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, KindOf(row.node));
    if (row.viaLink) {
      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_EQ(fs::read_symlink(path), fs::path(node));
    }
    if (socketFd >= 0) close(socketFd);
  }
  // No hidden copy is left beside the nodes.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  if (!unchecked.empty()) {
    std::string rows;
    for (const std::string& line : unchecked) rows += "\n  " + line;
    GTEST_SKIP() << "rows not checked:" << rows;
  }
}

}  // namespace qvtest
