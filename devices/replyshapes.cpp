// A rule matches an item by its first letters, as the decoders do, and judges everything behind its letters
// (a doubled letter included) as the decoder would read it.
#include "devices/replyshapes.h"

#include <algorithm>

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "devices/replyfields.h"

namespace {

constexpr size_t kFrameDigits = 5;      // two address digits, two check digits and the CR
constexpr long kWordDigits = 4;
constexpr long kByteDigits = 2;
constexpr size_t kBlockHeadDigits = 4;  // the block's two head bytes: its type and its length, in some order

bool LowerHexDigit(wxUniChar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool ReplyAnswers(const std::string& request, const wxString& reply, eReplyItems split) {
  const wxString asked = BytesToText(BusRequestCode(request));
  if (asked.empty()) return true;
  if (reply.length() < kFrameDigits) return false;
  const wxString body = reply.Mid(2, reply.length() - kFrameDigits);
  // The devices of one item a reply repeat the request's digits (a channel, a place) before their own, in
  // either case.
  const wxString head = split == eReplyItems::whole ? BytesToText(request) : asked;
  if (body.length() < head.length() || body.Left(head.length()).Lower() != head.Lower() || !body.StartsWith(asked))
    return false;
  if (body.length() == head.length()) return true;
  const wxUniChar next = body[head.length()];
  return LowerHexDigit(next) || (split == eReplyItems::whole && next >= 'A' && next <= 'F');
}

namespace itemshapes {

cItemShape Fixed(const wxString& digits) { return {long(digits.length()), false}; }

cItemShape Samples(const wxString& digits, long width) {
  const long rest = long(digits.length()) % width;
  return {rest, rest == 0};
}

cItemShape Words(const wxString& digits) { return Samples(digits, kWordDigits); }

cItemShape Bytes(const wxString& digits) { return Samples(digits, kByteDigits); }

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

eReplyVerdict cReplyShapes::Judge(const std::string& request, const std::string& reply, bool lastAttempt) {
  if (!ReplyAnswers(request, BytesToText(reply), split)) return eReplyVerdict::notTheAnswer;
  bool firstSight = true;
  if (Take(reply, lastAttempt, firstSight)) return eReplyVerdict::taken;
  return firstSight ? eReplyVerdict::learning : eReplyVerdict::damaged;
}

bool cReplyShapes::Take(const std::string& reply, bool force, bool& firstSight) {
  if (reply.size() < kFrameDigits) return true;
  const wxString text = BytesToText(reply);
  cShapes shapes;
  bool whole = true;
  const wxString body = text.Mid(2, text.length() - kFrameDigits);
  const wxArrayString parts = split == eReplyItems::whole ? wxArrayString(1, &body) : SplitReplyItems(body);
  // Every item is looked at, so that each learns from this reply whatever the others show.
  for (const wxString& item : parts) {
    const cItemRule* rule = RuleOf(item);
    if (!rule) continue;
    const wxString letters = rule->letters;
    const cItemShape shape = rule->shape(item.Mid(letters.length()));
    const bool known = items.count(letters) && !items[letters].learned.empty();
    shapes.emplace_back(letters, shape.key);
    if (!TakeItem(letters, shape.key, shape.explained, force)) {
      whole = false;
      firstSight = firstSight && !known;
    }
  }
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

void cReplyShapes::Learn(cSeen& seen, long key) {
  seen.pending = false;
  if (std::find(seen.learned.begin(), seen.learned.end(), key) != seen.learned.end()) return;
  if (seen.learned.size() == kLearnedKeys) seen.learned.erase(seen.learned.begin());
  seen.learned.push_back(key);
}

bool cReplyShapes::TakeItem(const wxString& letters, long key, bool explained, bool force) {
  cSeen& seen = items[letters];
  const bool known = seen.learned.empty() ? explained
                                          : std::find(seen.learned.begin(), seen.learned.end(), key) != seen.learned.end();
  const bool repeated = seen.pending && key == seen.pendingKey;
  // A shape the device repeats is one its firmware sends, also where it knew others before; the first reply
  // of a kind, taken because no attempt is left, is the one it sends as far as anything tells.
  if (known || repeated || (force && seen.learned.empty())) {
    Learn(seen, key);
    return true;
  }
  // Taken because no attempt is left, as the decoders read it; learned only once it comes twice in a row.
  if (force) {
    seen.pending = false;
    return true;
  }
  seen.pending = true;
  seen.pendingKey = key;
  return false;
}
