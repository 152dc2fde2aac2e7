/*
 * Holds the parts of the table-driven parser that do not depend on the deriving parser class:
 * access to the generated logger tables, the building of the action index, and the rarely run
 * stack steps. The index turns each state's list of token pairs into a row of equal width, so that
 * a lookup needs no search. The logger grammar's index is built on first use and shared, while a
 * parser for another grammar builds and owns one.
 */
#include "logger/sarnparserbase.h"

#include <algorithm>
#include <iomanip>
#include <limits>
#include <stdexcept>

namespace sarntables {
namespace {
#include "logger/sarntables.inc"

const SarnParserTables loggerTables{sarnProductionCount, sarnProductions, sarnStateCount, sarnStates};
}  // namespace

const SarnParserTables& Logger() { return loggerTables; }
const SarnActionIndex& LoggerIndex() {
  static const SarnActionIndex index(loggerTables);
  return index;
}
int32_t ProductionCount() { return sarnProductionCount; }
int32_t StateCount() { return sarnStateCount; }
const int (*Production(int32_t p))[2] { return &sarnProductions[p]; }
int (*StateRow(int32_t state))[2] { return sarnStates[state]; }
}  // namespace sarntables

SarnActionIndex::SarnActionIndex(const SarnParserTables& grammar) {
  // Pairs fill the slots from 1 up to, but not including, this one, which is the sentinel with the
  // default action. That is why the loops below stop before it.
  auto lastOf = [&](int32_t state) { return grammar.states[state][0][1]; };
  auto symbolOf = [&](int32_t state, int32_t i) { return grammar.states[state][i][0]; };
  // The smallest 16-bit value is excluded because it marks a missing action.
  auto fits = [](int action) { return action > noAction && action <= INT16_MAX; };
  if (grammar.stateCount > INT16_MAX || grammar.productionCount > INT16_MAX) {
    throw std::length_error("tables too large for the action index");
  }
  int32_t lowest = 0, highest = 0;
  bool any = false;
  for (int32_t s = 0; s < grammar.stateCount; ++s) {
    for (int32_t i = 1; i < lastOf(s); ++i) {
      lowest = any ? std::min(lowest, symbolOf(s, i)) : symbolOf(s, i);
      highest = any ? std::max(highest, symbolOf(s, i)) : symbolOf(s, i);
      any = true;
    }
  }
  view.lowestSymbol = lowest;
  // Symbols from 10 to 300 give a span of 291. Without pairs the span is 0, and each lookup falls
  // to column 0.
  view.symbolSpan = any ? static_cast<uint32_t>(highest - lowest) + 1 : 0;
  // Column 0 stands for every symbol that no row holds; the others are numbered as the rows name them.
  columnStorage.assign(view.symbolSpan, 0);
  for (int32_t s = 0; s < grammar.stateCount; ++s) {
    for (int32_t i = 1; i < lastOf(s); ++i) {
      // A column of 0 also means not yet numbered. If the rows name 40 and then 10, with 10 the
      // lowest, offset 30 gets column 1, offset 0 gets column 2, and the view ends with 3 columns.
      uint16_t& column = columnStorage[static_cast<size_t>(symbolOf(s, i) - lowest)];
      if (column == 0) column = static_cast<uint16_t>(view.columns++);
    }
  }
  actionStorage.reserve(static_cast<size_t>(grammar.stateCount) * view.columns);
  for (int32_t s = 0; s < grammar.stateCount; ++s) {
    const int(*row)[2] = grammar.states[s];
    // Only a negative default, a reduction, is used; zero or a positive value there counts as no
    // action.
    int fallback = row[lastOf(s)][1] < 0 ? row[lastOf(s)][1] : noAction;
    if (fallback != noAction && !fits(fallback)) throw std::length_error("an action too large for the action index");
    size_t start = actionStorage.size();
    actionStorage.resize(start + view.columns, static_cast<int16_t>(fallback));
    // From the end, so that the first of two pairs with one token wins, as in the search.
    for (int32_t i = lastOf(s) - 1; i >= 1; --i) {
      if (!fits(row[i][1])) throw std::length_error("an action too large for the action index");
      actionStorage[start + columnStorage[static_cast<size_t>(symbolOf(s, i) - lowest)]] = static_cast<int16_t>(row[i][1]);
    }
  }
  // Set once both vectors have their final size, since a later reallocation would leave these
  // pointers dangling.
  view.columnOfSymbol = columnStorage.data();
  view.actions = actionStorage.data();
}

SarnDAParserBase::SarnDAParserBase(const SarnParserTables& grammar) : tables(&grammar) {
  // Compared by address: a copy of the logger's tables would get an index of its own.
  if (&grammar == &sarntables::Logger()) {
    index = &sarntables::LoggerIndex();
  } else {
    ownIndex = std::make_unique<const SarnActionIndex>(grammar);
    index = ownIndex.get();
  }
}

// Pushes advance by one entry, so four more always suffice. Both stacks must keep the same size,
// and growing them invalidates references into them, such as those from ValueBelowTop.
void SarnDAParserBase::GrowStacks() {
  // Full stacks grow to the old top index + 5 entries.
  stackCapacity += 4;
  stateStack.resize(stackCapacity);
  valueStack.resize(stackCapacity);
}

// RunParse returns the 1 as its result, where an accept gives 0. Inside the recovery loop's try
// block the signal is caught instead and leads to dropping a token.
void SarnDAParserBase::Abort() { throw Return__{1}; }

void SarnDAParserBase::DumpStateStack(std::ostream& out) const {
  out << "Parser State stack containing " << (stackIndex + 1)
      << " elements:\nEach line shows a stack index followed by the value of that stack element\n";
  for (int32_t i = stackIndex; i >= 0; --i) {
    out << std::setw(2) << i << ": " << std::setw(3) << stateStack[static_cast<size_t>(i)] << '\n';
  }
}
