// A table row of a batch program with its expected course, and the lines that rows are made of.
#pragma once
#include "tests/batch/treebuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace batchtest {

// One program of a table: built on the driver's builder, run to its end, compared by trace and variables.
struct Course {
  const char* name;
  std::function<cNodePointer(TreeBuilder&)> program;
  std::string trace;  // predicted lines, events [code:text], interactions <kind:parameter>, commands {...}
  std::vector<std::pair<const char*, const char*>> after = {};  // variables at the end
  int maxRuns = 1000;
};

inline void RunCourse(const Course& row, Driver& d) {
  ASSERT_TRUE(d.Start(row.program(d.build)));
  d.RunToEnd(row.maxRuns);
  EXPECT_EQ(d.Trace(), row.trace);
  for (const auto& [name, value] : row.after) EXPECT_EQ(d.Value(name), value) << name;
}

// Each row on a driver of its own; a failing row names itself.
template <size_t N>
void RunCourses(const Course (&rows)[N]) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Driver d;
    RunCourse(row, d);
  }
}

inline cNodePointer PrintLine(TreeBuilder& b, int32_t line, const char* text) {
  return b.Line(line, b.Action(cActionNode::print, {b.Str(text)}));
}

inline cNodePointer PrintVarLine(TreeBuilder& b, int32_t line, const char* name) {
  return b.Line(line, b.Action(cActionNode::print, {b.Str({b.Var(name)})}));
}

inline cNodePointer IncLine(TreeBuilder& b, int32_t line, const char* name) {
  return b.Line(line, b.Action(cActionNode::inc, {b.Var(name)}));
}

}  // namespace batchtest
