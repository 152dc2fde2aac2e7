// The solver's every iterate on real light curves, pinned to the last bit: a faster path through the λ search
// or the decompositions must leave each λ, Δ, ρ, step, scaling and parameter exactly as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "fit/funktion1.h"
#include "fit/funktiontanh.h"
#include "fit/regression.h"
#include "tests/fit/lightcurvefit.h"

namespace solvertrace_test {

// FNV-1a over the bit patterns of everything the solver shows after each iteration.
class TraceDigest {
 public:
  // Takes the bytes lowest first by shifting, so the digest does not depend on the machine's byte
  // order. Each byte is xored in before the multiplication, so order counts and zero bytes change
  // the state too: Add(3) folds in 03 and then 00 seven times.
  void Add(uint64_t bits) {
    for (int i = 0; i < 8; ++i) {
      m_Hash ^= (bits >> (8 * i)) & 0xff;
      m_Hash *= 0x100000001b3ULL;
    }
  }
  // Hashing the bits and not the value shows a change in the last place and tells −0.0 from 0.0,
  // which compare equal.
  void Add(double value) { Add(std::bit_cast<uint64_t>(value)); }
  void Add(const Vektor& v) {
    for (int i = 1; i <= v.dim(); ++i) Add(v.elem(i));
  }
  uint64_t Value() const { return m_Hash; }

 private:
  uint64_t m_Hash = 0xcbf29ce484222325ULL;
};

// The digest covers every iteration but can only say that something differs; the count, status and
// final parameters show how the run ended.
struct TraceCase {
  const char* name;
  int type;  // 1 Platt, 2 Jassby–Platt
  std::vector<double> x, y;
  int iterations;
  int status;
  uint64_t digest;
  std::vector<double> p;  // the final parameters, exactly
};

const std::vector<double> kPar13 = {0, 5, 20, 50, 100, 150, 200, 300, 450, 600, 800, 1000, 1200};
const std::vector<double> kEtr13 = {0.14,  1.91,  6.26,  13.84, 26.21, 35.21, 42.11,
                                    52.88, 61.17, 64.63, 65.40, 64.52, 62.12};
// The rows pair these with y near 0.1·x. The straight line has 160 at 1600, the others fall just
// short, as with 159.5, so the data hardly fix a plateau and the runs take 81, 500 and 10000
// iterations.
const std::vector<double> kFlatPar = {10, 50, 100, 200, 400, 800, 1600};

// Recorded from the solver before its λ search reused the factorisation.
const TraceCase kCases[] = {
    {"P-E, Platt",
     1,
     fittest::kPePar,
     fittest::kPeP,
     14,
     1,
     0x7017763e1a8379d4ULL,
     {0x1.5c5be085b4db7p+5, 0x1.276806f9211fbp-8, 0x1.820039eb70bbap-14}},
    {"P-E, Jassby-Platt",
     2,
     fittest::kPePar,
     fittest::kPeP,
     5,
     1,
     0x66e8778d26c3f9a8ULL,
     {0x1.35aff47dbfecbp+5, 0x1.0a0485cc4b80fp-8}},
    {"13 points, Platt",
     1,
     kPar13,
     kEtr13,
     13,
     1,
     0x8c3ceaa4137e3b40ULL,
     {0x1.44c53a4bd6439p+6, 0x1.01f7854dbb8dfp-8, 0x1.c0bad15d8ba72p-13}},
    {"13 points, Jassby-Platt",
     2,
     kPar13,
     kEtr13,
     4,
     1,
     0xd348208e047f77ceULL,
     {0x1.010775ed7e816p+6, 0x1.0b95298961255p-8}},
    {"hardly saturating, Jassby-Platt",
     2,
     kFlatPar,
     {1, 5, 10, 20, 40, 79.9, 159.5},
     81,
     1,
     0x4a81c53ddfdcd69bULL,
     {0x1.b450e535d0d9ep+10, 0x1.e07bb904ebcdep-15}},
    {"hardly saturating, Platt",
     1,
     kFlatPar,
     {1, 5, 10, 20, 40, 79, 150},
     500,
     1,
     0x5f6e232abbd57a6aULL,
     {0x1.f421c7cda845ap+11, 0x1.af87c6207cf81p-16, 0x1.7a75c5babe35cp-15}},
    {"straight line, Jassby-Platt",
     2,
     kFlatPar,
     {1, 5, 10, 20, 40, 80, 160},
     10000,
     2,
     0x8b29dfe4419a1231ULL,
     {0x1.8ffd6b20dd64ap+16, 0x1.0626996b6af91p-20}},
};

std::unique_ptr<Funktion> Model(const TraceCase& c) {
  const Vektor x = fittest::FromList(c.x), y = fittest::FromList(c.y);
  if (c.type == 1) return std::make_unique<Funktion1>(x, y);
  return std::make_unique<Funktiontanh>(x, y);
}

TEST(SolverTrace, EveryIterateAsRecorded) {
  for (const TraceCase& c : kCases) {
    std::unique_ptr<Funktion> model = Model(c);
    // One step per call, so that the loop sees each iterate. The model is declared first and so
    // outlives the solver that points to it.
    Regression solver(model.get(), 0.00001, 1);
    TraceDigest digest;
    testing::internal::CaptureStdout();
    // The bound is twice the iteration at which the solver gives up, and ends the loop should the
    // status stay fs_Running.
    while (model->getStatus() == fs_Running && solver.getIter() < 20000) {
      solver.CalcSteps();
      // The casts are needed: an int or bool converts equally well to uint64_t and double, so the
      // call would be ambiguous. The order of these calls is part of the recorded digests.
      digest.Add(static_cast<uint64_t>(solver.getIter()));
      digest.Add(solver.getLambda());
      digest.Add(solver.getDelta());
      digest.Add(solver.getRho());
      digest.Add(solver.getSumSq());
      digest.Add(static_cast<uint64_t>(solver.getRank()));
      digest.Add(static_cast<uint64_t>(solver.getLambdaPasses()));
      digest.Add(static_cast<uint64_t>(solver.hasSVD()));
      digest.Add(solver.getStep());
      for (int j = 1; j <= solver.getScaling().zeilen(); ++j) digest.Add(solver.getScaling().elem(j, j));
      digest.Add(model->getParameter());
      digest.Add(static_cast<uint64_t>(model->getStatus()));
    }
    testing::internal::GetCapturedStdout();
    const Vektor p = model->getParameter();
    EXPECT_EQ(solver.getIter(), c.iterations) << c.name;
    EXPECT_EQ(model->getStatus(), c.status) << c.name;
    EXPECT_EQ(digest.Value(), c.digest) << c.name;
    EXPECT_EQ(static_cast<size_t>(p.dim()), c.p.size()) << c.name;
    // Bounded by both sizes, so a wrong parameter count is reported above without reading past
    // c.p. Vektor counts from 1, c.p from 0.
    for (int j = 1; j <= p.dim() && static_cast<size_t>(j) <= c.p.size(); ++j)
      EXPECT_EQ(p.elem(j), c.p[static_cast<size_t>(j - 1)]) << c.name << " p" << j;
  }
}

}  // namespace solvertrace_test
