#include "devices/memorydevicehelper.h"

#include <algorithm>

namespace {

// Replies in a row without one whole block before the download ends as damaged.
constexpr int kCutReplyRetries = 3;
// The times one reply that does not split at the device's width must come before it is read as it splits.
constexpr int kSameReplyTaken = 3;

}  // namespace

cMemoryDeviceHelper::cMemoryDeviceHelper(int blocksPerReply, int ringSize, int leastWidth)
    : blocksPerReply(blocksPerReply > 0 ? blocksPerReply : 1),
      ringSize(ringSize),
      leastWidth(std::max(0, leastWidth)) {}

int cMemoryDeviceHelper::RangeBlockCount(int first, int last) const {
  if (ringSize <= 0) return 0;
  return ((last - first) % ringSize + ringSize) % ringSize + 1;
}

bool cMemoryDeviceHelper::IsInDownloadRange(int block) const {
  if (rangeFirst <= rangeLast) return block >= rangeFirst && block <= rangeLast;
  return block >= rangeFirst || block <= rangeLast;
}

wxString cMemoryDeviceHelper::MemoryBlockText(int block) const {
  return block >= 0 && size_t(block) < blockTexts.size() ? blockTexts[size_t(block)] : wxString();
}

// Every reply carries blocksPerReply blocks, so the range is asked for every blocksPerReply-th block from
// the first, around the ring end; the reply to the last request holds the last block.
void cMemoryDeviceHelper::StartMemoryDownload(int first, int last) {
  if (ringSize <= 0) return;
  first = ((first % ringSize) + ringSize) % ringSize;
  last = ((last % ringSize) + ringSize) % ringSize;
  BeginOwnMemoryDownload(first, last);
  const int requests = (RangeBlockCount(first, last) + blocksPerReply - 1) / blocksPerReply;
  for (int k = 1; k < requests; ++k)
    requestQueue.push_back(int((int64_t(first) + int64_t(k) * blocksPerReply) % ringSize));
  currentBlock = first;
  RequestMemoryBlock(first);
}

void cMemoryDeviceHelper::BeginOwnMemoryDownload(int first, int last) {
  running = true;
  parser.ResetCounts();
  rangeFirst = first;
  rangeLast = last;
  blocksReceived = 0;
  requestQueue.clear();
  currentBlock = -1;
  parsedInDownload.assign(size_t(std::max(0, ringSize)), false);
  cutRetries = 0;
  cutFirst = -1;
  sameCutReplies = 0;
}

// A device sends its blocks at one width, which its replies tell: a reply whose blocks come out narrower lost
// characters and one whose blocks come out wider gained some. Such a reply keeps the blocks it holds whole at
// this device's width, none before the width is known, and counts as what the device sends once it comes the
// same again and again, which a damage on the line would not.
cMemoryDeviceHelper::cReplyBlocks cMemoryDeviceHelper::SplitReply(int first, const wxString& text) {
  const size_t length = text.length();
  const size_t perReply = size_t(blocksPerReply);
  if (leastWidth == 0) return {length / perReply, blocksPerReply};
  const size_t width = (length + perReply - 1) / perReply;
  const size_t expected = size_t(blockWidth > 0 ? blockWidth : leastWidth);
  const bool fits = blockWidth > 0 ? width == expected : width >= expected;
  if (!fits) {
    if (first == cutFirst && length == cutLength) {
      ++sameCutReplies;
    } else {
      cutFirst = first;
      cutLength = length;
      sameCutReplies = 1;
    }
  }
  if (width > 0 && (fits || sameCutReplies >= kSameReplyTaken)) {
    blockWidth = int(width);
    cutFirst = -1;
    sameCutReplies = 0;
    return {width, int(length / width)};
  }
  if (blockWidth == 0 || width > expected) return {expected, 0};
  return {expected, int(length / expected)};
}

void cMemoryDeviceHelper::OnMemoryBlocks(int first, const wxString& text) {
  // A block number outside the ring would make the cache grow to it: the reply is damaged.
  if (first < 0 || first >= ringSize) {
    CancelMemoryDownload(eDownloadEnd::Damaged);
    return;
  }
  const auto [width, whole] = SplitReply(first, text);
  if (blockTexts.size() < size_t(ringSize)) blockTexts.resize(size_t(ringSize));
  for (int j = 0; j < whole; ++j) {
    const int number = (first + j) % ringSize;
    blockTexts[size_t(number)] = text.Mid(size_t(j) * width, width);
    if (running && IsInDownloadRange(number) && !parsedInDownload[size_t(number)]) {
      parsedInDownload[size_t(number)] = true;
      ++blocksReceived;
      ParseMemoryBlock(number, blockTexts[size_t(number)]);
    }
  }
  if (!requestQueue.empty()) {
    for (auto it = requestQueue.begin(); it != requestQueue.end(); ++it) {
      if (*it == first) {
        requestQueue.erase(it);
        break;
      }
    }
  }
  // The rest of a reply cut short is asked for again, before the next request, while it holds blocks of the
  // range that have not come yet.
  if (running && whole < blocksPerReply) {
    cutRetries = whole == 0 ? cutRetries + 1 : 0;
    if (cutRetries > kCutReplyRetries) {
      CancelMemoryDownload(eDownloadEnd::Damaged);
      return;
    }
    for (int j = whole; j < blocksPerReply; ++j) {
      const int number = (first + j) % ringSize;
      if (IsInDownloadRange(number) && !parsedInDownload[size_t(number)]) {
        requestQueue.push_front((first + whole) % ringSize);
        break;
      }
    }
  }
  if (!requestQueue.empty()) {
    RequestNextQueued();
    return;
  }
  currentBlock = -1;
  if (running) {
    running = false;
    OnMemoryDownloadFinished();
  }
}

void cMemoryDeviceHelper::CancelMemoryDownload(eDownloadEnd why) {
  if (!running) return;
  requestQueue.clear();
  currentBlock = -1;
  running = false;
  if (why != eDownloadEnd::Complete)
    WarnIncompleteDownload(
        IncompleteDownloadText("memory download", why, blocksReceived, MemoryBlocksExpected(), "blocks"));
  OnMemoryDownloadFinished();
}

void cMemoryDeviceHelper::InvalidateMemoryBlock(int block) {
  if (block == -1) return;
  if (block >= 0 && size_t(block) < blockTexts.size()) blockTexts[size_t(block)].clear();
  if (!requestQueue.empty() && currentBlock == -1) RequestNextQueued();
}

void cMemoryDeviceHelper::ClearMemoryCache() {
  currentBlock = -1;
  running = false;
  blockTexts.clear();
  requestQueue.clear();
}

void cMemoryDeviceHelper::RequestNextQueued() {
  currentBlock = requestQueue.front();
  requestQueue.pop_front();
  RequestMemoryBlock(currentBlock);
}
