// The table-driven LALR(1) machinery of the logger parser: the state stack with its parallel value stack, the
// lookahead with one token of push-back, the action lookup in the generated tables, the parse loop and the
// recovery from a syntax error.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <ostream>
#include <vector>

// One grammar's generated tables: production p is {left-hand nonterminal, right-hand length}; a state row is its
// {flags, last pair}, the token pairs, and the sentinel slot with the default action. The rows are writable, since
// each lookup stores its token in the sentinel slot.
struct SarnParserTables {
  int32_t productionCount;  // entries 1..productionCount are used
  const int (*productions)[2];
  int32_t stateCount;
  int (*const* states)[2];
};

namespace sarntables {
enum : int32_t { flagErrorItem = 1, flagLookahead = 2, flagDefault = 4 };
constexpr int32_t errorToken = 256;
// The logger grammar's.
const SarnParserTables& Logger();
int32_t ProductionCount();  // 105: the grammar's 104 rules and the accept rule
int32_t StateCount();
const int (*Production(int32_t p))[2];
int (*StateRow(int32_t state))[2];
}  // namespace sarntables

// The driver's state and steps. The loop and the recovery are templates over the parser that derives from this
// base, which gives the three operations they call: Lex() for the next token (0 or less at the end, its text
// written into the current value), ExecuteAction(production) for a rule's semantic action, and
// ReportSyntaxError() for the recovery (usually a report followed by RecoverFromSyntaxError).
class SarnDAParserBase {
 public:
  // A syntax error: the lookahead has no action in the current state.
  struct ErrorRecovery__ {
    int value = 1;
  };
  // The parse ends with this result.
  struct Return__ {
    int value = 1;
  };

  static constexpr int32_t endOfInput = -1;
  static constexpr int32_t noToken = -2;

  explicit SarnDAParserBase(const SarnParserTables& grammar = sarntables::Logger()) : tables(&grammar) {}

  void PushState(int32_t state);
  void PopStates(int32_t count);
  template <class Parser>
  void NextToken(Parser& parser);
  // Puts the current token and its value into the saved slots and makes the given one current.
  void PushToken(int32_t token);
  // Takes the saved token: it and its value become current, the saved slots empty.
  void PopToken();
  // A shift (positive), a reduction (negative) or the accept (0); throws ErrorRecovery__ when there is none.
  int32_t LookupAction();
  [[noreturn]] void Abort();
  void DumpStateStack(std::ostream& out) const;

  int32_t GetStackIndex() const { return stackIndex; }
  int32_t GetCurrentState() const { return currentState; }
  int32_t GetCurrentToken() const { return currentToken; }
  size_t GetStackCapacity() const { return stateStack.size(); }
  size_t GetValueStackCapacity() const { return valueStack.size(); }
  uint32_t GetSyntaxErrorCount() const { return errorCount; }
  // The value k places below the top (0 = the top).
  const wxString& ValueBelowTop(int32_t k) const { return valueStack[static_cast<size_t>(stackIndex - k)]; }
  wxString* CurrentValueSlot() { return &currentValue; }

 protected:
  template <class Parser>
  int RunParse(Parser& parser);
  // Pops to a state with an item on the error token, shifts the error token there and reads on until a token
  // that was read anew is shifted. Without such a state, or at the end of the input, the parse aborts.
  template <class Parser>
  void RecoverFromSyntaxError(Parser& parser);
  // The reduction's start: a present lookahead waits in the saved slots, and the value is the rule's first
  // symbol's (an empty rule starts empty). Swapped rather than copied: statement lists grow by appending.
  void BeginReduction(int32_t length);
  int32_t StateFlags() const { return tables->states[currentState][0][0]; }
  // Hands the text over without copying it ('from' keeps 'to's old text). Many values are empty (a rule's
  // result before its action, tokens without a text), and a swap of two empty texts still costs a call.
  static void HandOver(wxString& to, wxString& from) {
    if (!to.empty() || !from.empty()) to.swap(from);
  }
  const int (&ProductionOf(int32_t production) const)[2] { return tables->productions[production]; }

  int32_t stackIndex = -1;
  std::vector<int32_t> stateStack;
  std::vector<wxString> valueStack;
  uint32_t errorCount = 0;
  uint32_t requiredTokens = 0;
  uint32_t tokensRead = 0;
  int32_t currentToken = noToken;
  int32_t pushedBackToken = noToken;
  int32_t currentState = 0;
  wxString currentValue;
  wxString pushedBackValue;

 private:
  void GrowStacks();

  const SarnParserTables* tables;  // not owned
};

