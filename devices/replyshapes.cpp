// A rule matches an item by its first letters, as the decoders do, and judges everything behind its letters
// (a doubled letter included) as the decoder would read it.
#include "devices/replyshapes.h"

#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "devices/replyfields.h"

namespace {

constexpr size_t kFrameDigits = 5;      // two address digits, two check digits and the CR
constexpr long kWordDigits = 4;
constexpr size_t kBlockHeadDigits = 4;  // the block's two head bytes: its type and its length, in some order

}  // namespace

namespace itemshapes {

cItemShape Fixed(const wxString& digits) { return {long(digits.length()), false}; }

cItemShape Samples(const wxString& digits, long width) {
  const long rest = long(digits.length()) % width;
  return {rest, rest == 0};
}

cItemShape Words(const wxString& digits) { return Samples(digits, kWordDigits); }

// Below 0: digits too few for another head.
cItemShape Blocks(const wxString& digits, size_t lengthAt) {
  size_t p = 0;
  while (p + kBlockHeadDigits <= digits.length())
    p += kBlockHeadDigits + ParseHexUnsigned(digits.Mid(p + lengthAt, 2));
  const long past = long(p) - long(digits.length());
  return {past, past == 0};
}

}  // namespace itemshapes

const cItemRule* cReplyShapes::RuleOf(const wxString& item) const {
  for (std::span<const cItemRule> rules : tables)
    for (const cItemRule& rule : rules)
      if (item.StartsWith(rule.letters)) return &rule;
  return nullptr;
}

bool cReplyShapes::Take(const std::string& reply) {
  if (reply.size() < kFrameDigits) return true;
  const wxString text = BytesToText(reply);
  cShapes shapes;
  bool whole = true;
  bool firstSight = true;
  const wxString body = text.Mid(2, text.length() - kFrameDigits);
  const wxArrayString parts = split == eReplyItems::whole ? wxArrayString(1, &body) : SplitReplyItems(body);
  // Every item is looked at, so that each learns from this reply whatever the others show.
  for (const wxString& item : parts) {
    const cItemRule* rule = RuleOf(item);
    if (!rule) continue;
    const wxString letters = rule->letters;
    const cItemShape shape = rule->shape(item.Mid(letters.length()));
    const bool known = items.count(letters) && items[letters].learned;
    shapes.emplace_back(letters, shape.key);
    if (!TakeItem(letters, shape.key, shape.explained)) {
      whole = false;
      firstSight = firstSight && !known;
    }
  }
  askedToLearn = !whole && firstSight;
  if (!whole) {
    if (refused.size() == kRefusalsKept) refused.erase(refused.begin());
    refused.push_back({text, std::move(shapes)});
    return false;
  }
  confirmed.clear();
  for (const cRefused& r : refused)
    if (r.shapes == shapes) confirmed.push_back(r.reply);
  refused.clear();
  taken = text;
  return true;
}

std::vector<wxString> cReplyShapes::ConfirmedBefore(const wxString& reply) const {
  return reply == taken ? confirmed : std::vector<wxString>{};
}

int cReplyShapes::FlagsWithConfirmed(const wxString& reply, int reportedOnce,
                                     const std::function<int(const wxString&)>& flagsOf) const {
  int flags = flagsOf(reply);
  for (const wxString& before : ConfirmedBefore(reply)) flags |= flagsOf(before) & reportedOnce;
  return flags;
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
