// Whole regular files read into memory: every byte as it stands, whatever the size (a large file's buffer is
// advised to the system's large pages), and nothing but regular files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include "core/tools/regularfile.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace regularfile_test {

class RegularFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(qvtest::TestHome()) / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path folder_;
};

// Sizes around the 4 KiB and 2 MiB page edges and the 256 KiB stretches the reads go in, with bytes that differ
// from place to place (a zero among them).
TEST_F(RegularFileTest, EveryByteOfFilesOfAnySize) {
  const std::vector<size_t> sizes = {0,
                                     1,
                                     4095,
                                     4097,
                                     (size_t(256) << 10) - 1,
                                     size_t(256) << 10,
                                     (size_t(256) << 10) + 1,
                                     (size_t(2) << 20) - 1,
                                     (size_t(2) << 20) + 1,
                                     (size_t(7) << 20) + 12345};
  for (size_t size : sizes) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4096) % 251);
    const fs::path path = Write("file" + std::to_string(size), bytes);
    std::string read = "left over";
    ASSERT_TRUE(ReadRegularFile(path.string(), read)) << size;
    ASSERT_EQ(read.size(), size);
    EXPECT_TRUE(read == bytes) << "bytes differ in a file of " << size;
  }
}

TEST_F(RegularFileTest, OnlyRegularFiles) {
  std::string read;
  EXPECT_FALSE(ReadRegularFile((folder_ / "missing").string(), read));
  EXPECT_FALSE(ReadRegularFile(folder_.string(), read)) << "a directory";
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadRegularFile(fifo.string(), read)) << "a FIFO without a writer is not waited for";
  const fs::path link = folder_ / "dangling";
  fs::create_symlink(folder_ / "nowhere", link);
  EXPECT_FALSE(ReadRegularFile(link.string(), read));
  const fs::path target = Write("target", "a;b\r\n");
  fs::create_symlink(target, folder_ / "link");
  ASSERT_TRUE(ReadRegularFile((folder_ / "link").string(), read));
  EXPECT_EQ(read, "a;b\r\n");
}

}  // namespace regularfile_test
