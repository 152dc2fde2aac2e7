// The generated grammar as its generator reports it: the number of states, no conflicts, and the production
// numbers that the tree actions and the error lines rely on.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace grammar_test {

std::string Report() {
  std::ifstream in(qvtest::BinaryDir() + "/generated/batch/batchgrammar.output");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Grammar, StatesWithoutConflicts) {
  std::string report = Report();
  ASSERT_FALSE(report.empty()) << "the generator's report is missing";
  std::regex state("\nState [0-9]+\n");
  auto count = std::distance(std::sregex_iterator(report.begin(), report.end(), state), std::sregex_iterator());
  // 223 states of the language and the generator's own accepting state.
  EXPECT_EQ(count, 224);
  EXPECT_EQ(report.find("conflict"), std::string::npos);
}

TEST(Grammar, ProductionNumbers) {
  struct Case {
    const char* production;  // as the report writes it
  } cases[] = {
      {"    1 program: opt_includelist body\n"},
      {"   13      | IF expr CR opt_blocklist opt_elseiflist opt_else ENDIF CR\n"},
      {"   20 line: command CR\n"},
      {"   39        | IDENTIFIER '.' IDENTIFIER opt_paramlist\n"},
      {"   40 string: QUOTE opt_stringpartlist QUOTE\n"},
      {"   66 subroutine: IDENTIFIER ':' opt_varlist CR opt_locals opt_blocklist RETURN CR\n"},
      {"   89            | FROM argument TO argument STEP argument\n"},
      {"   92           | stringexpr '+' stringexpr\n"},
      {"  109     | '-' expr\n"},
      {"  112     | '(' expr ')'\n"},
  };
  std::string report = Report();
  for (const auto& c : cases) EXPECT_NE(report.find(c.production), std::string::npos) << c.production;
}

}  // namespace grammar_test
