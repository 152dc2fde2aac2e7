// The batch language's data layer on the path of every expression: decimal arithmetic, and reading a batch,
// a local and a device variable through the program's scope (built-in test and name-table look-up included).
// Target: a read under 1 µs on one core.
#include <benchmark/benchmark.h>

#include <array>

#include "batch/number.h"
#include "batch/values.h"
#include "batch/variables.h"
#include "core/channels.h"
#include "core/commandnametable.h"
#include "core/varcommand.h"
#include "core/variablestore.h"

namespace {

// Operands that vary, so that nothing folds into a constant.
const std::array<cNumber, 8> operands = {
    cNumber(15, 1),  cNumber(225, 2), cNumber(-1234567, 3), cNumber(7, 0),
    cNumber(333, 3), cNumber(-5, 2),  cNumber(2147483, 0),  cNumber(1, 3),
};

template <cNumber (*Op)(cNumber, cNumber)>
void Arithmetic(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    cNumber r = Op(operands[i & 7], operands[(i + 3) & 7]);
    benchmark::DoNotOptimize(r);
    ++i;
  }
}
BENCHMARK(Arithmetic<cNumber::Add>)->Name("cNumber::Add");
BENCHMARK(Arithmetic<cNumber::Multiply>)->Name("cNumber::Multiply");
BENCHMARK(Arithmetic<cNumber::Divide>)->Name("cNumber::Divide");

// One program's scope with a batch variable, a subroutine frame and a device variable with a cached value.
struct Program {
  Program() {
    GetCommandNameTable()->Register("Temp", ch_UserVar, true);
    GetVariableStore()->Update(cVarCommand(ch_UserVar, "Temp", wxString("21.5"), -1));
    scope.DeclareVariable(batchVar);
    scope.SetNumericValue(static_cast<const cVTVarBase&>(*batchVar), cNumber(25, 1));
  }
  cVariables scope;
  cValuePointer batchVar{new cVTVar("counter", &scope)};
  cValuePointer localVar{new cVTVar("i", &scope)};
  cValuePointer deviceVar{new cVTVar("Temp", &scope)};
};

void ReadVariable(benchmark::State& state, cValuePointer Program::*which, bool withFrame) {
  Program program;
  if (withFrame) program.scope.PushLocalFrame({"i", "j", "k"});
  const auto& var = static_cast<const cVTVarBase&>(*(program.*which));
  for (auto _ : state) {
    cNumber n = program.scope.GetNumericValue(var);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK_CAPTURE(ReadVariable, batch, &Program::batchVar, false)->Name("cVariables::GetNumericValue/batch");
BENCHMARK_CAPTURE(ReadVariable, local, &Program::localVar, true)->Name("cVariables::GetNumericValue/local");
BENCHMARK_CAPTURE(ReadVariable, device, &Program::deviceVar, false)->Name("cVariables::GetNumericValue/device");

}  // namespace
