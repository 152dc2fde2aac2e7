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
// A chain of typed blocks of two head bytes, the data length at lengthAt of the head, walked by its heads as
// far as the item goes, unknown types included: how far the last block ends past the item's end.
cItemShape Blocks(const wxString& digits, size_t lengthAt);
}  // namespace itemshapes

// How a reply's text is taken apart: into items, each a run of characters that are not lower-case hex digits
// with the hex digits behind it; or as one item, for devices that send one item a reply and may write its hex
// digits in upper case (which would split it).
enum class eReplyItems { byLetters, whole };

class cReplyShapes {
 public:
  // The tables in turn: the first rule whose letters begin an item judges it, so a model whose items of some
  // letters are laid out its own way puts its table before its family's. Longer letters come before the
  // shorter ones they begin with.
  explicit cReplyShapes(std::vector<std::span<const cItemRule>> tables, eReplyItems split = eReplyItems::byLetters)
      : tables(std::move(tables)), split(split) {}

  // Whether every item of the framed bus reply (address, text, check digits and CR) is one this device is
  // known to send, or repeats the one it sent last: false asks it again. Items of letters no rule names,
  // an empty reply among them, are taken as they are.
  bool Take(const std::string& reply);
  // Whether the reply Take refused last was refused only for items of a kind not seen before (the first
  // reply of its kind, asked again to learn its length, not damaged as far as anything tells); asking
  // answers it once.
  bool TakeAskedToLearn() { return std::exchange(askedToLearn, false); }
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
  struct cSeen {
    bool learned = false;
    long key = 0;
    bool pending = false;  // a shape that came once and was asked again
    long pendingKey = 0;
  };
  using cShapes = std::vector<std::pair<wxString, long>>;  // the letters and the key of each judged item
  struct cRefused {
    wxString reply;
    cShapes shapes;
  };
  // A poll's tries: refusals beyond them belong to a poll that failed.
  static constexpr size_t kRefusalsKept = 15;

  const cItemRule* RuleOf(const wxString& item) const;
  bool TakeItem(const wxString& letters, long key, bool explained);

  std::vector<std::span<const cItemRule>> tables;
  eReplyItems split;
  std::map<wxString, cSeen> items;
  bool askedToLearn = false;
  std::vector<cRefused> refused;  // since the reply taken last
  wxString taken;                 // the reply taken last
  std::vector<wxString> confirmed;
};

// The answer check of a device's poll jobs, and its learning query, bound to the shapes the device has seen.
inline auto ReplyShapesCheck(const std::shared_ptr<cReplyShapes>& shapes) {
  return [shapes](const std::string& reply) { return shapes->Take(reply); };
}
inline auto ReplyShapesLearning(const std::shared_ptr<cReplyShapes>& shapes) {
  return [shapes] { return shapes->TakeAskedToLearn(); };
}