// The steps that run for every token are inline: the loop spends most of its time in them.

inline void SarnDAParserBase::PushState(int32_t state) {
  ++stackIndex;
  auto index = static_cast<size_t>(stackIndex);
  if (index >= stateStack.size()) GrowStacks();
  stateStack[index] = state;
  // Handed over, not copied, since values grow with the program; the parse loop sets the current value again
  // after every push.
  HandOver(valueStack[index], currentValue);
  currentState = state;
}

inline void SarnDAParserBase::PopStates(int32_t count) {
  if (stackIndex < count) Abort();
  stackIndex -= count;
  currentState = stateStack[static_cast<size_t>(stackIndex)];
}

inline void SarnDAParserBase::PushToken(int32_t token) {
  pushedBackToken = currentToken;
  HandOver(pushedBackValue, currentValue);
  currentValue.clear();
  currentToken = token;
}

inline void SarnDAParserBase::PopToken() {
  currentToken = pushedBackToken;
  HandOver(currentValue, pushedBackValue);
  pushedBackValue.clear();
  pushedBackToken = noToken;
}

inline void SarnDAParserBase::BeginReduction(int32_t length) {
  if (currentToken != noToken) {
    pushedBackToken = currentToken;
    HandOver(pushedBackValue, currentValue);
  }
  if (length > 0) {
    HandOver(currentValue, valueStack[static_cast<size_t>(stackIndex - (length - 1))]);
  } else {
    currentValue.clear();
  }
}

inline int32_t SarnDAParserBase::LookupAction() {
  int(*row)[2] = tables->states[currentState];
  const int token = currentToken;
  int last = row[0][1];
  // The token in the last slot ends the search without a bound check.
  row[last][0] = token;
  int i = 1;
  while (row[i][0] != token) ++i;
  if (i < last) return row[i][1];
  if (row[last][1] < 0) return row[last][1];
  throw ErrorRecovery__{1};
}

template <class Parser>
void SarnDAParserBase::NextToken(Parser& parser) {
  if (currentToken != noToken) return;
  if (pushedBackToken != noToken) {
    PopToken();
    return;
  }
  ++tokensRead;
  int32_t token = parser.Lex();
  currentToken = token <= 0 ? endOfInput : token;
}

template <class Parser>
int SarnDAParserBase::RunParse(Parser& parser) {
  try {
    PushState(0);
    currentToken = noToken;
    pushedBackToken = noToken;
    for (;;) {
      bool syntaxError = false;
      try {
        if (StateFlags() & sarntables::flagLookahead) NextToken(parser);
        int32_t action = LookupAction();
        if (action > 0) {
          PushState(action);
          PopToken();
        } else if (action < 0) {
          const auto& [lhs, length] = ProductionOf(-action);
          // The action reads its symbols' values, which must be on the stack.
          if (stackIndex < length) Abort();
          parser.ExecuteAction(-action);
          currentToken = lhs;
          PopStates(length);
        } else {
          throw Return__{0};
        }
      } catch (const ErrorRecovery__&) {
        syntaxError = true;
      }
      if (syntaxError) parser.ReportSyntaxError();
    }
  } catch (const Return__& result) {
    return result.value;
  }
}

template <class Parser>
void SarnDAParserBase::RecoverFromSyntaxError(Parser& parser) {
  try {
    if (tokensRead >= requiredTokens) {
      ++errorCount;
      parser.WriteSyntaxError();
    }
    while (!(StateFlags() & sarntables::flagErrorItem)) PopStates(1);
    PushToken(sarntables::errorToken);
    PushState(LookupAction());
    PopToken();
  } catch (const ErrorRecovery__&) {
    Abort();
  }
  bool fetched = true;
  for (;;) {
    bool signalled = false;
    try {
      if (StateFlags() & sarntables::flagLookahead) {
        fetched = currentToken == noToken;
        NextToken(parser);
      }
      int32_t action = LookupAction();
      if (action > 0) {
        PushState(action);
        PopToken();
        if (fetched) {
          tokensRead = 0;
          return;
        }
      } else if (action < 0) {
        // No semantic action runs while recovering.
        const auto& [lhs, length] = ProductionOf(-action);
        PopStates(length);
        if (currentToken != noToken) {
          PushToken(lhs);
        } else {
          currentToken = lhs;
        }
      } else {
        Abort();
      }
    } catch (const ErrorRecovery__&) {
      signalled = true;
    } catch (const Return__&) {
      signalled = true;
    }
    // The offending token is dropped, unless there is nothing left to drop.
    if (signalled) {
      if (currentToken == endOfInput) Abort();
      PopToken();
    }
  }
}
