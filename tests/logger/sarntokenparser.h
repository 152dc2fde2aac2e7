// The logger parser's driver over a given token stream instead of the scanner, with an action that records the
// number of every rule it reduces: for checking the driver against bison's parser and on other grammars' tables.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logger/sarnbatchparser.h"
#include "logger/sarnparserbase.h"
#include "logger/sarnscanner.h"

namespace sarntokenparser {

struct Token {
  int32_t code = 0;
  wxString text;
};

// The tokens and values that the logger scanner makes of a source.
inline std::vector<Token> ScanTokens(const wxString& source) {
  SarnScanner scanner;
  wxString value;
  scanner.SetValueSlot(&value);
  scanner.SetSource(source);
  std::vector<Token> tokens;
  for (int32_t code = scanner.Lex(); code > 0; code = scanner.Lex()) tokens.push_back(Token{code, value});
  return tokens;
}

inline std::vector<int> Codes(const std::vector<Token>& tokens) {
  std::vector<int> codes;
  for (const auto& token : tokens) codes.push_back(token.code);
  return codes;
}

class cTokenStreamParser : public SarnDAParserBase {
 public:
  cTokenStreamParser(const SarnParserTables& grammar, std::vector<Token> stream)
      : SarnDAParserBase(grammar), owned(std::move(stream)), tokens(&owned), tokenCount(owned.size()) {}
  // Reads a stream that outlives the parser, without copying it; records no reductions.
  cTokenStreamParser(const SarnParserTables& grammar, const std::vector<Token>* stream)
      : SarnDAParserBase(grammar), tokens(stream), tokenCount(stream ? stream->size() : 0), recording(false) {}

  int Parse() { return RunParse(*this); }

  // What the parse did: the rules reduced with their actions, in order, and the syntax errors reported.
  std::vector<int> reductions;
  int reports = 0;
  // When recordTexts is set: each action's symbol texts, joined by blanks.
  bool recordTexts = false;
  std::vector<std::string> seen;
  size_t tokensTaken = 0;

  // Inlined into the loop, as the driver's own steps are, so that the benchmark weighs the driver alone.
  [[gnu::always_inline]] int32_t Lex() {
    if (tokensTaken >= tokenCount) return 0;
    const Token& token = (*tokens)[tokensTaken++];
    // Bare codes cost the driver no text copy, as they cost bison's parser none.
    if (!token.text.empty() || !currentValue.empty()) currentValue = token.text;
    return token.code;
  }
  void ExecuteAction(int32_t production) {
    int32_t length = ProductionOf(production)[1];
    if (recordTexts) RecordTexts(length);
    BeginReduction(length);
    if (recording) reductions.push_back(production);
  }
  void WriteSyntaxError() { ++reports; }
  void ReportSyntaxError() { RecoverFromSyntaxError(*this); }

 private:
  // Out of line, so that the action that records nothing stays as small as the benchmark's actions must be.
  [[gnu::noinline]] void RecordTexts(int32_t length) {
    std::string texts;
    for (int32_t k = length - 1; k >= 0; --k) texts += (texts.empty() ? "" : " ") + ValueBelowTop(k).utf8_string();
    seen.push_back(texts);
  }

  std::vector<Token> owned;
  const std::vector<Token>* tokens;
  size_t tokenCount;
  bool recording = true;
};

}  // namespace sarntokenparser
