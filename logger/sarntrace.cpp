/*
 * Keeps one program-wide sink behind the trace functions: setting it replaces the former one, and
 * while it is empty SarnTrace drops its lines.
 */
#include "logger/sarntrace.h"

#include "core/tools/codepage.h"
#include "core/tools/traceline.h"

namespace {
SarnTraceSink& TraceSink() {
  static SarnTraceSink sink;
  return sink;
}
}  // namespace

void SetSarnTraceSink(SarnTraceSink sink) { TraceSink() = std::move(sink); }

bool SarnTraceOn() { return static_cast<bool>(TraceSink()); }

void SarnTrace(const wxString& line) {
  if (TraceSink()) TraceSink()(line);
}

SarnTraceSink SarnTraceToStdout() {
  return [](const wxString& line) {
    WriteTraceLine(TextToBytes(line));
  };
}
