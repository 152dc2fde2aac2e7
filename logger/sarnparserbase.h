// The table-driven LALR(1) machinery of the logger parser: the state stack with its parallel value stack, the
// lookahead with one token of push-back, the action lookup in the generated tables, the parse loop and the
// recovery from a syntax error.
#pragma once
#include <wx/string.h>

#include <climits>
#include <cstdint>
#include <memory>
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

// Every state's row spread out over one column per symbol that the rows hold: at each place the action that the
// search of the row finds for that symbol, or for a symbol without a pair the default reduction or noAction.
// Built once from the rows as they are (the lookups write only the first member of the last pair), so that a
// lookup costs one load whether the row holds 35 pairs or none.
class SarnActionIndex {
 public:
  static constexpr int16_t noAction = INT16_MIN;

  // What a lookup reads, small enough for the parse loop to keep at hand.
  struct Columns {
    int32_t lowestSymbol = 0;
    uint32_t symbolSpan = 0;
    uint32_t columns = 1;
    const uint16_t* columnOfSymbol = nullptr;  // by symbol - lowestSymbol; 0 for a symbol that no row holds
    const int16_t* actions = nullptr;          // by state * columns + column

    int32_t ActionOf(int32_t state, int32_t token) const {
      // A token below or above every symbol of the rows wraps to a large offset and finds column 0.
      auto offset = static_cast<uint32_t>(token) - static_cast<uint32_t>(lowestSymbol);
      uint32_t column = offset < symbolSpan ? columnOfSymbol[offset] : 0;
      return actions[static_cast<uint32_t>(state) * columns + column];
    }
  };

  // Throws std::length_error for tables whose states or productions do not fit the index's 16 bits.
  explicit SarnActionIndex(const SarnParserTables& grammar);
  SarnActionIndex(const SarnActionIndex&) = delete;
  SarnActionIndex& operator=(const SarnActionIndex&) = delete;
  const Columns& GetColumns() const { return view; }

 private:
  Columns view;
  std::vector<uint16_t> columnStorage;
  std::vector<int16_t> actionStorage;
};

namespace sarntables {
enum : int32_t { flagErrorItem = 1, flagLookahead = 2, flagDefault = 4 };
constexpr int32_t errorToken = 256;
// The logger grammar's.
const SarnParserTables& Logger();
// Built once, at its first use, and shared by every parser of the logger grammar.
const SarnActionIndex& LoggerIndex();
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

  // Another grammar than the logger's gets an index of its own.
  explicit SarnDAParserBase(const SarnParserTables& grammar = sarntables::Logger());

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
  // The loop of RunParse up to a syntax error (ErrorRecovery__) or the end (Return__).
  template <class Parser>
  void ShiftAndReduce(Parser& parser);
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
  size_t stackCapacity = 0;  // both stacks'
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
  static constexpr int32_t noAction = SarnActionIndex::noAction;

  // The lookup on given values: the action, or noAction for a syntax error.
  static int32_t ActionFor(int (*const* rows)[2], const SarnActionIndex::Columns& columns, int32_t state,
                           int32_t token);
  // The value parts of pushing a state and of taking the saved token.
  void PutOnTop(size_t index, int32_t state);
  void TakeSavedValue();
  template <class Parser>
  int32_t ReadToken(Parser& parser);
  void GrowStacks();

  const SarnParserTables* tables;  // not owned
  std::unique_ptr<const SarnActionIndex> ownIndex;
  const SarnActionIndex* index;  // the logger grammar's or ownIndex
};

// The steps that run for every token are inline: the loop spends most of its time in them.

inline void SarnDAParserBase::PutOnTop(size_t index, int32_t state) {
  if (index >= stackCapacity) GrowStacks();
  stateStack[index] = state;
  // Handed over, not copied, since values grow with the program; the parse loop sets the current value again
  // after every push.
  HandOver(valueStack[index], currentValue);
}

