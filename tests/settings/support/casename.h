// The test name of a row of a case table: its name with every character that gtest refuses made "_".
#pragma once
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace qvtest {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

}  // namespace qvtest
