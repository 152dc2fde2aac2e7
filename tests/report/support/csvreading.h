// What python3's csv module reads from a ';' file the export wrote: its facts line about the bytes and the
// cells of every row, each exactly as its UTF-8 bytes.
#pragma once
#include <string>
#include <vector>

#include "support/referencerows.h"

namespace reporttest {

inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

struct cCsvReading {
  std::string facts;
  std::vector<std::vector<std::string>> rows;
};

inline cCsvReading ReadCsv(const std::string& path) {
  std::vector<std::vector<std::string>> lines = qvtest::ReferenceRows("tests/report/csv_reference.py", {path});
  cCsvReading reading;
  if (lines.empty()) return reading;
  for (size_t i = 0; i < lines[0].size(); ++i) reading.facts += (i ? " " : "") + lines[0][i];
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> cells;
    for (size_t c = 1; c < lines[i].size(); ++c) cells.push_back(FromHex(lines[i][c]));
    reading.rows.push_back(cells);
  }
  return reading;
}

}  // namespace reporttest