inline void SarnDAParserBase::PushState(int32_t state) {
  ++stackIndex;
  PutOnTop(static_cast<size_t>(stackIndex), state);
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

inline void SarnDAParserBase::TakeSavedValue() {
  // Most saved values and most current ones are empty: each side is touched only when it holds a text.
  if (!pushedBackValue.empty()) {
    currentValue.swap(pushedBackValue);
    pushedBackValue.clear();
  } else if (!currentValue.empty()) {
    currentValue.clear();
  }
}

inline void SarnDAParserBase::PopToken() {
  currentToken = pushedBackToken;
  TakeSavedValue();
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

inline int32_t SarnDAParserBase::ActionFor(int (*const* rows)[2], const SarnActionIndex::Columns& columns,
                                           int32_t state, int32_t token) {
  const int32_t action = columns.ActionOf(state, token);
  // The token in the last slot, where the search of the row would end when no pair holds it. Stored after the
  // action is read, which then does not wait for the store's address.
  int(*row)[2] = rows[state];
  row[row[0][1]][0] = token;
  return action;
}

inline int32_t SarnDAParserBase::LookupAction() {
  int32_t action = ActionFor(tables->states, index->GetColumns(), currentState, currentToken);
  if (action == noAction) throw ErrorRecovery__{1};
  return action;
}

// Once per token, inlined whole: a call here costs as much as the lookup.
template <class Parser>
[[gnu::always_inline]] inline int32_t SarnDAParserBase::ReadToken(Parser& parser) {
  ++tokensRead;
  int32_t token = parser.Lex();
  return token <= 0 ? endOfInput : token;
}

template <class Parser>
void SarnDAParserBase::NextToken(Parser& parser) {
  if (currentToken != noToken) return;
  if (pushedBackToken != noToken) {
    PopToken();
    return;
  }
  currentToken = ReadToken(parser);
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
        ShiftAndReduce(parser);
      } catch (const ErrorRecovery__&) {
        syntaxError = true;
      }
      if (syntaxError) parser.ReportSyntaxError();
    }
  } catch (const Return__& result) {
    return result.value;
  }
}

// The steps of the loop, on copies of the stack index, the state and both tokens that stay in registers: the
// sentinel's store could change any int member, so steps on the members would load them all again after each
// lookup. The members are brought up to date before the parser is called and before a signal is thrown.
template <class Parser>
void SarnDAParserBase::ShiftAndReduce(Parser& parser) {
  int (*const* rows)[2] = tables->states;
  const SarnActionIndex::Columns columns = index->GetColumns();
  int32_t top = stackIndex;
  int32_t state = currentState;
  int32_t token = currentToken;
  int32_t saved = pushedBackToken;
  auto update = [&] {
    stackIndex = top;
    currentState = state;
    currentToken = token;
    pushedBackToken = saved;
  };
  for (;;) {
    // Get the next token, when the state needs one.
    if (token == noToken && (rows[state][0][0] & sarntables::flagLookahead)) {
      if (saved != noToken) {
        token = saved;
        saved = noToken;
        TakeSavedValue();
      } else {
        update();
        token = ReadToken(parser);
      }
    }
    const int32_t action = ActionFor(rows, columns, state, token);
    if (action > 0) {
      // Shift: push the state, then take the saved token.
      ++top;
      PutOnTop(static_cast<size_t>(top), action);
      state = action;
      token = saved;
      saved = noToken;
      TakeSavedValue();
    } else if (action == noAction) {
      update();
      throw ErrorRecovery__{1};
    } else if (action < 0) {
      // Reduce: the action, whose start saves a present lookahead; the nonterminal becomes the token; the pops.
      const auto& [lhs, length] = ProductionOf(-action);
      update();
      // The action reads its symbols' values, which must be on the stack.
      if (top < length) Abort();
      parser.ExecuteAction(-action);
      top = stackIndex;
      saved = pushedBackToken;
      token = lhs;
      if (top < length) {
        update();
        Abort();
      }
      top -= length;
      state = stateStack[static_cast<size_t>(top)];
    } else {
      update();
      throw Return__{0};
    }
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
