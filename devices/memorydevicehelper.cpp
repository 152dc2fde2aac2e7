#include "devices/memorydevicehelper.h"

#include <algorithm>

namespace {

// Replies in a row without one whole block before the download ends as damaged.
constexpr int kCutReplyRetries = 3;

}  // namespace

cMemoryDeviceHelper::cMemoryDeviceHelper(int blocksPerReply, int ringSize, int blockWidth)
    : blocksPerReply(blocksPerReply > 0 ? blocksPerReply : 1),
      ringSize(ringSize),
      blockWidth(std::max(0, blockWidth)) {}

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
}

int cMemoryDeviceHelper::WholeBlocks(const wxString& text) const {
  if (blockWidth == 0) return blocksPerReply;
  return int(std::min(text.length() / size_t(blockWidth), size_t(blocksPerReply)));
}

void cMemoryDeviceHelper::OnMemoryBlocks(int first, const wxString& text) {
  // A block number outside the ring would make the cache grow to it: the reply is damaged.
  if (first < 0 || first >= ringSize) {
    CancelMemoryDownload(eDownloadEnd::Damaged);
    return;
  }
  const size_t width = blockWidth > 0 ? size_t(blockWidth) : text.length() / size_t(blocksPerReply);
  const int whole = WholeBlocks(text);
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
