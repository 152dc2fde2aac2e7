#include "engine/editor/batchcolouring.h"

#include <FlexLexer.h>

#include <ostream>
#include <streambuf>
#include <sstream>
#include <string>

#include "batch/batchtokens.h"
#include "batch/iso885915.h"

using namespace batchtoken;

namespace {

// The bare scanner, with a look at whether it stands in its normal start state with nothing stacked.
class cColouringLexer : public yyFlexLexer {
 public:
  using yyFlexLexer::yyFlexLexer;
  // Before the first token the start state is still 0; the scanner makes it its normal state (1) then.
  bool InNormalState() const { return yy_start <= 1 && yy_start_stack_ptr == 0; }
};

class cDiscardBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
};

size_t Utf8Bytes(wxUniChar c) {
  const auto code = static_cast<uint32_t>(c.GetValue());
  if (code < 0x80) return 1;
  if (code < 0x800) return 2;
  if (code < 0x10000) return 3;
  return 4;
}

struct cTokenStyleRow {
  int32_t first;
  int32_t last;
  int style;
};

// clang-format off
constexpr cTokenStyleRow kTokenStyles[] = {
    {IDENTIFIER,    IDENTIFIER,   batchstyle::kWord},
    {IF,            CARD,         batchstyle::kWord},
    {TIMESWITCH,    FROM,         batchstyle::kWord},
    {INC,           DEC,          batchstyle::kWord},
    {LINECOMMENT,   LINECOMMENT,  batchstyle::kComment},
    {VARIABLE,      STRINGVAR,    batchstyle::kVariable},
    {CHANNELSKIP,   CHANNELSKIP,  batchstyle::kVariable},
    {QUOTE,         QUOTE,        batchstyle::kString},
    {TEXT,          TEXT,         batchstyle::kString},
    {ESCAPEDDOLLAR, ESCAPEDQUOTE, batchstyle::kString},
};
// clang-format on

}  // namespace

int StyleOfToken(int32_t token) {
  for (const cTokenStyleRow& row : kTokenStyles)
    if (token >= row.first && token <= row.last) return row.style;
  return batchstyle::kPlain;
}

size_t CountNonIso885915(const wxString& text) {
  size_t count = 0;
  std::string bytes;
  wxString rest = text;
  size_t badIndex = 0;
  while (!EncodeIso885915(rest, bytes, badIndex)) {
    ++count;
    rest = rest.Mid(badIndex + 1);
  }
  return count;
}

cColouring ColourBatchText(const wxString& text) {
  cColouring result;
  std::string bytes;
  size_t badIndex = 0;
  if (!EncodeIso885915(text, bytes, badIndex)) return result;
  std::istringstream input(bytes);
  // A rejected character is the colouring's own business (it shows as unstyled text), not the user's: the
  // scanner's report of it goes nowhere. Every keystroke recolours, so a "$" would otherwise be reported again
  // and again. (The scanner takes the stream's buffer, and a stream without one stands for the standard output.)
  cDiscardBuffer discard;
  std::ostream silent(&discard);
  cColouringLexer lexer(&input, &silent);
  size_t pos = 0;
  size_t bytePos = 0;
  for (;;) {
    const int32_t token = lexer.yylex();
    if (token == END_OF_INPUT) {
      result.rejected = lexer.YYLeng() > 0;
      break;
    }
    const auto n = static_cast<size_t>(lexer.YYLeng());
    size_t length = 0;
    for (size_t i = pos; i < pos + n && i < text.length(); ++i) length += Utf8Bytes(text[i]);
    const int style = StyleOfToken(token);
    if (!result.runs.empty() && result.runs.back().style == style)
      result.runs.back().bytes += length;
    else
      result.runs.push_back({length, style});
    pos += n;
    bytePos += length;
    if (token == CR) result.lineStarts.emplace_back(bytePos, lexer.InNormalState());
  }
  return result;
}

cBatchIndenter::cBatchIndenter()
    : opener("^(if|while|do|for|timeswitch|case|[a-zA-Z][a-zA-Z0-9_]* *:)([ \t]|$)", wxRE_EXTENDED),
      closer("^(endif|wend|next|until|return|endtimeswitch|endcase)([ \t]|$)", wxRE_EXTENDED),
      middle("^(else|else[ \t]+if)([ \t]|$)", wxRE_EXTENDED) {}

int cBatchIndenter::LevelOf(const wxString& line, int& depth) const {
  wxString text = line;
  text.Trim(true).Trim(false);
  if (opener.Matches(text)) return depth++;
  if (closer.Matches(text)) return --depth;
  if (middle.Matches(text)) return depth - 1;
  return depth;
}
