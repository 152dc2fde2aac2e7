// The rows that a reference script prints (its path relative to the source root): one line each, fields
// separated by tabs.
#pragma once
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "support/testsupport.h"

namespace qvtest {

inline std::vector<std::vector<std::string>> ReferenceRows(const std::string& script,
                                                           const std::vector<std::string>& args = {}) {
  const auto result = RunPython(script, args);
  EXPECT_EQ(result.status, 0) << script;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace qvtest
