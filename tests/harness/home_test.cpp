// Tests never write below the real HOME: the logic main gives each run a private one.
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <wx/stdpaths.h>

#include <cstdlib>

TEST(TestHarness, RunsInATemporaryHomeThatPerUserPathsFollow) {
  std::string home = std::getenv("HOME");
  EXPECT_EQ(home, qvtest::TestHome());
  EXPECT_TRUE(home.starts_with("/tmp/qvtest-home-"));
  wxStandardPaths& paths = wxStandardPaths::Get();
  paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
  EXPECT_TRUE(paths.GetUserConfigDir().ToStdString().starts_with(home));
}

TEST(TestHarness, RunsDebiansPython) {
  EXPECT_EQ(qvtest::PythonPath(), "/usr/bin/python3");
  auto r = qvtest::RunPython("tests/harness/echo_upper.py", {"x"}, "abc");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ABC x\n");
}
