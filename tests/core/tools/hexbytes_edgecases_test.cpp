// The edge cases of the hex, byte and CRC codecs, one row each: the call and what it must give.
#include <functional>
#include <initializer_list>
#include <string>
#include <gtest/gtest.h>
#include "core/tools/bytecodec.h"
#include "core/tools/crc8.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/hexreader.h"

namespace hexbytes_edgecases_test {

// Runs small conversions between hex text, bytes, numbers and checksums, and compares each result
// as text. The helpers bring the different result types into that one form: numbers become decimal
// with NO_VALUE spelled out, and raw bytes become hex digits. ReadFields does the same for a whole
// sequence of reads from one cursor. The table holds the calls as functions, and the single test
// at the end runs them in order, so a new case needs only a new row.
std::string Number(int64_t n) { return n == NO_VALUE ? "NO_VALUE" : std::to_string(n); }
// The results passed through here from the hex writers are plain ASCII digits, so the conversion
// to a narrow string loses nothing.
std::string Text(const wxString& text) { return text.ToStdString(); }
// Bytes shown as hex digits, so that zero bytes stay visible in a failing row.
std::string Dump(const std::string& bytes) { return BytesToHexRaw(bytes); }
// Lets a row write binary input as digits, including zero bytes, which a plain C string literal
// would cut off: "010203" becomes three bytes. It relies on HexToBytesRaw, which has rows of its
// own below.
std::string Bytes(const char* hex) { return HexToBytesRaw(hex); }
// Writes the checksum as exactly two digits, so the one of an empty text reads "00" and not "0".
std::string Crc(const wxString& text) { return ByteToHexRaw(Crc8(text)); }

// The fields that the reads give, in order, and where the cursor stands afterwards.
std::string ReadFields(const wxString& reply, std::initializer_list<int32_t (cHexReader::*)()> reads) {
  // One reader serves the whole sequence, because each read continues where the one before it
  // stopped. The rows count their positions in hex characters from the start of the text, not in
  // bytes.
  cHexReader reader(reply);
  std::string fields;
  // The list holds pointers to member functions, so a row chooses both the kinds of field and
  // their order. Each call moves the cursor, which makes the order part of the case. Number then
  // keeps a missing value apart from a real one.
  for (const auto read : reads) fields += Number((reader.*read)()) + " ";
  // Every field leaves a blank behind it, so the position follows as its own word, as in "18 15
  // @8". Expected texts must keep that blank.
  return fields + "@" + std::to_string(reader.position);
}

// A row needs no type for its result, since its function has already turned it into text.
struct EdgeCase {
  // Printed when the row fails; it is what tells the rows apart, as they all share one
  // expectation.
  const char* name;
  // Holding the call rather than its result delays the conversion until the test runs, instead of
  // doing it while the table is being initialised.
  std::function<std::string()> actual;
  // Compared by content with the returned string. As a C string it ends at its first zero byte, so
  // results that may contain one have to go through Dump.
  const char* expected;
};

// The signed parses take their sign from the width: "ff" is -1 and "8000" is -32768, but the
// single digit "f" stays 15. A leading minus then negates some values only: "-fffffffe" is -2
// negated, so 2, while "-7ffffffe" stays positive. Numbers and bytes convert with the highest byte
// first, so 0x01020304 cut to 2 bytes gives 0304, and 010203 read from offset 1 for 2 bytes gives
// 0x0203, which is 515. Zero bytes differ by function: HexToBytesUntilNul and HexToBytes stop
// there, HexToBytesRaw keeps them, and HexToText skips them and goes on.
const EdgeCase kEdgeCases[] = {
    // clang-format off
    {"signed-or-none 8000",                   [] { return Number(ParseHexSignedOrNone("8000")); },
                                                                                                  "NO_VALUE"},
    {"signed-or-none ffff",                   [] { return Number(ParseHexSignedOrNone("ffff")); },   "-1"},
    {"signed-or-none five characters",        [] { return Number(ParseHexSignedOrNone("-8000")); },
                                                                                                    "-32768"},
    {"unsigned-or-none 8000",                 [] { return Number(ParseHexUnsignedOrNone("8000")); },
                                                                                                  "NO_VALUE"},
    {"unsigned-or-none 8001",                 [] { return Number(ParseHexUnsignedOrNone("8001")); }, "32769"},
    {"unsigned with minus",                   [] { return Number(ParseHexUnsigned("-1a")); },        "-26"},
    {"unsigned skips other characters",       [] { return Number(ParseHexUnsigned("x1y2")); },       "18"},
    {"unsigned both cases",                   [] { return Number(ParseHexUnsigned("aB")); },         "171"},
    {"unsigned wraps in 32 bits",             [] { return Number(ParseHexUnsigned("100000001")); },  "1"},
    {"unsigned empty",                        [] { return Number(ParseHexUnsigned("")); },           "0"},
    {"signed ff",                             [] { return Number(ParseHexSigned("ff")); },           "-1"},
    {"signed 7fff",                           [] { return Number(ParseHexSigned("7fff")); },         "32767"},
    {"signed 8000",                           [] { return Number(ParseHexSigned("8000")); },
                                                                                                    "-32768"},
    {"signed fffffffe",                       [] { return Number(ParseHexSigned("fffffffe")); },     "-2"},
    {"signed one digit ignores minus",        [] { return Number(ParseHexSigned("f")); },            "15"},
    {"signed small value takes minus",        [] { return Number(ParseHexSigned("-7f")); },          "-127"},
    {"signed long pattern negated",           [] { return Number(ParseHexSigned("-fffffffe")); },    "2"},
    {"signed long positive ignores minus",    [] { return Number(ParseHexSigned("-7ffffffe")); },
                                                                                                "2147483646"},
    {"reader 0a8000",                         [] {
       // The byte 0a gives 10, and the signed word 8000 is reported as NO_VALUE rather than
       // -32768. That uses up all six characters. The third read finds nothing and gives 0, yet
       // still moves the cursor by its full width, from 6 to 8, so the position can lie beyond the
       // end of the text.
       return ReadFields("0a8000", {&cHexReader::ReadByte, &cHexReader::ReadSignedWord,
                                    &cHexReader::ReadByte});
     },                                                                                   "10 NO_VALUE 0 @8"},
    {"reader long fields",                    [] {
       // Each long takes eight characters. The first, fffffffe, has its top bit set and reads as
       // -2; the second, 7fffffff, is the largest positive 32-bit value. Together they leave the
       // cursor at 16, exactly at the end.
       return ReadFields("fffffffe7fffffff", {&cHexReader::ReadSignedLong, &cHexReader::ReadLong});
     },                                                                                  "-2 2147483647 @16"},
    {"reader short word at the end",          [] {
       // The first word takes 0012, which is 18, and leaves one character for the second. That "f"
       // counts as 15, as if zeros stood before it; filled up behind, it would be f000, or 61440.
       // The cursor again moves by a full word, from 4 to 8, though the text has only five
       // characters.
       return ReadFields("0012f", {&cHexReader::ReadWord, &cHexReader::ReadWord});
     },                                                                                           "18 15 @8"},
    {"byte raw of -1",                        [] { return ByteToHexRaw(-1); },                       "ff"},
    {"word raw of -2",                        [] { return WordToHexRaw(-2); },                       "fffe"},
    {"word of 0x12345",                       [] { return Text(WordToHex(0x12345)); },               "2345"},
    {"long of -1",                            [] { return Text(LongToHex(-1)); },
                                                                                                  "ffffffff"},
    {"byte of 0x1ab",                         [] { return Text(ByteToHex(0x1ab)); },                 "ab"},
    {"long raw",                              [] { return LongToHexRaw(0x1234abcd); },
                                                                                                  "1234abcd"},
    {"int24 raw",                             [] { return Int24ToHexRaw(0x7f123456); },
                                                                                                    "123456"},
    {"char raw",                              [] { return CharToHexRaw(-128); },                     "80"},
    {"text to hex through the code page",     [] { return Text(TextToHex(L"A\u00e9\u20ac\u0100")); },
                                                                                                  "41e9803f"},
    {"int to 2 bytes",                        [] { return Dump(IntToBytesRaw(0x01020304, 2)); },     "0304"},
    {"int to 6 bytes repeats the sign",       [] { return Dump(IntToBytesRaw(-2, 6)); },
                                                                                              "fffffffffffe"},
    {"bytes padded",                          [] { return BytesToHexPadded(Bytes("0102"), 4); },
                                                                                                  "01020000"},
    {"bytes padded already long",             [] { return BytesToHexPadded(Bytes("010203"), 1); },
                                                                                                    "010203"},
    {"bytes raw of high bytes",               [] { return BytesToHexRaw(Bytes("80ff7f")); },
                                                                                                    "80ff7f"},
    {"hex to bytes until nul",                [] { return Dump(HexToBytesUntilNul("41420043")); },   "4142"},
    {"hex to bytes raw",                      [] { return Dump(HexToBytesRaw("41420043")); },
                                                                                                  "41420043"},
    {"hex to bytes raw odd digit",            [] { return Dump(HexToBytesRaw("414")); },             "4104"},
    {"hex to bytes from text",                [] { return Dump(HexToBytes("4142e900ff")); },
                                                                                                    "4142e9"},
    {"hex to text drops zero pairs",          [] { return Text(TextToHex(HexToText("4100e9"))); },   "41e9"},
    {"hex to text last single digit",         [] { return Text(TextToHex(HexToText("417"))); },      "4107"},
    {"hex to text through the code page",     [] { return HexToText("809fe4").utf8_string(); },
                                                                                    "\u20ac\u0178\u00e4"},
    {"hex to float 1",                        [] { return std::to_string(HexToFloat("3f800000")); },
                                                                                                  "1.000000"},
    {"hex to float -2.5",                     [] { return std::to_string(HexToFloat("C0200000")); },
                                                                                                 "-2.500000"},
    {"trim trailing nuls",                    [] { return Dump(TrimTrailingNuls(Bytes("410000"))); }, "41"},
    {"trim only nuls",                        [] { return Dump(TrimTrailingNuls(Bytes("0000"))); },  ""},
    {"trim keeps inner nuls",                 [] { return Dump(TrimTrailingNuls(Bytes("41004200"))); },
                                                                                                    "410042"},
    {"crc 123456789",                         [] { return Crc("123456789"); },                       "a1"},
    {"crc abc",                               [] { return Crc("abc"); },                             "42"},
    {"crc empty",                             [] { return Crc(""); },                                "00"},
    {"crc: a character not in the code page is ?", [] { return Crc(L"\u03a9"); },
                                                                                                        "ff"},
    {"crc of bytes",                          [] { return ByteToHexRaw(Crc8Bytes("123456789")); },   "a1"},
    {"bcd 0x59",                              [] { return Number(BcdToInt(0x59)); },                 "59"},
    {"bcd 0x99",                              [] { return Number(BcdToInt(0x99)); },                 "99"},
    {"bcd low 8 bits",                        [] { return Number(BcdToInt(0x159)); },                "59"},
    {"bytes ff fe signed",                    [] { return Number(BytesToSigned(Bytes("fffe"))); },   "-2"},
    {"byte 80 signed",                        [] { return Number(DecodeSignedBytes(Bytes("80"))); }, "-128"},
    {"bytes ff fe unsigned",                  [] { return Number(BytesToUnsigned(Bytes("fffe"))); }, "65534"},
    {"bytes four signed",                   [] { return Number(BytesToInt(Bytes("80000001"), true)); },
                                                                                               "-2147483647"},
    {"bytes empty",                           [] { return Number(BytesToInt("", true)); },           "0"},
    {"buffer from offset",                    [] { return Number(BufferToInt(Bytes("010203"), 1, 2)); },
                                                                                                       "515"},
    {"buffer count 0",                        [] { return Number(BufferToInt(Bytes("010203"), 1, 0)); }, "0"},
    {"buffer stops at its end",               [] { return Number(BufferToInt(Bytes("0102"), 1, 4)); }, "2"},
    {"buffer four high bytes",                [] { return Number(BufferToInt(Bytes("ffffffff"), 0, 4)); },
                                                                                                        "-1"},
    // clang-format on
};

// All rows share this one test, so a run of it always covers the whole table, and a row cannot be
// selected alone by a test filter.
TEST(HexBytesEdgeCases, EveryRowGivesItsText) {
  // EXPECT_EQ does not leave the loop on a mismatch, so one run reports every row that differs,
  // each with its name.
  for (const EdgeCase& row : kEdgeCases) EXPECT_EQ(row.actual(), row.expected) << row.name;
}

}  // namespace hexbytes_edgecases_test
