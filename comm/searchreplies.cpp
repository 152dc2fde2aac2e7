/*
 * Tells a classic version reply by its first five characters and cuts a logger's list into id
 * texts at fixed offsets, testing lengths before any character is read.
 */
#include "comm/searchreplies.h"

namespace {

constexpr wxStringCharType kClassicModelLetters[] = wxS("MIPDXjG");
constexpr std::size_t kClassicIdLength = 5;
constexpr std::size_t kListHeadLength = 3;  // address characters and "D"
constexpr std::size_t kListTailLength = 3;  // checksum and CR
constexpr std::size_t kListEntryLength = 6;

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsClassicVersionReply(const wxString& answer) {
  if (answer.length() < kClassicIdLength) return false;
  return wxString(kClassicModelLetters).Find(answer[0]) != wxNOT_FOUND && IsDigit(answer[1]) && answer[2] == '.' &&
         IsDigit(answer[3]) && IsDigit(answer[4]);
}

wxArrayString LoggerListIds(const wxString& answer) {
  wxArrayString ids;
  // Six characters or fewer leave no body; returning here also keeps the unsigned subtraction
  // below from wrapping.
  if (answer.length() <= kListHeadLength + kListTailLength) return ids;
  const wxString body = answer.Mid(kListHeadLength, answer.length() - kListHeadLength - kListTailLength);
  if (body.length() < kListEntryLength) return ids;
  // A 13-character body gives groups at 0 and 6 and drops the last character; "05M205" becomes
  // "05VM205".
  for (std::size_t at = 0; at + kListEntryLength <= body.length(); at += kListEntryLength)
    ids.Add(body.Mid(at, 2) + "V" + body.Mid(at + 2, 4));
  return ids;
}
