// The ring-buffer memory download that a device class adds beside its device base: the block texts received
// so far, the download range and the requests still to send. The device class fills the hooks: how a block is
// requested, how a block becomes a record, what happens at the end.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>
#include <wx/string.h>

#include "devices/downloadend.h"
#include "devices/downloadparser.h"

class cMemoryDeviceHelper {
 public:
  // blocksPerReply: equal blocks in one reply; ringSize: blocks in the instrument's ring; leastWidth: the
  // characters of the fields a block is read for, 0 when a reply's text is split evenly without a check.
  cMemoryDeviceHelper(int blocksPerReply, int ringSize, int leastWidth = 0);
  virtual ~cMemoryDeviceHelper() = default;

  // Requests the range block by block (a range with last < first wraps around the ring end); the download
  // finishes after the reply that holds the last block.
  virtual void StartMemoryDownload(int first, int last);
  // One reply: its first block number and the texts of its blocks, one after the other; block numbers wrap at
  // the ring end. A first block outside the ring ends a running download as damaged and is otherwise ignored.
  // With a least width, a block is the reply's text divided by the blocks per reply (rounded up, so that a
  // last block short by a few characters is seen as cut); a reply whose blocks are narrower than this
  // device's earlier ones (or, before any, than the least width), or wider, is taken as damaged: it keeps
  // the blocks it holds whole and the rest is asked for again, until the device has sent the same reply three
  // times. A block of the range is parsed once per download however often it comes.
  virtual void OnMemoryBlocks(int first, const wxString& text);

  // Ends a running download at once; the end signal still goes out and the warning says how far it came.
  void CancelMemoryDownload(eDownloadEnd why = eDownloadEnd::Aborted);
  void InvalidateMemoryBlock(int block);
  // Forgets every block and ends a download without its end signal (the memory itself is being cleared).
  void ClearMemoryCache();

  bool IsMemoryDownloadRunning() const { return running; }
  int CurrentMemoryBlock() const { return currentBlock; }
  // Blocks of the range parsed in the running or the last download, and how many the range holds.
  int MemoryBlocksReceived() const { return blocksReceived; }
  int MemoryBlocksExpected() const { return RangeBlockCount(rangeFirst, rangeLast); }
  // The number of blocks from first to last, around the ring end when last < first.
  int RangeBlockCount(int first, int last) const;
  bool IsInDownloadRange(int block) const;
  // The stored text of a block, empty when it has not arrived.
  wxString MemoryBlockText(int block) const;
  int BlocksPerReply() const { return blocksPerReply; }
  int RingSize() const { return ringSize; }
  // The block width of this device's last accepted reply, 0 before the first.
  int BlockWidth() const { return blockWidth; }

  // The ring layout of the device's memory-layout reply and the complete-download flag, kept for the device
  // class.
  int layoutFirst = 0;
  int layoutSecond = 0;
  int layoutThird = 0;
  bool completeDownload = false;

 protected:
  // Sends the request for one block (a virtual device sends nothing).
  virtual void RequestMemoryBlock(int block) = 0;
  // Posts "MemContent" for one block; the helper never calls it.
  virtual void ShowMemoryBlock(int block, const wxString& text) = 0;
  // Turns one block into a record, delivers it and steps the progress window.
  virtual void ParseMemoryBlock(int block, const wxString& text) = 0;
  // The end signal of the download: "DownloadFinished", the progress window closed.
  virtual void OnMemoryDownloadFinished() = 0;
  // A download ended before its last block; the text says so, the device class posts it as its warning.
  virtual void WarnIncompleteDownload(const wxString& text) = 0;

  // For a device class that walks its own block chain: the download runs over the range (counted as
  // RangeBlockCount) and ends through CancelMemoryDownload, Complete for a whole range; nothing is requested.
  void BeginOwnMemoryDownload(int first, int last);
  void CountOwnMemoryBlock() { ++blocksReceived; }

  // For the device class's block parser; its counts are reset when a download starts.
  cDownloadParserContext parser;

 private:
  void RequestNextQueued();
  // The width of one block of the reply, and the blocks it holds in full at that width.
  struct cReplyBlocks {
    size_t width;
    int whole;
  };
  cReplyBlocks SplitReply(int first, const wxString& text);

  std::vector<wxString> blockTexts;
  std::deque<int> requestQueue;
  int currentBlock = -1;
  int blocksPerReply;
  int rangeFirst = 0;
  int rangeLast = -1;
  bool running = false;
  int ringSize;
  int leastWidth;
  int blockWidth = 0;
  // The first block and length of the last reply that did not split at the device's width, and how often
  // in a row it came.
  int cutFirst = -1;
  size_t cutLength = 0;
  int sameCutReplies = 0;
  int blocksReceived = 0;
  std::vector<bool> parsedInDownload;  // by block number, for the running download
  int cutRetries = 0;                  // replies in a row that held no whole block
};
