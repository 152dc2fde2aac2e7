// The bricks of one light-curve fit: QRDec of the 13 x 3 Jacobian, GivensQRDec of the 16 x 3 augmented system
// of the trust-region sub-step and SVDec of the scaled 13 x 3 Jacobian, with time and heap allocations per
// call. No target of their own: they add up to the full-fit target of the regression solver.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/allocationcount.h"
#include "fit/givensqrdec.h"
#include "fit/qrdec.h"
#include "fit/svdec.h"

namespace {

Matrix Random(int n, int m, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Matrix A(n, m);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) A.setElem(i, j, value(engine));
  return A;
}

// R's upper part of a 13 x 3 QR over a diagonal block, as the sub-step builds it.
Matrix Augmented() {
  QRDec qr(Random(13, 3, 2), true);
  Matrix A(16, 3);
  for (int i = 1; i <= 3; ++i) {
    for (int j = i; j <= 3; ++j) A.setElem(i, j, qr.getR().elem(i, j));
    A.setElem(13 + i, i, 0.3 * i);
  }
  return A;
}

template <class Build>
void PerCall(benchmark::State& state, const Build& build) {
  long before = HeapAllocations();
  for (auto _ : state) {
    auto result = build();
    benchmark::DoNotOptimize(result);
  }
  state.counters["allocs/call"] = benchmark::Counter(double(HeapAllocations() - before) / double(state.iterations()));
}

void QRDec13x3(benchmark::State& state) {
  const Matrix J = Random(13, 3, 1);
  PerCall(state, [&] { return QRDec(J, true); });
}
BENCHMARK(QRDec13x3)->Name("QRDec 13x3");

void GivensQRDec16x3(benchmark::State& state) {
  const Matrix A = Augmented();
  PerCall(state, [&] { return GivensQRDec(A); });
}
BENCHMARK(GivensQRDec16x3)->Name("GivensQRDec 16x3");

void SVDec13x3(benchmark::State& state) {
  const Matrix J = Random(13, 3, 3);
  PerCall(state, [&] { return SVDec(J, 1e-6); });
}
BENCHMARK(SVDec13x3)->Name("SVDec 13x3");

}  // namespace
