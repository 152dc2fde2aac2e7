// The token ids of the batch scanner: the contract between the scanner, the grammar and the batch editor's
// colouring. A character token is the character's own code; the named tokens start at 257.
#pragma once
#include <cstdint>
#include <wx/string.h>

// One row per named token: symbol, id, display name ("unknown" for the tokens that have none).
// clang-format off
#define QV_BATCH_TOKEN_TABLE(X)                           \
  X(NUMBER,        257, "number")                         \
  X(VARIABLE,      258, "variable")                       \
  X(VARCH,         259, "channel variable")               \
  X(CHANNELNUMBER, 260, "channel number")                 \
  X(CHANNELVAR,    261, "variable telling channel")       \
  X(STRINGVAR,     262, "string variable")                \
  X(TEXT,          263, "text")                           \
  X(CR,            264, "cr")                             \
  X(IDENTIFIER,    265, "identifier")                     \
  X(TIME,          266, "time")                           \
  X(IF,            267, "if")                             \
  X(ELSEIF,        268, "else if")                        \
  X(ELSE,          269, "else")                           \
  X(ENDIF,         270, "endif")                          \
  X(DO,            271, "do")                             \
  X(UNTIL,         272, "unknown")                        \
  X(WHILE,         273, "while")                          \
  X(WEND,          274, "wend")                           \
  X(WAIT,          275, "wait")                           \
  X(FOR,           276, "for")                            \
  X(DOWNTO,        277, "downto")                         \
  X(TO,            278, "to")                             \
  X(STEP,          279, "step")                           \
  X(NEXT,          280, "next")                           \
  X(DELAY,         281, "delay")                          \
  X(CONTDELAY,     282, "unknown")                        \
  X(AT,            283, "at")                             \
  X(STOP,          284, "stop")                           \
  X(BREAK,         285, "break")                          \
  X(END,           286, "end")                            \
  X(INPUTOK,       287, "input OK")                       \
  X(INPUTYN,       288, "input YN")                       \
  X(INPUT,         289, "input")                          \
  X(PRINT,         290, "print")                          \
  X(COMMENT,       291, "unknown")                        \
  X(LOG,           292, "unknown")                        \
  X(GOSUB,         293, "gosub")                          \
  X(RETURN,        294, "return")                         \
  X(INCLUDE,       295, "include")                        \
  X(LOCAL,         296, "local")                          \
  X(CARD,          297, "unknown")                        \
  X(ESCAPEDDOLLAR, 298, "escaped $ in string")            \
  X(ESCAPEDAMP,    299, "escaped & in string")            \
  X(ESCAPEDQUOTE,  300, "escaped quote in string")        \
  X(LINECOMMENT,   301, "unknown")                        \
  X(WHITESPACE,    302, "unknown")                        \
  X(CHANNELSKIP,   303, "unknown")                        \
  X(TIMESWITCH,    304, "timeswitch")                     \
  X(CASE,          305, "case")                           \
  X(ENDCASE,       306, "unknown")                        \
  X(ENDTIMESWITCH, 307, "endtimeswitch")                  \
  X(FROM,          308, "unknown")                        \
  X(EQ,            309, "eq")                             \
  X(OR,            310, "or")                             \
  X(AND,           311, "and")                            \
  X(NE,            312, "!=")                             \
  X(LE,            313, "<=")                             \
  X(GE,            314, ">=")                             \
  X(INC,           315, "inc")                            \
  X(DEC,           316, "dec")                            \
  X(NEG,           317, "neg")
// clang-format on

namespace batchtoken {
// Turns a table row into one enumerator, so the first row becomes NUMBER = 257. The display name
// is not used here; batchtokens.cpp expands the same table again for the names and for the
// numbers. A new token therefore needs a row in the table and no edit in this enum, but the
// grammar must give it the same id, or the assertions in batchparser.cpp stop the build.
#define QV_BATCH_TOKEN_ID(symbol, id, name) symbol = id,
// END_OF_INPUT and QUOTE stand outside the table because they lie below 257. QUOTE is a character
// token whose id is its own code, so TokenName gives the quote character itself for it, and
// batchparser.cpp compares it with the grammar in an assertion of its own. The enum is unscoped
// with int32_t beneath it: the ids convert to int32_t without a cast, while the namespace keeps
// short names such as IF and TO out of the global scope.
enum : int32_t { END_OF_INPUT = 0, QUOTE = '"', QV_BATCH_TOKEN_TABLE(QV_BATCH_TOKEN_ID) };
#undef QV_BATCH_TOKEN_ID

// The border between character codes and named tokens, and also the base for finding a name:
// CHANNELNUMBER is 260, and 260 - 257 = 3 picks the fourth name, "channel number". This works only
// while the ids follow each other in the order of the rows.
inline constexpr int32_t firstNamed = NUMBER;
// Has to name the last row of the table. With NEG at 317 the range holds 317 - 257 + 1 = 61 ids,
// one for each row; a row added after NEG without a change here makes 62 rows against 61, and the
// assertion in batchtokens.cpp fails. TokenName answers "unknown" above this id, but also for rows
// such as UNTIL, so that text does not prove an id to be out of range.
inline constexpr int32_t lastNamed = NEG;
}  // namespace batchtoken

// For an id below 257 the one character with that code, for a named id its display name, else "unknown".
wxString TokenName(int32_t id);
