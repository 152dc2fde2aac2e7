#include "data/reportrow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// The known tags of measure rows, best first, then the pair that "F" and "FO" make: they hold the indexes from
// 1 on, so that a rank is read from the index.
const wchar_t* const kKnownTags[] = {L"FO", L"F", L"P", L"AFO", L"AF", L"PEX", L"LM", L"LM5", L"PH", L"US", L"AA", L"*"};
constexpr int kKnownCount = int(std::size(kKnownTags));
constexpr uint16_t kIndexF = 2, kIndexFO = 1, kIndexFFO = kKnownCount + 1;

// Every tag shown so far; an index stays valid for the life of the program.
struct cTagTexts {
  std::mutex lock;
  std::deque<wxString> texts;  // index 0 is the empty tag
  cTagTexts() {
    texts.emplace_back();
    for (const wchar_t* tag : kKnownTags) texts.emplace_back(tag);
    texts.emplace_back(L"F/FO");
  }
};

cTagTexts& TagTexts() {
  static auto* tags = new cTagTexts;  // never freed: rows that outlive everything else still read it
  return *tags;
}

}  // namespace

uint16_t cRowTag::IndexOf(const wxString& text) {
  if (text.empty()) return 0;
  // The tag of the last call: a load asks for the same few tags over and over.
  thread_local wxString lastText;
  thread_local uint16_t lastIndex = 0;
  if (lastIndex != 0 && text == lastText) return lastIndex;
  cTagTexts& tags = TagTexts();
  std::lock_guard<std::mutex> hold(tags.lock);
  auto found = std::find(tags.texts.begin() + 1, tags.texts.end(), text);
  if (found == tags.texts.end()) {
    // More distinct tags than an index holds cannot come from the record classes; the last one is reused.
    if (tags.texts.size() > UINT16_MAX) return uint16_t(UINT16_MAX);
    found = tags.texts.insert(tags.texts.end(), text);
  }
  lastText = text;
  lastIndex = uint16_t(found - tags.texts.begin());
  return lastIndex;
}

const wxString& cRowTag::Text() const {
  cTagTexts& tags = TagTexts();
  std::lock_guard<std::mutex> hold(tags.lock);
  return tags.texts[index];
}

int cRowTag::Rank() const { return index >= 1 && index <= kKnownCount ? index - 1 : -1; }

cRowTag cRowTag::JoinedWith(const cRowTag& newTag) const {
  if (newTag == *this) return *this;
  if ((index == kIndexF && newTag.index == kIndexFO) || (index == kIndexFO && newTag.index == kIndexF))
    return cRowTag(kIndexFFO);
  const int rankNew = newTag.Rank(), rankOld = Rank();
  return rankNew >= 0 && (rankOld < 0 || rankNew < rankOld) ? newTag : *this;
}

cDeviceList::cDeviceList(const cDeviceList& other) {
  for (int device : other) push_back(device);
}

cDeviceList& cDeviceList::operator=(const cDeviceList& other) {
  if (this == &other) return *this;
  const std::vector<int> devices(other);
  if (count > kInline) delete[] heap;
  count = 0;
  for (int device : devices) push_back(device);
  return *this;
}

cDeviceList::~cDeviceList() {
  if (count > kInline) delete[] heap;
}

void cDeviceList::push_back(int device) {
  if (count < kInline) {
    local[count++] = device;
    return;
  }
  if (count == kInline || std::has_single_bit(count)) {
    int* grown = new int[size_t(count) * 2];
    std::memcpy(grown, begin(), count * sizeof(int));
    if (count > kInline) delete[] heap;
    heap = grown;
  }
  heap[count++] = device;
}

cReportRow::cReportRow(int line, int measureNumber, int deviceNumber, bool pulseTrace, const cRowTag& tag)
    : reportLine(line), measureNumber(measureNumber), measureRow(true), hasPulseTrace(pulseTrace), tag(tag) {
  deviceNumbers.push_back(deviceNumber);
}

void cReportRow::AddTag(const cRowTag& newTag) { tag = tag.JoinedWith(newTag); }

void cReportRow::AddDeviceNumber(int device) {
  for (int known : deviceNumbers)
    if (known == device) return;
  deviceNumbers.push_back(device);
}
