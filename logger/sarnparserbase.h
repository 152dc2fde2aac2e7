// The table-driven LALR(1) machinery of the logger parser: the state stack with its parallel value stack, the
// lookahead with one token of push-back, and the action lookup in the generated tables.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <ostream>
#include <vector>

class SarnScanner;

// The generated tables: production p is {left-hand nonterminal, right-hand length}; a state row is its
// {flags, last pair}, the token pairs, and the sentinel slot with the default action.
namespace sarntables {
enum : int32_t { flagErrorItem = 1, flagLookahead = 2, flagDefault = 4 };
int32_t ProductionCount();  // 105: the grammar's 104 rules and the accept rule
int32_t StateCount();
const int (*Production(int32_t p))[2];
int (*StateRow(int32_t state))[2];
}  // namespace sarntables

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

  virtual ~SarnDAParserBase() = default;

  void PushState(int32_t state);
  void PopStates(int32_t count);
  void NextToken();
  void PushToken(int32_t token);
  void PopToken();
  // A shift (positive), a reduction (negative) or the accept (0); throws ErrorRecovery__ when there is none.
  int32_t LookupAction();
  [[noreturn]] void Abort();
  void DumpStateStack(std::ostream& out) const;

  int32_t GetStackIndex() const { return stackIndex; }
  int32_t GetCurrentState() const { return currentState; }
  int32_t GetCurrentToken() const { return currentToken; }
  size_t GetStackCapacity() const { return stateStack.size(); }
  // The value k places below the top (0 = the top).
  const wxString& ValueBelowTop(int32_t k) const { return valueStack[static_cast<size_t>(stackIndex - k)]; }
  wxString* CurrentValueSlot() { return &currentValue; }

 protected:
  void SetScanner(SarnScanner* source) { scanner = source; }

  int32_t stackIndex = -1;
  std::vector<int32_t> stateStack;
  std::vector<wxString> valueStack;
  int32_t currentToken = noToken;
  int32_t pushedBackToken = noToken;
  int32_t currentState = 0;
  wxString currentValue;
  wxString pushedBackValue;

 private:
  SarnScanner* scanner = nullptr;  // not owned
};
