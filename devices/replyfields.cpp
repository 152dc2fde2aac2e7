/*
 * Cuts framed bus replies down to their data, splits these into items and reads hex fields as
 * numbers. The no-value texts are tested before scaling, so a factor never alters NO_VALUE.
 */
#include "devices/replyfields.h"

#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"

namespace {

int Scale(int value, int mode, int factor) {
  if (mode == hexMultiply) return value * factor;
  // A zero factor leaves the value undivided.
  if (mode == hexDivide && factor != 0) return value / factor;
  return value;
}

bool IsLowerHex(wxUniChar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

int SignedWordOrNone(const wxString& text, int at) { return ParseHexSignedOrNone(text.Mid(at, 4)); }

int HexByteValue(const wxString& text, int mode, int factor) {
  if (text.length() < 2 || text.Left(2) == "ff") return NO_VALUE;
  return Scale(ParseHex(text.Left(2), false) & 0xff, mode, factor);
}

int HexWordValue(const wxString& text, int mode, int factor) {
  if (text.length() < 4 || text.Left(4) == "8000") return NO_VALUE;
  // The cast brings in the sign before scaling: "fffb" is -5, and divided by 2 gives -2.
  return Scale(static_cast<int16_t>(ParseHex(text.Left(4), false) & 0xffff), mode, factor);
}

wxArrayString SplitReplyItems(const wxString& text) {
  wxArrayString items;
  items.Add(wxString());
  bool hex = false;
  for (wxUniChar c : text) {
    if (IsLowerHex(c)) {
      items.Last() += c;
      hex = true;
      continue;
    }
    // A letter starts a new item only after a hex digit, so "O12KC3f" gives "O12" and "KC3f";
    // upper-case A to F count as letters.
    if (hex) items.Add(wxString());
    items.Last() += c;
    hex = false;
  }
  return items;
}

// The checksum and CR are no part of the code, also when a short reply puts them among its first letters.
wxString BusReplyCode(const wxString& answer) { return ReplyCommandCode(BusReplyData(answer)); }

wxString BusReplyData(const wxString& answer) { return answer.length() >= 3 ? answer.Left(answer.length() - 3) : answer; }
