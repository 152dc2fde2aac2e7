// The items a bus fluorometer's replies carry, by their letters, with the shape each must keep from reply to
// reply; the decoders match items by their first letters, so a rule does too, and judges everything behind
// its letters (a doubled letter included) as the decoder would read it.
#include "devices/bustov/replylengths.h"

#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "devices/replyfields.h"

namespace {

constexpr size_t kFrameDigits = 5;      // two address digits, two check digits and the CR
constexpr long kWordDigits = 4;
constexpr size_t kBlockHeadDigits = 4;  // the block's two head bytes: its type and its length, in some order

// A firmware's fixed layout: its length is what must repeat.
cItemShape Fixed(const wxString& digits) { return {long(digits.length()), false}; }

// Chart samples and the pulse trace: whole words, the 1-3 digits a firmware may send past its last word
// being the same in every reply.
cItemShape Words(const wxString& digits) {
  const long rest = long(digits.length()) % kWordDigits;
  return {rest, rest == 0};
}

// A chain of typed blocks, each with its data length at lengthAt of its head, walked by its heads as far as
// the item goes, unknown types included: how far the last block ends past the item's end (below 0: digits
// too few for another head).
cItemShape Blocks(const wxString& digits, size_t lengthAt) {
  size_t p = 0;
  while (p + kBlockHeadDigits <= digits.length())
    p += kBlockHeadDigits + ParseHexUnsigned(digits.Mid(p + lengthAt, 2));
  const long past = long(p) - long(digits.length());
  return {past, past == 0};
}

// Longer letters before the shorter ones they begin with.
// clang-format off
const cItemRule kItemRules[] = {
  {"KC", &Words},                                                         // chart samples
  {"KP", &Words},                                                         // pulse trace
  {"KO", [](const wxString& d) { return Blocks(d, 2); }},                 // sensor data: type, then length
  {"KS", [](const wxString& d) { return Blocks(d, 2); }},                 // sensor configuration: the same
  {"KR", [](const wxString& d) { return Blocks(d, 0); }},                 // sensor values: length, then code
  {"KT", &Fixed},                                                         // a waiting text message
  {"SE", &Fixed},                                                         // extended settings
  {"AR", &Fixed},                                                         // the clock
  {"MI", &Fixed},                                                         // memory size
  {"ML", &Fixed},                                                         // memory limits or file list
  {"MR", &Fixed},                                                         // memory records or file data
  {"XS", &Fixed},                                                         // spectrometer record
  {"XC", &Fixed},                                                         // algae analysis
  {"XP", &Fixed},                                                         // porometer result
  {"YS", &Fixed},                                                         // the multiplexer's head
  {"O",  &Fixed},                                                         // status
  {"R",  &Fixed},                                                         // pulse result
  {"S",  &Fixed},                                                         // settings
  {"T",  &Fixed},                                                         // identity
  {"L",  &Fixed},                                                         // light list
  {"G",  &Fixed},                                                         // gain of old instruments
};
// clang-format on

}  // namespace

const cItemRule* cReplyShapes::RuleOf(const wxString& item) const {
  for (std::span<const cItemRule> rules : {ownRules, std::span<const cItemRule>(kItemRules)})
    for (const cItemRule& rule : rules)
      if (item.StartsWith(rule.letters)) return &rule;
  return nullptr;
}

bool cReplyShapes::Take(const std::string& reply) {
  if (reply.size() < kFrameDigits) return true;
  const wxString text = BytesToText(reply);
  bool whole = true;
  bool firstSight = true;
  // Every item is looked at, so that each learns from this reply whatever the others show.
  for (const wxString& item : SplitReplyItems(text.Mid(2, text.length() - kFrameDigits))) {
    const cItemRule* rule = RuleOf(item);
    if (!rule) continue;
    const wxString letters = rule->letters;
    const cItemShape shape = rule->shape(item.Mid(letters.length()));
    const bool known = items.count(letters) && items[letters].learned;
    if (!TakeItem(letters, shape.key, shape.explained)) {
      whole = false;
      firstSight = firstSight && !known;
    }
  }
  askedToLearn = !whole && firstSight;
  return whole;
}

bool cReplyShapes::TakeItem(const wxString& letters, long key, bool explained) {
  cSeen& seen = items[letters];
  const bool known = seen.learned ? key == seen.key : explained;
  const bool repeated = seen.pending && key == seen.pendingKey;
  if (known || repeated) {
    // A shape the device repeats is the one its firmware sends, also where it was known by another before.
    seen.learned = true;
    seen.key = key;
    seen.pending = false;
    return true;
  }
  seen.pending = true;
  seen.pendingKey = key;
  return false;
}
