/*
 * Checks a zip from its back to its front: the end record gives the place of the directory, each
 * directory entry gives a member, and the member's data is read and unpacked in chunks. Every read
 * goes through one cFile at an explicit offset, so the directory walk and the member reads share
 * no file position. Unpacked bytes feed the CRC, the size count and, for XML parts, cXmlEnds, so
 * no member is held in memory whole. The first mismatch ends the check with false.
 */
#include "report/workbookcheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace Export {

namespace {

// Signatures are compared as Read32 assembles them, lowest byte first: 0x06054b50 stands in the
// file as 50 4b 05 06.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// These sizes cover only the fixed part of each record; names, extra fields and comments of
// variable length follow it.
constexpr size_t kEndSize = 22;
constexpr size_t kLocalSize = 30;
constexpr size_t kDirectorySize = 46;
constexpr size_t kChunk = 1 << 16;

// Joining single bytes works at any alignment and on any host byte order: 34 12 gives 0x1234. The
// caller must make sure that the bytes exist.
uint32_t Read16(const unsigned char* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
uint32_t Read32(const unsigned char* at) { return Read16(at) | Read16(at + 2) << 16; }

class cFile {
 public:
  explicit cFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~cFile() {
    if (fd >= 0) close(fd);
  }
  // The object owns the descriptor; a copy would close it a second time.
  cFile(const cFile&) = delete;
  cFile& operator=(const cFile&) = delete;

  bool Size(uint64_t& size) const {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    size = uint64_t(st.st_size);
    return true;
  }
  // pread may deliver less than asked, so the loop goes on until count is used up. End of file
  // counts as failure, just like an error.
  bool ReadAt(uint64_t offset, unsigned char* into, size_t count) const {
    while (count > 0) {
      const ssize_t n = pread(fd, into, count, off_t(offset));
      if (n <= 0) return false;
      into += n;
      offset += uint64_t(n);
      count -= size_t(n);
    }
    return true;
  }

 private:
  int fd;
};

struct cMember {
  std::string name;
  uint32_t method = 0, crc = 0, packedSize = 0, size = 0, localOffset = 0;
};

// Whether an XML part's text closes the element it opens: it keeps the head of the text and its tail.
class cXmlEnds {
 public:
  void Take(const unsigned char* bytes, size_t count) {
    if (head.size() < kHead) head.append(reinterpret_cast<const char*>(bytes), std::min(count, kHead - head.size()));
    tail.append(reinterpret_cast<const char*>(bytes), count);
    // Cutting only above 8192 bytes avoids moving the text at every call, yet at least the last
    // 4096 bytes, or the whole shorter text, remain.
    if (tail.size() > 2 * kTail) tail.erase(0, tail.size() - kTail);
  }
  bool Whole() const {
    size_t at = 0;
    // The declaration and processing instructions before the element.
    while ((at = head.find_first_not_of(" \t\r\n", at)) != std::string::npos && head.compare(at, 2, "<?") == 0) {
      at = head.find("?>", at);
      if (at == std::string::npos) return false;
      at += 2;
    }
    if (at == std::string::npos || head[at] != '<') return false;
    const size_t nameEnd = head.find_first_of(" \t\r\n/>", at + 1);
    if (nameEnd == std::string::npos || nameEnd == at + 1) return false;
    // For "<a b='1'>" the name is "a", so the text has to end with "</a>", trailing white space
    // aside.
    const std::string name = head.substr(at + 1, nameEnd - at - 1);
    std::string_view text(tail);
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
    const std::string close = "</" + name + ">";
    if (text.size() >= close.size() && text.substr(text.size() - close.size()) == close) return true;
    // An element without content: the whole text is its tag.
    const size_t tagEnd = head.find('>', nameEnd);
    // This accepts "<a/>" followed by white space only. The head must be below its limit, as only
    // then does it hold the whole text.
    return tagEnd != std::string::npos && head[tagEnd - 1] == '/' &&
           head.find_first_not_of(" \t\r\n", tagEnd + 1) == std::string::npos && head.size() < kHead;
  }

 private:
  static constexpr size_t kHead = 4096;
  static constexpr size_t kTail = 4096;
  std::string head;
  std::string tail;
};

bool IsXmlPart(const std::string& name) {
  return name.ends_with(".xml") || name.ends_with(".rels");
}

// The member's bytes inflate to its size and CRC, and an XML part is whole.
bool MemberIsWhole(const cFile& file, uint64_t fileSize, const cMember& member) {
  unsigned char local[kLocalSize];
  if (!file.ReadAt(member.localOffset, local, kLocalSize) || Read32(local) != kLocalSignature) return false;
  // The data starts after the local header's own name and extra field, whose lengths can differ
  // from the directory's: offset 0, a name of 19 and no extra field give 49. Sizes and CRC come
  // from the directory, since a zip may leave them zero in the local header.
  uint64_t at = uint64_t(member.localOffset) + kLocalSize + Read16(local + 26) + Read16(local + 28);
  if (at + member.packedSize > fileSize) return false;
  if (member.method != 0 && member.method != Z_DEFLATED) return false;
  const bool xml = IsXmlPart(member.name);
  cXmlEnds ends;
  uLong crc = crc32(0, nullptr, 0);
  uint64_t produced = 0;
  std::vector<unsigned char> in(kChunk), out(kChunk);
  z_stream stream{};
  // Negative window bits select raw deflate data without a zlib header, as zip members hold it.
  // From here on failures go through ok rather than a return, so that inflateEnd is reached.
  if (member.method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  const auto take = [&](const unsigned char* bytes, size_t count) {
    crc = crc32(crc, bytes, uInt(count));
    produced += count;
    if (xml) ends.Take(bytes, count);
  };
  uint64_t left = member.packedSize;
  int status = Z_OK;
  bool ok = true;
  while (ok && left > 0) {
    const size_t count = size_t(std::min<uint64_t>(left, kChunk));
    ok = file.ReadAt(at, in.data(), count);
    at += count;
    left -= count;
    if (!ok) break;
    if (member.method == 0) {
      take(in.data(), count);
      continue;
    }
    stream.next_in = in.data();
    stream.avail_in = uInt(count);
    // One input chunk can unpack to more than one output buffer, so inflate runs again until the
    // input is used up.
    while (ok && stream.avail_in > 0 && status != Z_STREAM_END) {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      status = inflate(&stream, Z_NO_FLUSH);
      ok = status == Z_OK || status == Z_STREAM_END;
      take(out.data(), out.size() - stream.avail_out);
    }
    // Bytes after the end of the deflated stream belong to no member.
    ok = ok && !(status == Z_STREAM_END && (stream.avail_in > 0 || left > 0));
  }
  if (member.method == Z_DEFLATED) {
    // What the last input left inside the inflater; a stream cut short ends without its last block.
    while (ok && status != Z_STREAM_END) {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      status = inflate(&stream, Z_NO_FLUSH);
      const size_t made = out.size() - stream.avail_out;
      take(out.data(), made);
      // With no input left, a call that yields nothing can never reach the end of the stream;
      // treating it as failure also keeps this loop from running forever.
      ok = status == Z_STREAM_END || (status == Z_OK && made > 0);
    }
    inflateEnd(&stream);
  }
  return ok && produced == member.size && crc == member.crc && (!xml || ends.Whole());
}

}  // namespace

bool IsWholeWorkbook(const std::string& path) {
  const cFile file(path);
  uint64_t size = 0;
  // A file shorter than the end record is refused first, since tailSize - kEndSize below would
  // wrap around.
  if (!file.Size(size) || size < kEndSize) return false;
  // The end record, found from the back past a comment of at most 64 KiB.
  const size_t tailSize = size_t(std::min<uint64_t>(size, kEndSize + 0xffff));
  std::vector<unsigned char> tail(tailSize);
  if (!file.ReadAt(size - tailSize, tail.data(), tailSize)) return false;
  size_t end = tailSize - kEndSize + 1;
  // The comment length must lead exactly to the end of the file, which rules out most chance
  // signatures inside a comment. If none fits, end wraps to size_t(-1).
  while (end-- > 0)
    if (Read32(&tail[end]) == kEndSignature && end + kEndSize + Read16(&tail[end + 20]) == tailSize) break;
  if (end == size_t(-1)) return false;
  const unsigned char* record = &tail[end];
  const uint32_t count = Read16(record + 10);
  const uint32_t directorySize = Read32(record + 12);
  const uint32_t directoryOffset = Read32(record + 16);
  // The directory must end right where the end record starts: offset 9000 and size 600 need the
  // record at 9600. This also bounds directorySize by the file size before the buffer is
  // allocated.
  if (count == 0 || Read16(record + 8) != count || uint64_t(directoryOffset) + directorySize != size - tailSize + end)
    return false;
  std::vector<unsigned char> directory(directorySize);
  if (!file.ReadAt(directoryOffset, directory.data(), directorySize)) return false;
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + kDirectorySize > directory.size() || Read32(&directory[at]) != kDirectorySignature) return false;
    const unsigned char* entry = &directory[at];
    cMember member;
    member.method = Read16(entry + 10);
    member.crc = Read32(entry + 16);
    member.packedSize = Read32(entry + 20);
    member.size = Read32(entry + 24);
    const size_t nameLength = Read16(entry + 28);
    const size_t extra = Read16(entry + 30) + size_t(Read16(entry + 32));
    member.localOffset = Read32(entry + 42);
    // The lengths come from the file, so they are checked against the directory before the name is
    // copied.
    if (at + kDirectorySize + nameLength + extra > directory.size()) return false;
    member.name.assign(reinterpret_cast<const char*>(entry + kDirectorySize), nameLength);
    at += kDirectorySize + nameLength + extra;
    if (!MemberIsWhole(file, size, member)) return false;
  }
  // Bytes left over mean that the entry count and the directory size disagree.
  return at == directory.size();
}

}  // namespace Export
