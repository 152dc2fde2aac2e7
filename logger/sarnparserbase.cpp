#include "logger/sarnparserbase.h"

#include <iomanip>

namespace sarntables {
namespace {
#include "logger/sarntables.inc"

const SarnParserTables loggerTables{sarnProductionCount, sarnProductions, sarnStateCount, sarnStates};
}  // namespace

const SarnParserTables& Logger() { return loggerTables; }
int32_t ProductionCount() { return sarnProductionCount; }
int32_t StateCount() { return sarnStateCount; }
const int (*Production(int32_t p))[2] { return &sarnProductions[p]; }
int (*StateRow(int32_t state))[2] { return sarnStates[state]; }
}  // namespace sarntables

void SarnDAParserBase::PushState(int32_t state) {
  ++stackIndex;
  auto index = static_cast<size_t>(stackIndex);
  // Full stacks grow to the old top index + 5 entries.
  if (index >= stateStack.size()) {
    stateStack.resize(index + 4);
    valueStack.resize(index + 4);
  }
  stateStack[index] = state;
  // Swapped, not copied, since values grow with the program; the parse loop sets the current value again
  // after every push.
  valueStack[index].swap(currentValue);
  currentState = state;
}

void SarnDAParserBase::PopStates(int32_t count) {
  if (stackIndex < count) Abort();
  stackIndex -= count;
  currentState = stateStack[static_cast<size_t>(stackIndex)];
}

void SarnDAParserBase::PushToken(int32_t token) {
  pushedBackToken = currentToken;
  pushedBackValue.swap(currentValue);
  currentValue.clear();
  currentToken = token;
}

void SarnDAParserBase::PopToken() {
  currentToken = pushedBackToken;
  currentValue.swap(pushedBackValue);
  pushedBackValue.clear();
  pushedBackToken = noToken;
}

void SarnDAParserBase::BeginReduction(int32_t length) {
  if (currentToken != noToken) {
    pushedBackToken = currentToken;
    pushedBackValue.swap(currentValue);
  }
  if (length > 0) {
    currentValue.swap(valueStack[static_cast<size_t>(stackIndex - (length - 1))]);
  } else {
    currentValue.clear();
  }
}

int32_t SarnDAParserBase::LookupAction() {
  int(*row)[2] = tables->states[currentState];
  int last = row[0][1];
  // The token in the last slot ends the search without a bound check.
  row[last][0] = currentToken;
  int i = 1;
  while (row[i][0] != currentToken) ++i;
  if (i < last) return row[i][1];
  if (row[last][1] < 0) return row[last][1];
  throw ErrorRecovery__{1};
}

void SarnDAParserBase::Abort() { throw Return__{1}; }

void SarnDAParserBase::DumpStateStack(std::ostream& out) const {
  out << "Parser State stack containing " << (stackIndex + 1)
      << " elements:\nEach line shows a stack index followed by the value of that stack element\n";
  for (int32_t i = stackIndex; i >= 0; --i) {
    out << std::setw(2) << i << ": " << std::setw(3) << stateStack[static_cast<size_t>(i)] << '\n';
  }
}
