// What the logger fuzz target does with one input, shared with the test that replays its corpus. The first byte
// picks the variant: even, the rest is a logger program's source, compiled to the end; odd, each further byte
// is one of the logger grammar's terminals, and the table driver parses that token stream. Every parse must end
// with 0 or 1.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/tools/codepage.h"
#include "logger/sarnbatchparser.h"
#include "tests/logger/sarntokenparser.h"

namespace qvfuzz {

inline void CompileLogger(const std::string& bytes) {
  if (bytes.empty()) return;
  if (static_cast<uint8_t>(bytes[0]) % 2 == 0) {
    cSarnBatchParser parser(BytesToText(bytes.substr(1)));
    int result = parser.Compile();
    if (result != 0 && result != 1) std::abort();
    return;
  }
  // The characters the grammar uses, its named tokens and the error token.
  static const std::vector<int32_t> terminals = [] {
    std::vector<int32_t> codes{'!', '"', '%', '(', ')', '*', '+', ',', '-', '.', '/', ':', '<', '=', '>', '[', ']', '^',
                               256};
    for (int32_t code = 257; code <= 310; ++code) codes.push_back(code);
    return codes;
  }();
  std::vector<sarntokenparser::Token> tokens;
  for (size_t i = 1; i < bytes.size(); ++i) {
    auto byte = static_cast<uint8_t>(bytes[i]);
    tokens.push_back(sarntokenparser::Token{terminals[byte % terminals.size()], wxString()});
  }
  sarntokenparser::cTokenStreamParser parser(sarntables::Logger(), tokens);
  int result = parser.Parse();
  if (result != 0 && result != 1) std::abort();
}

}  // namespace qvfuzz
