/*
 * Cuts consecutive fields off the reply and parses them; position is the only state that changes,
 * so reads must follow the order of the fields.
 */
#include "core/tools/hexreader.h"

#include "core/tools/hexparse.h"

wxString cHexReader::Take(int count) {
  const int32_t start = position;
  position += count;
  if (start < 0 || size_t(start) >= text.length()) return wxString();
  return text.Mid(size_t(start), size_t(count));
}

int32_t cHexReader::ReadByte() { return ParseHexUnsigned(Take(2)); }
int32_t cHexReader::ReadWord() { return ParseHexUnsigned(Take(4)); }
int32_t cHexReader::ReadSignedWord() { return ParseHexSignedOrNone(Take(4)); }
// A full eight-character field never gives NO_VALUE, which needs exactly four characters.
int32_t cHexReader::ReadSignedLong() { return ParseHexSignedOrNone(Take(8)); }
int32_t cHexReader::ReadLong() { return ParseHexUnsignedOrNone(Take(8)); }
