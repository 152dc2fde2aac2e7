/*
 * Matches the kinds of a command's parameters against its shape text, from left to right in one
 * pass, and picks the message when they do not fit.
 */
#include "engine/commands/parametershapes.h"

#include "core/tools/texttools.h"

namespace {

bool KindFitsLetter(int32_t kind, char letter) {
  switch (letter) {
    case 's': return IsString(kind);
    case 'l': return IsStringLiteral(kind);
    case 'v': return IsStringVariable(kind);
    case 'n': return IsNumeric(kind);
    case 'x': return IsVariable(kind);
    case 'a': return IsAny(kind);
    default: return false;
  }
}

}  // namespace

bool FitsShape(const std::vector<int32_t>& kinds, const char* shape) {
  // With "vna|n", three fitting kinds end at the last letter with optional set and pass; two end
  // at "a" and fail. An empty shape fits only an empty list.
  size_t next = 0;
  bool optional = false;
  for (const char* p = shape; *p != '\0'; ++p) {
    if (*p == '|') {
      optional = true;
      continue;
    }
    // The star takes all it can and gives nothing back, so "s*s" could never fit.
    if (p[1] == '*') {
      while (next < kinds.size() && KindFitsLetter(kinds[next], *p)) ++next;
      ++p;
      continue;
    }
    if (next == kinds.size()) return optional;
    if (!KindFitsLetter(kinds[next], *p)) return false;
    ++next;
  }
  return next == kinds.size();
}

int32_t CheckShape(const cCommandCall& call, std::span<const cParameterShape> shapes) {
  for (const cParameterShape& row : shapes) {
    // The first row with both names decides; a second one for the same command would not be
    // reached.
    if (call.nameSpace != row.nameSpace || call.command != row.command) continue;
    if (FitsShape(call.kinds, row.shape)) return call.Accept();
    return call.Fail(row.message[0] == ' ' ? call.Name() + row.message : wxString(row.message));
  }
  return call.Fail("Unknown command " + BoundOutsideText(call.Name()));
}
