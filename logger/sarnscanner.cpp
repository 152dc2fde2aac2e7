/*
 * Feeds the logger parser from the scanner shared with the batch language. SetSource converts the
 * program to single bytes and sets up a lexer over them; each call of Lex then fetches a token,
 * translates its number to the parser's, and writes its text or line number into the value slot.
 * Comments and white space are skipped on the way, and a run of line ends reaches the parser as
 * one token. The line counter moves on only when the token after a line end is read, so the order
 * of the steps in Lex matters.
 */
#include "logger/sarnscanner.h"

#include <FlexLexer.h>

#include <iostream>

#include "batch/batchtokens.h"
#include "core/tools/codepage.h"
#include "logger/sarntrace.h"

namespace {

// What a token leaves in the value slot: the current line number, the matched text, the text after
// its dollar sign, nothing, or one fixed character.
enum class SarnValue { lineNr, matched, afterDollar, empty, dollar, ampersand, quote };

// One row per named scanner token, found by position. The two numberings part early: "text" is the
// scanner's 263 but the parser's 262, so each later row needs its parser number spelled out.
struct SarnTokenRow {
  const char* description;
  int32_t parserToken;  // 0 for the tokens that the parser never sees
  SarnValue value;
};

// The scanner's named tokens from 257 on, in number order.
// clang-format off
constexpr SarnTokenRow sarnTokenRows[] = {
    {"number", 257, SarnValue::matched},
    {"variable", 258, SarnValue::afterDollar},
    {"channel variable", 259, SarnValue::afterDollar},
    {"channel number", 260, SarnValue::matched},
    {"variable telling channel", 261, SarnValue::afterDollar},
    {"string variable", 262, SarnValue::empty},
    {"text", 262, SarnValue::matched},
    {"cr", 263, SarnValue::lineNr},
    {"identifier", 264, SarnValue::matched},
    {"time", 265, SarnValue::matched},
    {"if", 266, SarnValue::lineNr},
    {"else if", 267, SarnValue::lineNr},
    {"else", 268, SarnValue::lineNr},
    {"endif", 269, SarnValue::lineNr},
    {"do", 270, SarnValue::lineNr},
    {"unknown", 271, SarnValue::lineNr},
    {"while", 272, SarnValue::lineNr},
    {"wend", 273, SarnValue::lineNr},
    {"wait", 274, SarnValue::lineNr},
    {"for", 275, SarnValue::lineNr},
    {"downto", 276, SarnValue::lineNr},
    {"to", 277, SarnValue::lineNr},
    {"step", 278, SarnValue::lineNr},
    {"next", 279, SarnValue::lineNr},
    {"delay", 280, SarnValue::lineNr},
    {"unknown", 281, SarnValue::lineNr},
    {"at", 282, SarnValue::lineNr},
    {"stop", 283, SarnValue::lineNr},
    {"break", 284, SarnValue::lineNr},
    {"end", 285, SarnValue::lineNr},
    {"input OK", 286, SarnValue::matched},
    {"input YN", 287, SarnValue::matched},
    {"input", 288, SarnValue::matched},
    {"print", 289, SarnValue::lineNr},
    {"unknown", 290, SarnValue::lineNr},
    {"unknown", 291, SarnValue::lineNr},
    {"gosub", 292, SarnValue::lineNr},
    {"return", 293, SarnValue::lineNr},
    {"include", 294, SarnValue::lineNr},
    {"local", 295, SarnValue::lineNr},
    {"unknown", 296, SarnValue::lineNr},
    {"escaped $ in string", 262, SarnValue::dollar},
    {"escaped & in string", 262, SarnValue::ampersand},
    {"unknown", 262, SarnValue::quote},
    {"unknown", 0, SarnValue::empty},
    {"unknown", 0, SarnValue::empty},
    {"unknown", 0, SarnValue::empty},
    {"unknown", 297, SarnValue::lineNr},
    {"unknown", 298, SarnValue::lineNr},
    {"unknown", 299, SarnValue::lineNr},
    {"unknown", 300, SarnValue::lineNr},
    {"unknown", 301, SarnValue::lineNr},
    {"as", 302, SarnValue::lineNr},
    {"or", 303, SarnValue::lineNr},
    {"and", 304, SarnValue::lineNr},
    {"!=", 305, SarnValue::lineNr},
    {"<=", 306, SarnValue::lineNr},
    {">=", 307, SarnValue::lineNr},
    {"inc", 308, SarnValue::lineNr},
    {"dec", 309, SarnValue::lineNr},
    {"neg", 310, SarnValue::lineNr},
};
// clang-format on
constexpr int32_t firstSarnRow = 257;
// SarnRow indexes by token number, so a new named token needs a row at its own place. This catches
// a wrong count, but not a wrong order.
static_assert(std::size(sarnTokenRows) == batchtoken::lastNamed - firstSarnRow + 1);

// Null for single characters and for numbers past the named ones; Lex treats those two cases
// differently.
const SarnTokenRow* SarnRow(int32_t scannerToken) {
  if (scannerToken < firstSarnRow || scannerToken > batchtoken::lastNamed) return nullptr;
  return &sarnTokenRows[scannerToken - firstSarnRow];
}

// The parser takes a token of 0 or less as the end of the input, so a token whose row says 0 must
// be skipped before Lex returns it.
bool NeverParsed(int32_t token) {
  return token == batchtoken::LINECOMMENT || token == batchtoken::WHITESPACE || token == batchtoken::CHANNELSKIP;
}

}  // namespace

