// The data file of the load benchmarks, written by the project's own record writers: a header, the device
// line of device 1 (so that the program makes it a virtual device when it opens the file), and count records
// 250 ms apart: every 100th a sync (chart start or user comment), every 10th a pulse with two extra values and
// a 40-point trace, the others online values.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/devicetypes.h"
#include "core/tools/novalue.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace benchsupport {

inline void WriteMixedRecordsFile(const std::string& file, int count) {
  std::ofstream out(file, std::ios::binary);
  out << "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file\r\n";
  out << "2021-03-04;12:00:00;D;1;" << DeviceTypeCode(26).utf8_string() << "05;Device: bench;\"\";\r\n";
  const int64_t start = 1614859200000;
  for (int i = 0; i < count; ++i) {
    const int64_t t = start + int64_t(i) * 250;
    std::unique_ptr<cRecord> record;
    if (i % 100 == 0) {
      record = std::make_unique<cSync>(t, i % 200 == 0 ? kSyncChartStart : kSyncUserComment, "mark", "text");
    } else if (i % 10 == 0) {
      auto pulse = std::make_unique<cSatMeasure>(t, 1, 26, i, 500 + i % 7, 1000, 250, 235, 84, NO_VALUE, 300, 1200,
                                                 false, ' ', true);
      pulse->AddExtraValues({45, 46}, {125, -33});
      std::vector<int32_t> trace(40);
      for (size_t s = 0; s < trace.size(); ++s) trace[s] = int32_t(500 + 10 * s);
      pulse->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t, 1, 26, i, 10, 1, std::move(trace)));
      record = std::move(pulse);
    } else {
      record = std::make_unique<cOnlineMeasure>(t, 1, 26, i, 100 + i % 50, 235, 400 + i % 13);
    }
    out << record->ToFileLine(false).utf8_string() << "\r\n";
  }
}

}  // namespace benchsupport
