// The block-image reader: header fields, validity rules and blocks of the porometer image.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "support/testsupport.h"
#include "updater/cbifile/cbifile.h"

namespace cbifile_test {

// Builds an image whose first sixteen bytes are known and whose rest is 0x5a. The version 18 is at
// byte 5, the word 0x1234 at bytes 6 and 7, and 0xdeadbeef at bytes 8 to 11, high byte first. The
// length must be at least 16, as the copy of the head does not look at it; shorter images are cut
// from a longer one.
std::vector<std::uint8_t> Header(int kind, std::size_t length) {
  std::vector<std::uint8_t> bytes(length, 0x5a);
  const std::uint8_t head[16] = {
      'F', 'W', std::uint8_t(kind), 1, 0x09, 18, 0x12, 0x34, 0xde, 0xad, 0xbe, 0xef, 0xff, 0xff, 0xff, 0xff};
  std::copy(std::begin(head), std::end(head), bytes.begin());
  return bytes;
}

TEST(UpdaterBlockImage, Validity) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
  } rows[] = {
      {"header only, 512-byte kind", Header(0x10, 32), true}, {"one byte more", Header(0x10, 33), false},
      {"two blocks", Header(0x10, 32 + 1024), true},          {"64-byte kind never", Header(0x82, 32 + 64), false},
      {"shorter than a header", Header(0x10, 31), false},
  };
  rows[4].bytes.resize(31);
  // A length is valid when whole 512-byte blocks, or none, follow the 32 header bytes: 32 + 1024
  // gives two blocks, while 33 leaves one byte over. Kind 0x82 is refused although 96 bytes hold
  // exactly one 64-byte block.
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FirmwareImage(row.bytes.data(), int(row.bytes.size())).IsValid(), row.valid);
  }
  // The three cases below each change one byte of an image that is valid as built, so the refusal
  // can only come from that byte.
  auto noFormat = Header(0x10, 32);
  noFormat[3] = 0;
  EXPECT_FALSE(FirmwareImage(noFormat.data(), 32).IsValid());
  auto notFw = Header(0x10, 32);
  notFw[1] = 'X';
  EXPECT_FALSE(FirmwareImage(notFw.data(), 32).IsValid());
  auto byte14 = Header(0x10, 32);
  byte14[14] = 0;
  EXPECT_FALSE(FirmwareImage(byte14.data(), 32).IsValid());
}

TEST(UpdaterBlockImage, HeaderFields) {
  const auto bytes = Header(0x82, 32 + 3 * 64);
  const FirmwareImage image(bytes.data(), int(bytes.size()));
  EXPECT_EQ(FirmwareImage::HeaderSize(), 32);
  EXPECT_EQ(image.GetKind(), 0x82);
  EXPECT_EQ(image.GetBlockSize(), 64);
  EXPECT_EQ(image.GetBlockCount(), 3);
  EXPECT_EQ(image.GetDeviceId(), 0x09);
  EXPECT_EQ(image.GetVersion(), 18);
  EXPECT_EQ(image.GetWord6(), 0x1234);
  EXPECT_EQ(image.GetLong8(), 0xdeadbeefu);
  EXPECT_EQ(image.GetByte12(), 0xff);
  EXPECT_TRUE(image.HasFormatByte());
  // The pointer leads into the caller's buffer and not to a copy, so the buffer has to outlive its
  // use.
  EXPECT_EQ(image.GetInitBlock(), bytes.data() + 16);
}

TEST(UpdaterBlockImage, LastPorometerBlockEndsAtTheImageEnd) {
  const std::string dir = qvtest::BinaryDir() + "/tests/updater/cbifile/images";
  ASSERT_EQ(qvtest::RunPython("tests/updater/engine/make_images.py", {dir}).status, 0);
  std::ifstream in(dir + "/porometer.bin", std::ios::binary);
  const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
  // 32 header bytes and 1264 blocks of 64 make 80928. Block 1263 thus starts at 80864 and ends
  // with the file.
  ASSERT_EQ(file.size(), 80928u);
  const FirmwareImage image(reinterpret_cast<const std::uint8_t*>(file.data()), int(file.size()));
  ASSERT_EQ(image.GetBlockCount(), 1264);
  EXPECT_EQ(image.GetBlock(1263), std::string(file.end() - 64, file.end()));
  EXPECT_EQ(image.GetBlock(0), std::string(file.begin() + 32, file.begin() + 96));
}

// Images cut short: every reader stays inside the bytes it was given (the sanitizer build sees a step
// outside), and a cut image is never complete.
TEST(UpdaterBlockImage, ShortImagesReadNothingBeyondTheirEnd) {
  const struct {
    const char* name;
    std::size_t length;
    int version;
  } rows[] = {{"FW", 2, -1}, {"twenty bytes", 20, 18}, {"header less one", 31, 18}, {"nothing", 0, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto full = Header(0x82, 32 + 64);
    // A copy of exactly the length, so that a read past it leaves the allocation.
    const std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(row.length));
    const FirmwareImage image(bytes.empty() ? nullptr : bytes.data(), int(bytes.size()));
    EXPECT_EQ(image.GetVersion(), row.version);
    EXPECT_EQ(image.GetInitBlock(), nullptr);
    EXPECT_EQ(image.GetBlockCount(), 0);
    EXPECT_EQ(image.GetBlock(0), "");
    // The long fills bytes 8 to 11 and so needs twelve bytes: the lengths 20 and 31 give it whole,
    // 2 and 0 give zero.
    EXPECT_EQ(image.GetLong8(), row.length >= 12 ? 0xdeadbeefu : 0u);
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.IsComplete(FirmwareImage::kind64));
  }
  const auto whole = Header(0x82, 32 + 2 * 64);
  const FirmwareImage image(whole.data(), int(whole.size()));
  // Completeness is asked for one kind, and it holds for 0x82 here although IsValid refuses that
  // kind.
  EXPECT_TRUE(image.IsComplete(FirmwareImage::kind64));
  EXPECT_FALSE(image.IsComplete(FirmwareImage::kind512));
  EXPECT_EQ(image.GetBlock(2), "");
  EXPECT_EQ(image.GetBlock(-1), "");
}

}  // namespace cbifile_test
