// One row of the report: a mark, a comment or device line, or the measures that share one measure number.
// A data set holds a row for about every measure, so a row is small: its tag is an index into the tags that
// rows have shown, and its first two device numbers live inside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <wx/string.h>

#include "data/recordpool.h"

// A tag of the report's rows, read as its text. Equal texts share one index for the life of the program.
class cRowTag {
 public:
  cRowTag() = default;
  cRowTag(const wxString& text) : index(IndexOf(text)) {}  // NOLINT: a tag stands where its text did
  cRowTag& operator=(const wxString& text) {
    index = IndexOf(text);
    return *this;
  }

  const wxString& Text() const;
  operator const wxString&() const { return Text(); }  // NOLINT: read as the text
  std::string utf8_string() const { return Text().utf8_string(); }
  bool empty() const { return index == 0; }
  bool operator==(const cRowTag& other) const { return index == other.index; }
  bool operator==(const wxString& text) const { return Text() == text; }
  bool operator==(const char* text) const { return Text() == text; }
  bool operator==(const wchar_t* text) const { return Text() == text; }
  // The tag a row shows once a record of newTag joins it: the better-ranked of the known tags, and "F" and
  // "FO" together give "F/FO".
  cRowTag JoinedWith(const cRowTag& newTag) const;

 private:
  explicit cRowTag(uint16_t index) : index(index) {}
  // The rank among the known tags of measure rows, best first; -1 for another tag.
  int Rank() const;
  static uint16_t IndexOf(const wxString& text);
  uint16_t index = 0;  // 0 is the empty tag
};

// The device numbers of a row in the order they came; the first two need no heap block.
class cDeviceList {
 public:
  cDeviceList() = default;
  cDeviceList(const cDeviceList& other);
  cDeviceList& operator=(const cDeviceList& other);
  ~cDeviceList();

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const int* begin() const { return count > kInline ? heap : local; }
  const int* end() const { return begin() + count; }
  int operator[](size_t i) const { return begin()[i]; }
  void push_back(int device);
  bool operator==(const std::vector<int>& other) const { return std::vector<int>(*this) == other; }
  operator std::vector<int>() const { return {begin(), end()}; }  // NOLINT: read as a vector

 private:
  static constexpr uint32_t kInline = 2;
  union {
    int local[kInline];
    int* heap;  // beyond kInline: room for the count rounded up to a power of two
  };
  uint32_t count = 0;
};

struct cReportRow {
  // A measure row with one record.
  cReportRow(int line, int measureNumber, int deviceNumber, bool pulseTrace, const cRowTag& tag);
  // A row for one mark or comment.
  explicit cReportRow(int line) : reportLine(line) {}
  QV_RECORD_POOL_OPERATORS

  // The lower-ranked of the two tags of a row; "F" and "FO" together give "F/FO".
  void AddTag(const cRowTag& newTag);
  void AddDeviceNumber(int device);

  int reportLine = 0;     // position in the report lines of the row's first record
  int measureNumber = 0;  // 0 for rows that are no measure rows
  int count = 1;          // records merged into the row
  bool measureRow = false;
  bool hasPulseTrace = false;
  cRowTag tag;
  cDeviceList deviceNumbers;
};
