/*
 * Keeps one optional check per source, in an array indexed by the enum value; a new source needs a
 * higher kCommandLineSourceCount.
 */
#include "core/commandlinesource.h"

#include <array>

#include "core/tools/texttools.h"

namespace {

std::array<cCommandLineCheck, kCommandLineSourceCount>& Checks() {
  // Built on first use, so a check can be set even during another file's static initialisation.
  static std::array<cCommandLineCheck, kCommandLineSourceCount> checks;
  return checks;
}

}  // namespace

void SetCommandLineCheck(eCommandLineSource source, cCommandLineCheck check) {
  Checks()[static_cast<int>(source)] = std::move(check);
}

bool CheckCommandLine(const cCommandLineRequest& request, wxString& refusal) {
  const cCommandLineCheck& check = Checks()[static_cast<int>(request.source)];
  if (!check) return true;
  if (check(request, refusal)) return true;
  // Supplies a text when the check refused without one, such as "IntTime is not allowed from
  // HTTP".
  if (refusal.empty()) refusal = BoundOutsideText(request.name) + " is not allowed from " + CommandLineSourceName(request.source);
  return false;
}

wxString CommandLineSourceName(eCommandLineSource source) {
  switch (source) {
    case eCommandLineSource::User: return "user";
    case eCommandLineSource::Batch: return "batch";
    case eCommandLineSource::Ipc: return "IPC";
    case eCommandLineSource::Http: return "HTTP";
    case eCommandLineSource::Remote: return "remote";
  }
  return wxString();
}