// Numbers below 257 stand for the character itself, so 43 gives "+".
wxString DescribeSarnToken(int32_t scannerToken) {
  if (scannerToken >= 0 && scannerToken < firstSarnRow) return wxString(wxUniChar(scannerToken));
  const SarnTokenRow* row = SarnRow(scannerToken);
  return row ? wxString(row->description) : wxString("unknown");
}

SarnScanner::SarnScanner() = default;

SarnScanner::~SarnScanner() {
  // The lexer reads through the stream's buffer, so it goes first.
  lexer.reset();
  input.reset();
}

// Uploading the lines before an unrepresentable character as the whole program would run a different program,
// so the compile fails instead.
void SarnScanner::SetSource(const wxString& programText) {
  source.clear();
  sourceError.clear();
  source.reserve(programText.length());
  // Counts on from the scanner's current line without changing it, so lineNr must already be set
  // when the source is.
  int32_t line = lineNr;
  for (wxUniChar c : programText) {
    uint8_t byte = 0;
    if (!CodePageByte(static_cast<wchar_t>(c.GetValue()), byte)) {
      sourceError = wxString::Format("Error: character '%s' (U+%04X) cannot be compiled", wxString(c), c.GetValue());
      sourceErrorLine = line;
      // With an empty source the first token is the end of the input, so nothing before the bad
      // character gets compiled. Lex reports the stored message.
      source.clear();
      break;
    }
    if (byte == '\n') ++line;
    source.push_back(static_cast<char>(byte));
  }
  // The old lexer still points to the old stream, so it has to go before that stream is replaced.
  lexer.reset();
  input = std::make_unique<std::istringstream>(source);
  lexer = std::make_unique<yyFlexLexer>(input.get(), &std::cout);
}

// Without a source there is no lexer, and the result is 0, the end of the input.
int32_t SarnScanner::NextScannerToken() {
  int32_t token = 0;
  do {
    token = lexer ? lexer->yylex() : 0;
  } while (NeverParsed(token));
  return token;
}

// Needs a lexer. The length is passed along so that a zero byte within the token does not cut the
// text short.
wxString SarnScanner::Lexeme() const {
  return BytesToText(std::string(lexer->YYText(), static_cast<size_t>(lexer->YYLeng())));
}

int32_t SarnScanner::Lex() {
  // Reported with the first token, so that it belongs to the compile that reads the source.
  if (!sourceError.empty()) {
    if (errorSink) errorSink(sourceError, sourceErrorLine);
    // Cleared even when no sink is set, so the message is given at most once.
    sourceError.clear();
  }
  int32_t token = NextScannerToken();
  if (lineEndPending) {
    lineEndPending = false;
    ++lineNr;
    while (token == batchtoken::CR) {
      ++lineNr;
      token = NextScannerToken();
      if (SarnTraceOn()) SarnTrace("Token description: " + DescribeSarnToken(token));
    }
  }
  // The shared scanner ends its tokens at a character that no rule takes, keeping it as the lexeme: without
  // this report the compile would succeed on the lines before it and drop the rest.
  if (token == 0 && lexer && lexer->YYLeng() > 0 && errorSink) {
    // The rest of the program is not read, so only the character that stopped the scan is named.
    errorSink("Error: read '" + Lexeme().Left(1) + "'", lineNr);
  }
  // Named tokens take their number and value kind from the table. Single characters keep their own
  // number and carry the line number, while tokens past the named ones keep their number and carry
  // the matched text.
  const SarnTokenRow* row = SarnRow(token);
  SarnValue kind = SarnValue::lineNr;
  int32_t parserToken = token;
  if (row) {
    kind = row->value;
    parserToken = row->parserToken;
  } else if (token > batchtoken::lastNamed) {
    kind = SarnValue::matched;
  }
  // Without a slot the tokens are still counted and translated; only their values are lost.
  if (valueSlot) {
    switch (kind) {
      case SarnValue::lineNr: *valueSlot = std::to_wstring(lineNr); break;
      // A matched or dollar value needs a token other than 0, which only an existing lexer can
      // deliver, so Lexeme can rely on it here.
      case SarnValue::matched: *valueSlot = Lexeme(); break;
      case SarnValue::afterDollar: {
        wxString text = Lexeme();
        // Finds the first dollar sign, so "$count" and "?$count" would both give "count".
        int dollar = text.Find('$');
        *valueSlot = dollar == wxNOT_FOUND ? wxString() : text.Mid(static_cast<size_t>(dollar) + 1);
        break;
      }
      case SarnValue::empty: valueSlot->clear(); break;
      case SarnValue::dollar: *valueSlot = L"$"; break;
      case SarnValue::ampersand: *valueSlot = L"&"; break;
      case SarnValue::quote: *valueSlot = L"\""; break;
    }
  }
  // Set after the value is written, so a line end carries the number of the line that it closes.
  if (token == batchtoken::CR) lineEndPending = true;
  return parserToken;
}
