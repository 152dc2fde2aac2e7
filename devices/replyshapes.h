// What a device has shown of the lengths of its reply items. A reply that lost or gained characters on the
// line can still pass its CRC-8 (one in 256 does), and no length of its own tells it from the reply of an
// older firmware, which decodes shorter or longer items as they come. But a firmware sends one item at one
// length: an item of fixed layout of another length than this device sent before is asked again, and taken
// once the device repeats that length. Items that vary with their content (chart samples, traces, typed block
// chains, file data) are taken where their content explains their length, and otherwise the same way, by
// what the device sent before or repeats. Each device family names the items it judges, by their letters.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "comm/busjobs.h"

// The shape of one item: the length, or what is left past its content, that must repeat; and whether its
// content alone explains it (nothing left).
struct cItemShape {
  long key;
  bool explained;
};
// The shape of the items that begin with the letters, from the text behind them.
struct cItemRule {
  const char* letters;
  cItemShape (*shape)(const wxString& digits);
};

// The shapes that the families' rules share.
namespace itemshapes {
// A firmware's fixed layout: its length is what must repeat.
cItemShape Fixed(const wxString& digits);
// Samples of width digits each, the digits a firmware may send past its last sample being the same in every
// reply.
cItemShape Samples(const wxString& digits, long width);
// Four-digit words, so.
cItemShape Words(const wxString& digits);
// Texts of bytes, each two digits, as many as the text has: any count of whole bytes is whole.
cItemShape Bytes(const wxString& digits);
// A chain of typed blocks of two head bytes, the data length at lengthAt of the head, walked by its heads as
// far as the item goes, unknown types included: how far the last block ends past the item's end.
cItemShape Blocks(const wxString& digits, size_t lengthAt);
}  // namespace itemshapes

// How a reply's text is taken apart: into items, each a run of characters that are not lower-case hex digits
// with the hex digits behind it; or as one item, for devices that send one item a reply and may write its hex
// digits in upper case (which would split it).
enum class eReplyItems { byLetters, whole };

// Whether the framed reply (address, text, check digits and CR) answers the request text: it begins with the
// request's letters, and its own letters end there ("XCNR" answers no "XC", "SE" no "S"; with upper-case
// digits a letter A-F after them is a digit); a device of one item a reply repeats the whole request, its
// digits too ("LR02" answers "LR02" alone). A bare acknowledgement answers no request whose letters ask for
// data; digits without letters answer none.
bool ReplyAnswers(const std::string& request, const wxString& reply, eReplyItems split);

class cReplyShapes {
 public:
  // The tables in turn: the first rule whose letters begin an item judges it, so a model whose items of some
  // letters are laid out its own way puts its table before its family's. Longer letters come before the
  // shorter ones they begin with.
  explicit cReplyShapes(std::vector<std::span<const cItemRule>> tables, eReplyItems split = eReplyItems::byLetters)
      : tables(std::move(tables)), split(split) {}

  // The answer check of a poll's job: a reply that does not answer the request is not the answer; one that
  // does is taken when every item of it is one this device is known to send (a firmware may send a few), or
  // repeats the one refused just before, and otherwise refused as damaged, or to learn it when its items
  // come for the first time. On the last attempt a reply of the request's letters is taken as it came: as
  // its kind's length when none is known yet, else only decoded, so that a firmware whose item changes its
  // length reply by reply is read at the length taken first, and asked again at the other. Items of letters
  // no rule names, an empty reply among them, are taken as they are.
  eReplyVerdict Judge(const std::string& request, const std::string& reply, bool lastAttempt);
  // The replies refused before the reply taken last (given as the device is handed it), oldest first, whose
  // items have its shapes: the device repeated them, so they are as whole as it. An instrument that reports
  // something in one reply alone no longer has it in the repeat: the device reads that from these as well,
  // and nothing else, since the repeat carries the rest again.
  std::vector<wxString> ConfirmedBefore(const wxString& reply) const;
  // The flags flagsOf reads from the reply taken, and of the bits in reportedOnce those of the replies its
  // repeat confirmed (ConfirmedBefore): a flag in both is one report, acted on once.
  int FlagsWithConfirmed(const wxString& reply, int reportedOnce,
                         const std::function<int(const wxString&)>& flagsOf) const;

 private:
  // The lengths (keys) of one kind of item: those the device was seen to send, and the one refused last,
  // since the last take.
  struct cSeen {
    std::vector<long> learned;
    bool pending = false;
    long pendingKey = 0;
  };
  using cShapes = std::vector<std::pair<wxString, long>>;  // the letters and the key of each judged item
  struct cRefused {
    wxString reply;
    cShapes shapes;
  };
  // A poll's tries: refusals beyond them belong to a poll that failed.
  static constexpr size_t kRefusalsKept = 15;

  // The lengths a firmware is taken to send of one kind, the last ones learned.
  static constexpr size_t kLearnedKeys = 4;

  const cItemRule* RuleOf(const wxString& item) const;
  // Whether every judged item of the reply is taken; firstSight tells whether every refused one came for the
  // first time. Taken anyway when forced.
  bool Take(const std::string& reply, bool force, bool& firstSight);
  bool TakeItem(const wxString& letters, long key, bool explained, bool force);
  static void Learn(cSeen& seen, long key);

  std::vector<std::span<const cItemRule>> tables;
  eReplyItems split;
  std::map<wxString, cSeen> items;
  std::vector<cRefused> refused;  // since the reply taken last
  wxString taken;                 // the reply taken last
  std::vector<wxString> confirmed;
};

// The answer check of a device's poll jobs, bound to the shapes the device has seen.
inline auto ReplyShapesCheck(const std::shared_ptr<cReplyShapes>& shapes) {
  return [shapes](const std::string& request, const std::string& reply, bool lastAttempt) {
    return shapes->Judge(request, reply, lastAttempt);
  };
}
