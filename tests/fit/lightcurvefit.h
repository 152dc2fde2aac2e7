// What the fit tests share: the published P-E data set, a stand-in for the data object's regression queue
// and a reader of the reference curves that scipy fits.
#pragma once
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data/regressionjob.h"
#include "fit/vektor.h"
#include "support/testsupport.h"

namespace fittest {

// The P-E example of phytotools: PAR and P.
inline const std::vector<double> kPePar = {5, 10, 20, 50, 100, 150, 250, 400, 800, 1200};
inline const std::vector<double> kPeP = {1.02, 1.99, 3.85, 9.2, 15.45, 21.3, 28.8, 34.5, 39.9, 38.6};

inline Vektor FromList(const std::vector<double>& values) {
  Vektor v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v.setElem(static_cast<int>(i + 1), values[i]);
  return v;
}

// Steps a job the way the data object's queue does (the done flag read under the job's mutex, then one step)
// until it is done or the calls run out; answers the calls made.
inline int StepUntilDone(cRegressionJob& job, int maxCalls) {
  int calls = 0;
  while (!job.IsDone() && calls < maxCalls) {
    job.CalcNextSteps();
    ++calls;
  }
  return calls;
}

inline bool Near(double value, double expected, double relative) {
  return std::abs(value - expected) <= relative * std::abs(expected);
}

struct ReferenceCurve {
  std::string name;
  int type = 0;
  std::vector<double> x, y, p;
  double sumOfSquares = 0;
};

inline std::vector<double> Numbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  std::string item;
  while (in >> item) values.push_back(std::stod(item));
  return values;
}

// The curves of lightcurves_reference.py with scipy's fits; empty when python3 fails.
inline std::vector<ReferenceCurve> ReadReferenceCurves() {
  std::vector<ReferenceCurve> curves;
  qvtest::ProcessResult result = qvtest::RunPython("tests/fit/lightcurves_reference.py");
  if (result.status != 0) return curves;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '|')) fields.push_back(field);
    if (fields.size() != 6) continue;
    curves.push_back({fields[0], std::stoi(fields[1]), Numbers(fields[2]), Numbers(fields[3]), Numbers(fields[4]),
                      std::stod(fields[5])});
  }
  return curves;
}

}  // namespace fittest
