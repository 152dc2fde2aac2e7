// The worked examples kept in tests/logger/golden: each a source (.qvb) and the assembly text it compiles to (.qva).
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace sarngolden {

constexpr const char* workedExamples[] = {"forloop", "expression", "timeswitch"};

// The file's bytes; empty when it is missing.
inline std::string ReadGoldenFile(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_SOURCE_DIR) + "/golden/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace sarngolden
