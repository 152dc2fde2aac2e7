#include "spectrum/model/spectrumprovider.h"

#include <algorithm>
#include <cmath>
#include <wx/file.h>
#include <wx/log.h>

#include "core/tools/fixedpoint.h"
#include "data/spectrum.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

// Labels are whole numbers on every axis of the plot.
cSpectrumAxis WholeLabels(cSpectrumAxis axis) {
  axis.labelDecimals = 0;
  return axis;
}

// The light axis ends at exactly this value, not at a power of ten.
cSpectrumAxis WavelengthAxis() { return WholeLabels({L"Wavelength", L"nm", 3, 350000, 850000, 10000, 1}); }
cSpectrumAxis LightAxis() { return WholeLabels({L"Light", L"nmol m⁻² s⁻¹ nm⁻¹", 2, 0, 1410065408, 50, 100}); }
cSpectrumAxis ReflectionAxis() { return WholeLabels({L"Reflection", L"%", 1, 0, 100000000, 50, 10000}); }

std::string Utf8(const std::wstring& text) { return wxString(text).utf8_string(); }

// A text between double quotes as a CSV field: quotes inside are doubled, so that every reader splits the row
// where it was meant to.
std::string QuotedField(const wxString& text) {
  std::string field = "\"";
  for (char c : text.utf8_string()) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

// The ";"-joined columns of "Export all".
std::string WavelengthColumn(const std::map<int, int>& points) {
  std::string column;
  for (const auto& point : points) {
    if (!column.empty()) column += ';';
    column += FormatFixedPointRaw(point.first, 3, true);
  }
  return column;
}

std::string ValueColumn(const std::map<int, int>& points, const cSpectrumAxis& y) {
  std::string column;
  bool first = true;
  for (const auto& point : points) {
    if (!first) column += ';';
    first = false;
    column += y.FormatValue(point.second);
  }
  return column;
}

bool SameWavelengths(const std::map<int, int>& points, const std::vector<int>& keys) {
  if (points.size() != keys.size()) return false;
  auto key = keys.begin();
  for (const auto& point : points)
    if (point.first != *key++) return false;
  return true;
}

}  // namespace

cSpectrumChartDataProvider::cSpectrumChartDataProvider() {
  axes.push_back(WavelengthAxis());
  SetValueAxis(sk_Light);
}

void cSpectrumChartDataProvider::SetValueAxis(int kind) {
  axes.resize(1, WavelengthAxis());
  axes.push_back(kind == sk_Light ? LightAxis() : ReflectionAxis());
}

void cSpectrumChartDataProvider::LoadSpectrum(const cSpectrum& spectrum) {
  coefficients = spectrum.GetCoefficients();
  spectrumPoints.clear();
  SetValueAxis(spectrum.GetUnitFlag() == 1 ? sk_Reflectance : sk_Light);
  int64_t peak = 0;
  const int count = int(spectrum.GetSamples().size());
  for (int i = 0; i < count; ++i) {
    const int64_t v = spectrum.GetScaledValue(i);
    if (v == NO_VALUE) continue;
    peak = std::max(peak, v);
    const int key = int(std::round(GetWavelength(i + spectrum.GetOffset()) * 1000));
    // A value beyond 32 bits stands at the largest one instead of wrapping round.
    spectrumPoints.emplace(key, int(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)));
  }
  const int64_t top = peak <= 99 ? 110 : int64_t(double(peak) * 1.1);
  axes[1].SetVisibleRange(0, int(std::min<int64_t>(top, INT32_MAX)));
  if (panel) panel->Update();
}

void cSpectrumChartDataProvider::Clear() {
  spectrumPoints.clear();
  series.clear();
  if (panel) panel->Update();
}

void cSpectrumChartDataProvider::Rebuild(int plotWidth, int plotHeight) {
  series.clear();
  const cSpectrumAxis& x = axes[size_t(xAxisIndex)];
  const cSpectrumAxis& y = axes[1];
  if (spectrumPoints.empty()) return;
  series.emplace_back();
  auto point = spectrumPoints.lower_bound(x.visibleFrom);
  if (point == spectrumPoints.end()) return;
  // The curve enters the plot at its left edge from the point before.
  if (point->first > x.visibleFrom && point != spectrumPoints.begin()) --point;
  std::vector<cChartPoint>& points = series.back().points;
  for (; point != spectrumPoints.end(); ++point) {
    points.push_back({x.ValueToPixel(point->first, plotWidth), y.ValueToPixel(point->second, plotHeight)});
    if (point->first >= x.visibleTo) break;
  }
}

double cSpectrumChartDataProvider::GetWavelength(int pixelIndex) const {
  const double i = pixelIndex;
  const double* c = coefficients.data();
  // A zero coefficient adds exactly nothing, so its power need not be taken: most lists use three or four.
  const auto term = [&](int n) { return c[n] == 0 ? 0.0 : c[n] * std::pow(i, n); };
  return c[0] + c[1] * i + c[2] * i * i + term(3) + term(4) + term(5);
}

std::pair<std::string, std::string> cSpectrumChartDataProvider::GetListColumns() const {
  return {WavelengthColumn(spectrumPoints), ValueColumn(spectrumPoints, axes[1])};
}

std::string cSpectrumChartDataProvider::FormatCsv(const wxString& headerLine) const {
  const cSpectrumAxis& y = axes[1];
  std::string bytes = headerLine.utf8_string() + kLineEnd;
  bytes += Utf8(axes[size_t(xAxisIndex)].unit) + ";" + Utf8(y.unit) + kLineEnd;
  for (const auto& [key, value] : spectrumPoints)
    bytes += FormatFixedPointRaw(key, 3, true) + ";" + y.FormatValue(value) + kLineEnd;
  return bytes;
}

bool cSpectrumChartDataProvider::ExportCsv(const wxString& path, const wxString& headerLine) {
  return WriteSpectrumFile(path, FormatCsv(headerLine));
}

bool FormatSpectrumListCsv(const std::vector<const cSpectrum*>& spectra, std::string& bytes) {
  cSpectrumChartDataProvider provider;
  std::string reference, rows;
  // The first spectrum with points sets the wavelength list; the others are compared by their keys, which
  // stand for the same texts, so that their wavelengths need no formatting.
  std::vector<int> referenceKeys;
  for (const cSpectrum* spectrum : spectra) {
    if (!spectrum) continue;
    provider.LoadSpectrum(*spectrum);
    const std::map<int, int>& points = provider.spectrumPoints;
    if (referenceKeys.empty()) {
      reference = WavelengthColumn(points);
      for (const auto& point : points) referenceKeys.push_back(point.first);
    } else if (!SameWavelengths(points, referenceKeys)) {
      return false;
    }
    wxString date, time;
    spectrum->FormatDateTime(date, time, true, false);
    wxString field = spectrum->GetDescription();
    if (!spectrum->GetText().empty()) field += "; " + spectrum->GetText();
    rows += (date + " " + time).utf8_string() + ";" + QuotedField(field) + ";" + ValueColumn(points, provider.axes[1]) +
            kLineEnd;
  }
  bytes = "nm;;" + reference + kLineEnd + rows;
  return true;
}

bool WriteSpectrumFile(const wxString& path, const std::string& bytes) {
  bool written = false;
  {
    wxLogNull quiet;
    wxFile file;
    written = file.Create(path, true) && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
  }
  if (!written) wxLogError("The spectrum could not be written to %s.", path);
  return written;
}
