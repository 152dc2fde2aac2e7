/*
 * Installs an assertion handler that builds one text from the place, the condition and the
 * optional message, writes it as a flushed trace line and returns, so that execution continues
 * after the failed check.
 */
#include "core/tools/traceasserts.h"

#include <wx/string.h>

#include "core/tools/traceline.h"

namespace {

void TraceAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                    const wxString& message) {
  wxString text = "Assertion failed: " + file + ":" + wxString::Format("%d", line) + " in " + function + ": \"" +
                  condition + "\"";
  if (!message.empty()) text += ": " + message;
  WriteTraceLine(text.utf8_string());
}

}  // namespace

wxAssertHandler_t TraceLibraryAssertions() { return wxSetAssertHandler(&TraceAssertion); }
