#include "ui/satgraphtrace.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <wx/file.h>
#include <wx/log.h>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/valuetypeids.h"
#include "data/satmeasure.h"

namespace {

constexpr int kMinimumRange = 300;
constexpr int kDashLength = 4;
constexpr int kDashPeriod = 8;
// A level far outside the range is drawn this far out at most, which keeps it off the window and within
// what the drawing library can place.
constexpr int64_t kFarOutside = 1 << 22;

// The text after the trace prefix of the device number; false when the text is not addressed to it.
bool TraceBody(const wxString& text, int deviceNumber, wxString& body) {
  wxString rest;
  if (!text.StartsWith("SATGraph", &rest)) return false;
  const wxString address = deviceNumber < 0 ? wxString("=") : wxString::Format("(#%d)=", deviceNumber);
  if (!rest.StartsWith(address, &body)) return false;
  return !body.empty();
}

// The pieces between the commas, empty ones left out.
std::vector<std::string_view> NonEmptyItems(std::string_view text) {
  std::vector<std::string_view> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    if (comma > start) items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// A part of the first item, NO_VALUE when it is not there.
int32_t PartValue(const wxArrayString& parts, size_t index, bool dropFirst, bool dropLast) {
  if (index >= parts.size()) return NO_VALUE;
  wxString part = parts[index];
  if (dropFirst) part = part.Mid(1);
  if (dropLast && !part.empty()) part.RemoveLast();
  return ParseIntOrNone(part, false);
}

// Whether sample i of a posted trace (i counted from 1) lies within the time span.
bool WithinSpan(size_t i, int32_t interval, int timeSpan) { return int64_t(i) * interval <= timeSpan; }

std::vector<cGraphSegment> Dashes(int32_t level, const cSatScale& scale, int width, int height) {
  std::vector<cGraphSegment> dashes;
  if (level == NO_VALUE || width <= 0) return dashes;
  const int y = int(std::clamp(SatGraphY(level, scale, height), -kFarOutside, kFarOutside));
  for (int x = 0; x < width; x += kDashPeriod) dashes.push_back({{x, y}, {x + kDashLength, y}});
  return dashes;
}

wxString ExportNumber(int32_t value) { return FormatFixedPoint(value, 0, true); }

}  // namespace

bool ParseSatTraceText(const wxString& text, int deviceNumber, int timeSpan, cSatTrace& trace) {
  wxString body;
  if (!TraceBody(text, deviceNumber, body)) return false;
  // A trace has thousands of items: they are read as bytes, without a text object each. Characters beyond
  // ASCII become '_', which no number holds, as they would be as text.
  const wxScopedCharBuffer ascii = body.ToAscii();
  const std::vector<std::string_view> items = NonEmptyItems(std::string_view(ascii.data(), ascii.length()));
  if (items.empty()) return false;
  const wxArrayString parts = wxSplit(wxString::FromAscii(items[0].data(), items[0].size()), ':', '\0');
  const int32_t interval = ParseIntOrNone(parts[0], false);
  if (interval == NO_VALUE || interval <= 0) return false;

  const int decimals = GetValueTypes().GetDecimals(vt_cFt);
  cSatTrace read;
  read.interval = interval;
  // Sample texts in order: a first item without the bracketed levels carries the first sample itself.
  std::vector<std::string_view> samples;
  samples.reserve(items.size());
  std::string first;
  if (items[0].find('[') != std::string_view::npos) {
    read.f = PartValue(parts, 1, true, false);
    read.fmPrime = PartValue(parts, 2, false, true);
  } else if (parts.size() > 1) {
    first = parts[1].ToStdString();
    samples.push_back(first);
  }
  samples.insert(samples.end(), items.begin() + 1, items.end());
  read.samples.reserve(samples.size());
  for (size_t i = 0; i < samples.size() && WithinSpan(i + 1, interval, timeSpan); ++i)
    read.samples.push_back(ParseFixedPointBytes(samples[i], decimals));
  trace = std::move(read);
  return true;
}

bool StoredSatTrace(const cSatMeasure& measure, int timeSpan, cSatTrace& trace) {
  const cMultiOnlineMeasure* graph = measure.GetSatGraph();
  if (!graph) return false;
  cSatTrace stored;
  stored.interval = graph->GetInterval();
  const int32_t count = graph->GetValueCount();
  if (count > 0 && timeSpan != 0) {
    // Compared without sign: a negative interval or span reads as a very long one.
    const uint64_t span = uint32_t(timeSpan);
    const uint64_t step = uint32_t(stored.interval);
    for (int32_t k = 0; k < count && uint64_t(k) * step < span; ++k) stored.samples.push_back(graph->GetValues()[k]);
  }
  stored.f = measure.GetValue(vt_F);
  stored.fmPrime = measure.GetValue(vt_FmPrime);
  trace = std::move(stored);
  return true;
}

cSatScale SatScale(const std::vector<int32_t>& samples) {
  int64_t max = -32000;
  int64_t min = 32000;
  for (int32_t sample : samples) {
    if (sample == NO_VALUE) continue;
    max = std::max<int64_t>(max, sample);
    min = std::min<int64_t>(min, sample);
  }
  if (max - min < kMinimumRange) {
    // One step up and one down at a time until the range reaches the minimum.
    const int64_t steps = (kMinimumRange - (max - min) + 1) / 2;
    max += steps;
    min -= steps;
  }
  cSatScale scale;
  scale.top = max + (max - min) / 10;
  scale.bottom = min - (scale.top - min) / 10;
  return scale;
}

int64_t SatGraphY(int64_t value, const cSatScale& scale, int height) {
  return height + ((value - scale.bottom) * height) / (scale.bottom - scale.top);
}

cSatGraphPicture SatGraphPicture(const cSatTrace& trace, int width, int height) {
  cSatGraphPicture picture;
  picture.background = trace.fmPrime == NO_VALUE ? cRgb{255, 180, 180} : cRgb{255, 255, 255};
  picture.scale = SatScale(trace.samples);
  const size_t n = trace.samples.size();
  if (n >= 2) {
    picture.trace.reserve(n);
    const uint64_t w = uint64_t(std::max(width, 0));
    for (size_t k = 0; k < n; ++k) {
      if (trace.samples[k] == NO_VALUE) continue;
      const int x = int((uint64_t(k) * w) / (n - 1));
      picture.trace.push_back({x, int(SatGraphY(trace.samples[k], picture.scale, height))});
    }
  }
  picture.fDashes = Dashes(trace.f, picture.scale, width, height);
  picture.fmPrimeDashes = Dashes(trace.fmPrime, picture.scale, width, height);
  return picture;
}

wxArrayString SatExportLines(const cSatTrace& trace) {
  wxArrayString lines;
  lines.push_back("Time/ms;Ft");
  lines.push_back("F;" + ExportNumber(trace.f));
  lines.push_back("Fm';" + ExportNumber(trace.fmPrime));
  for (size_t k = 0; k < trace.samples.size(); ++k)
    lines.push_back(ExportNumber(int32_t(int64_t(k) * trace.interval)) + ";" + ExportNumber(trace.samples[k]));
  return lines;
}

bool WriteSatExport(const wxString& path, const cSatTrace& trace) {
  wxString content;
  for (const wxString& line : SatExportLines(trace)) content << line << "\r\n";
  wxLogNull quiet;  // the caller reports the failure
  wxFile file;
  if (!file.Create(path, true)) return false;
  const wxScopedCharBuffer bytes = content.ToAscii();
  const bool written = file.Write(bytes.data(), bytes.length()) == bytes.length();
  return file.Close() && written;
}
