// The lengths a bus reply's items may have. An item of a fixed layout ends where one of its fields ends (an
// older firmware sends fewer fields), or runs on past them in whole bytes (the values a model adds); the
// chart samples and the pulse trace are whole words; the typed blocks of the sensor items fill theirs.
#include <algorithm>

#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

constexpr size_t kFrameDigits = 5;      // two address digits, two check digits and the CR
constexpr size_t kWordDigits = 4;
constexpr size_t kBlockHeadDigits = 4;  // the block's two head bytes: its type and its length in digits

bool LayoutAllows(std::span<const cItemField> layout, size_t digits) {
  size_t lastEnd = 0;
  for (const cItemField& field : layout) {
    if (digits > field.at && digits < field.at + field.width) return false;
    if (field.at + field.width <= digits) lastEnd = std::max(lastEnd, field.at + field.width);
  }
  return (digits - lastEnd) % 2 == 0;
}

// Whether the blocks, each with its length at lengthAt of its head, end exactly with the item.
bool BlocksFill(const wxString& digits, size_t lengthAt) {
  size_t p = 0;
  while (p + kBlockHeadDigits <= digits.length())
    p += kBlockHeadDigits + ParseHexUnsigned(digits.Mid(p + lengthAt, 2));
  return p == digits.length();
}

struct cItemRule {
  const char* letters;
  bool (*fits)(const wxString& digits);
};
// clang-format off
const cItemRule kItemRules[] = {
  {"O",  [](const wxString& d) { return LayoutAllows(StatusItemLayout(), d.length()); }},
  {"R",  [](const wxString& d) { return LayoutAllows(ResultItemLayout(), d.length()); }},
  {"T",  [](const wxString& d) { return LayoutAllows(IdentityItemLayout(), d.length()); }},
  {"KC", [](const wxString& d) { return d.length() % kWordDigits == 0; }},
  {"KP", [](const wxString& d) { return d.length() % kWordDigits == 0; }},
  {"KO", [](const wxString& d) { return BlocksFill(d, 2); }},  // type, then length
  {"KR", [](const wxString& d) { return BlocksFill(d, 0); }},  // length, then sensor code
};
// clang-format on

}  // namespace

bool BusReplyItemsWhole(const std::string& reply) {
  if (reply.size() < kFrameDigits) return true;
  const wxString text = BytesToText(reply);
  for (const wxString& item : SplitReplyItems(text.Mid(2, text.length() - kFrameDigits))) {
    const size_t letters = ItemLetterCount(item);
    for (const cItemRule& rule : kItemRules)
      if (item.Left(letters) == rule.letters && !rule.fits(item.Mid(letters))) return false;
  }
  return true;
}
