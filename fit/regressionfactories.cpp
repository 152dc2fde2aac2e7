/*
 * Fills a table of callbacks and registers it, so that the queue can ask for fit jobs, error
 * records and results through the cRegressionJob and cRecord types. A job starts from two sample
 * vectors copied into Vektor form and comes back through makeResult as a stored record. The
 * builder for data-file lines is registered separately, after the table.
 */
#include "fit/regressionfactories.h"

#include "data/datafilereader.h"
#include "data/regressionqueue.h"
#include "fit/regfunction.h"
#include "fit/regressionline.h"
#include "fit/regressionsync.h"

namespace {

Vektor ToVektor(const std::vector<double>& values) {
  Vektor v(int(values.size()));
  // Vektor counts its elements from 1, so values[0] goes to element 1.
  for (size_t i = 0; i < values.size(); ++i) v.setElem(int(i) + 1, values[i]);
  return v;
}

}  // namespace

void RegisterRegressionFactories() {
  cRegressionFactories factories;
  factories.makeJob = [](const std::vector<double>& x, const std::vector<double>& y, int64_t time, int device,
                         int type) -> std::unique_ptr<cRegressionJob> {
    return std::make_unique<cRegFunction>(ToVektor(x), ToVektor(y), time, device, type);
  };
  factories.makeError = [](int64_t time, int device, int type, const wxString& text) -> std::unique_ptr<cRecord> {
    return std::make_unique<cRegressionSync>(time, device, type, text, 0, wxString());
  };
  factories.makeResult = [](std::unique_ptr<cRegressionJob> job) -> std::unique_ptr<cRecord> {
    return MakeRegressionResult(std::move(job));
  };
  factories.deviceNumberOf = [](const cRecord& result) {
    const auto* sync = dynamic_cast<const cRegressionSync*>(&result);
    // -1 marks a record that is no regression result.
    return sync ? sync->GetCurveNr() : -1;
  };
  SetRegressionFactories(std::move(factories));
  SetRegressionRecordBuilder([](const wxArrayString& fields, int64_t time, wxString& reason) {
    return std::unique_ptr<cRecord>(ReadRegressionLine(fields, time, reason));
  });
}
