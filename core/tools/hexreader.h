// A cursor that reads the consecutive hexadecimal fields of one reply.
#pragma once
#include <cstdint>
#include <wx/string.h>

class cHexReader {
 public:
  explicit cHexReader(const wxString& reply) : text(reply) {}

  // Each read takes the next 2, 4 or 8 characters (fewer, or none, at the end) and advances by that many
  // whatever was found; an empty field reads 0.
  int32_t ReadByte();        // 2 digits, unsigned
  int32_t ReadWord();        // 4 digits, unsigned
  int32_t ReadSignedWord();  // 4 digits, signed; "8000" is NO_VALUE
  int32_t ReadSignedLong();  // 8 digits, the 32-bit pattern as a signed value
  int32_t ReadLong();        // 8 digits, the 32-bit pattern

  wxString text;         // the reply
  int32_t position = 0;  // index of the next character to read

 private:
  wxString Take(int count);
};
