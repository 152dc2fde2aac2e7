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

void SarnDAParserBase::GrowStacks() {
  // Full stacks grow to the old top index + 5 entries.
  stateStack.resize(stateStack.size() + 4);
  valueStack.resize(valueStack.size() + 4);
}

void SarnDAParserBase::Abort() { throw Return__{1}; }

void SarnDAParserBase::DumpStateStack(std::ostream& out) const {
  out << "Parser State stack containing " << (stackIndex + 1)
      << " elements:\nEach line shows a stack index followed by the value of that stack element\n";
  for (int32_t i = stackIndex; i >= 0; --i) {
    out << std::setw(2) << i << ": " << std::setw(3) << stateStack[static_cast<size_t>(i)] << '\n';
  }
}
