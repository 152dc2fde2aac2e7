// For its lifetime a failed assertion of the window library fails the running test. The programs only trace
// one (core/tools/traceasserts.h); a test of outside bytes shows that none of them reaches an assertion.
#pragma once
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

namespace qvtest {

class AssertsFailTheTest {
 public:
  AssertsFailTheTest() : previous(wxSetAssertHandler(&Fail)) {}
  ~AssertsFailTheTest() { wxSetAssertHandler(previous); }
  AssertsFailTheTest(const AssertsFailTheTest&) = delete;
  AssertsFailTheTest& operator=(const AssertsFailTheTest&) = delete;

 private:
  static void Fail(const wxString& file, int line, const wxString& function, const wxString& condition,
                   const wxString& message) {
    ADD_FAILURE() << "window library assertion " << condition.utf8_string() << " in " << function.utf8_string()
                  << " (" << file.utf8_string() << ":" << line << "): " << message.utf8_string();
  }
  wxAssertHandler_t previous;
};

}  // namespace qvtest
