/*
 * Turns the text of a batch program into the tokens its grammar reads, each with a syntax tree
 * node as its value. SetSource encodes the text to one byte per character and sets a new flex
 * lexer on a stream over it; until then the scanner yields only END_OF_INPUT. Each call of Lex
 * then takes the next token that matters to the grammar, keeps the line count, and stores the node
 * made for the token in the parser's value slot.
 */
#include "batch/scanner.h"

#include <FlexLexer.h>

#include <algorithm>

#include "batch/actionnode.h"
#include "batch/batchtokens.h"
#include "batch/commandnode.h"
#include "batch/expressionnodes.h"
#include "batch/iso885915.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

using namespace batchtoken;

namespace {

// The statement tokens whose value is an action node, with the action's kind.
struct ActionToken {
  int32_t token;
  int32_t kind;
};
// clang-format off
constexpr ActionToken actionTokens[] = {
    {PRINT,     cActionNode::print},
    {COMMENT,   cActionNode::comment},
    {LOG,       cActionNode::log},
    {INPUTOK,   cActionNode::inputOk},
    {INPUTYN,   cActionNode::inputYesNo},
    {INPUT,     cActionNode::inputVar},
    {DELAY,     cActionNode::delay},
    {CONTDELAY, cActionNode::contDelay},
    {AT,        cActionNode::at},
    {END,       cActionNode::end},
    {STOP,      cActionNode::stop},
    {INC,       cActionNode::inc},
    {DEC,       cActionNode::dec},
};
// clang-format on

// The operator tokens whose value is a binary operator node of that token.
constexpr int32_t binaryOperatorTokens[] = {'%', '*', '+', '-', '/', '<', '>', '^', OR, AND, NE, LE, GE};

cNodePointer Leaf(cVTBase* value) {
  auto node = new cNode();
  node->value = cValuePointer(value);
  return cNodePointer(node);
}

}  // namespace

Scanner::Scanner() = default;

Scanner::~Scanner() {
  // The lexer reads through the stream's buffer, so it goes first.
  lexer.reset();
  input.reset();
}

// A text that can't be encoded is reported and replaced by an empty one, so nothing of the program
// is scanned.
void Scanner::SetSource(const wxString& programText) {
  size_t badIndex = 0;
  if (!EncodeIso885915(programText, text, badIndex)) {
    wxString before = programText.Left(badIndex);
    auto line = static_cast<int32_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    auto code = static_cast<unsigned>(programText[badIndex].GetValue());
    if (errorSink) errorSink(wxString::Format("Error: character U+%04X is outside ISO-8859-15", code), line);
    text.clear();
  }
  lexer.reset();
  input = std::make_unique<std::istringstream>(text);
  lexer = std::make_unique<yyFlexLexer>(input.get(), &TraceStream());
}

int32_t Scanner::NextGrammarToken() {
  if (!lexer) return END_OF_INPUT;
  for (;;) {
    int32_t token = lexer->yylex();
    if (token != LINECOMMENT && token != WHITESPACE && token != CHANNELSKIP) return token;
  }
}

int32_t Scanner::Lex() {
  int32_t token = NextGrammarToken();
  // With no slot for a value, tokens pass unchanged: no node is made, no line counted and no CR
  // folded.
  if (valueSlot == nullptr) {
    ReportRejected(token);
    return token;
  }
  if (lineEndPending) {
    lineEndPending = false;
    ++lineNr;
    while (token == CR) {
      ++lineNr;
      token = NextGrammarToken();
    }
  }
  // Comes after the counting, so that the report names the token's own line.
  ReportRejected(token);
  *valueSlot = MakeValue(token);
  if (token == CR) lineEndPending = true;
  // Changed only after MakeValue, which needs the original token to choose the character.
  if (token == ESCAPEDDOLLAR || token == ESCAPEDAMP || token == ESCAPEDQUOTE) return TEXT;
  return token;
}

// Without a report the compile would succeed on the lines before the character and drop all after it.
void Scanner::ReportRejected(int32_t token) {
  // END_OF_INPUT with a matched lexeme means a rejected character; with an empty one, the real
  // end.
  if (token != END_OF_INPUT || !lexer || lexer->YYLeng() <= 0 || !errorSink) return;
  errorSink("Error: read '" + EscapeControlCharacters(Lexeme().Left(1)) + "'", lineNr);
}

wxString Scanner::Lexeme() const { return DecodeIso885915(lexer->YYText(), static_cast<size_t>(lexer->YYLeng())); }

cNodePointer Scanner::MakeValue(int32_t token) const {
  switch (token) {
    case NUMBER:
    case TIME: return Leaf(new cVTNumber(std::string(lexer->YYText(), lexer->YYLeng()), token == TIME));
    case VARIABLE:
    case CHANNELVAR: return Leaf(new cVTVar(Lexeme().Mid(1), variables));
    case VARCH: return Leaf(new cVTVarCh(Lexeme().Mid(1), variables));
    case CHANNELNUMBER: return Leaf(new cVTChannel(ParseFixedPoint(Lexeme(), 0)));
    case STRINGVAR: return Leaf(new cVTStringVar(Lexeme().Mid(1), variables));
    case TEXT: return Leaf(new cVTText(Lexeme(), cVTText::kindLiteral));
    case ESCAPEDDOLLAR: return Leaf(new cVTText("$", cVTText::kindLiteral));
    case ESCAPEDAMP: return Leaf(new cVTText("&", cVTText::kindLiteral));
    case ESCAPEDQUOTE: return Leaf(new cVTText("\"", cVTText::kindLiteral));
    case IDENTIFIER: return Leaf(new cVTText(Lexeme(), cVTText::kindIdentifier));
    // GetNextLineNr later returns this number as the line to run.
    case CR: return cNodePointer(new cLineEndNode(lineNr));
    case '!': return cNodePointer(new cUnOpNode('!'));
    case CARD: return cNodePointer(new cCommandNode("card", wxString()));
    default: break;
  }
  // '=' is not in the table and gets the container below.
  for (int32_t op : binaryOperatorTokens)
    if (op == token) return cNodePointer(new cBinOpNode(token));
  for (const auto& action : actionTokens)
    if (action.token == token) return cNodePointer(new cActionNode(action.kind));
  // A container, since cParseActions::Action demands one for a statement's operands.
  auto node = new cInnerNode();
  node->value = cValuePointer(new cVTToken(token, lineNr));
  return cNodePointer(node);
}
