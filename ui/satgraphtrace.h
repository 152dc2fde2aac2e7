// The saturation-pulse trace without a window: the trace text that a device posts, the trace of a stored
// pulse, the scaling into a drawing buffer and the lines of the trace's export.
#pragma once
#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/tools/novalue.h"
#include "core/valuetypes.h"

class cSatMeasure;

// One pulse: its samples (oldest first, NO_VALUE where a sample has none), F, Fm' and the sample interval.
struct cSatTrace {
  std::vector<int32_t> samples;
  int32_t f = NO_VALUE;
  int32_t fmPrime = NO_VALUE;
  int32_t interval = 0;  // ms
};

// Reads a posted trace ("SATGraph=" for device number -1, "SATGraph(#n)=" for device n) into trace, keeping
// the samples whose time from the pulse start stays within timeSpan. The first item is either
// "interval:[F:Fm']" or, when the device had no result for the pulse, "interval:first sample" with no F or
// Fm'. False, with trace untouched, for any other text and for an interval that is not above 0.
bool ParseSatTraceText(const wxString& text, int deviceNumber, int timeSpan, cSatTrace& trace);

// The trace of a stored pulse, kept while the sample time stays below timeSpan; false when the pulse has no
// graph attached.
bool StoredSatTrace(const cSatMeasure& measure, int timeSpan, cSatTrace& trace);

// The vertical range of a trace: the samples' range widened to at least 300, then a tenth more above and
// below. Samples that are no value take no part.
struct cSatScale {
  int64_t top = 0;
  int64_t bottom = 0;
};
cSatScale SatScale(const std::vector<int32_t>& samples);

struct cGraphPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const cGraphPoint&, const cGraphPoint&) = default;
};
struct cGraphSegment {
  cGraphPoint from;
  cGraphPoint to;
  friend bool operator==(const cGraphSegment&, const cGraphSegment&) = default;
};

// What a trace looks like in a buffer of width by height pixels: the background, the trace as one line
// through its points (samples without a value skipped) and the dashes of the F and Fm' levels (none for a
// level without a value, none at all in an empty buffer).
struct cSatGraphPicture {
  cRgb background;
  cSatScale scale;
  std::vector<cGraphPoint> trace;  // drawn only from two points on
  std::vector<cGraphSegment> fDashes;
  std::vector<cGraphSegment> fmPrimeDashes;
};
cSatGraphPicture SatGraphPicture(const cSatTrace& trace, int width, int height);
// The y of a level in a buffer of that height, bottom at the height and top at 0.
int64_t SatGraphY(int64_t value, const cSatScale& scale, int height);

// The export: "Time/ms;Ft", "F;" and F, "Fm';" and Fm', then one "time;sample" line per sample, numbers
// without decimals and with a blank after a minus, "-" for no value.
wxArrayString SatExportLines(const cSatTrace& trace);
// Writes the lines to path, each ended by CR LF, replacing what the file held; false when the file cannot
// be created or written.
bool WriteSatExport(const wxString& path, const cSatTrace& trace);
