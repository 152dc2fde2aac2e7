// Between a spectrum record and the spectrum plot: the record's samples as points over wavelength, the plot's
// two axes (wavelength and light or reflectance), the pixel series of the visible part, and the two CSV
// exports, "Export current" (one spectrum) and "Export all" (every listed spectrum on one wavelength list).
#pragma once
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "spectrum/model/spectrumaxis.h"

class cSpectrum;

// What a provider tells the plot that shows it: the shown spectrum changed, rebuild and redraw.
class cSpectrumPlot {
 public:
  virtual void Update() = 0;

 protected:
  ~cSpectrumPlot() = default;
};

class cSpectrumChartDataProviderBase {
 public:
  cSpectrumChartDataProviderBase() = default;
  cSpectrumChartDataProviderBase(const cSpectrumChartDataProviderBase&) = delete;
  cSpectrumChartDataProviderBase& operator=(const cSpectrumChartDataProviderBase&) = delete;

  // Recomputes the series for a plot of the given size in pixels.
  virtual void Rebuild(int plotWidth, int plotHeight) = 0;
  virtual bool HasData() const { return !series.empty(); }
  // Writes the shown spectrum to path; false, with an error logged, when the file cannot be written.
  virtual bool ExportCsv(const wxString& path, const wxString& headerLine) = 0;

  std::vector<cSpectrumSeries>& GetSeries() { return series; }
  std::vector<cSpectrumAxis>& GetAxes() { return axes; }

  std::vector<cSpectrumSeries> series;  // at most one
  std::vector<cSpectrumAxis> axes;      // the wavelength at xAxisIndex, the value at 1
  int xAxisIndex = 0;
  cSpectrumPlot* panel = nullptr;  // not owned; null for a provider that no plot shows

 protected:
  // Never deleted through the base.
  ~cSpectrumChartDataProviderBase() = default;
};

// The value axis kinds a spectrum record names in its unit flag.
enum eSpectrumKind : int { sk_Light = 0, sk_Reflectance = 1 };

class cSpectrumChartDataProvider : public cSpectrumChartDataProviderBase {
 public:
  cSpectrumChartDataProvider();
  virtual ~cSpectrumChartDataProvider() = default;

  // The light axis for kind 0, the reflection axis for any other, at its full range.
  void SetValueAxis(int kind);
  // Replaces the shown spectrum: its valid samples keyed by wavelength in thousandths of a nm (the first
  // sample of a key stays), the value axis of its kind showing 0 to 110 % of its peak; the wavelength window
  // stays. A record with an integration time of 0 or less has no valid sample and shows as empty.
  void LoadSpectrum(const cSpectrum& spectrum);
  // Forgets the shown spectrum: the plot shows its empty state and "Export current" writes no points.
  void Clear();
  void Rebuild(int plotWidth, int plotHeight) override;
  bool ExportCsv(const wxString& path, const wxString& headerLine) override;

  // The wavelength in nm of a detector pixel, from the loaded spectrum's polynomial.
  double GetWavelength(int pixelIndex) const;
  // Every point as ";"-joined wavelengths (3 decimals) and values (the value axis's FormatValue).
  std::pair<std::string, std::string> GetListColumns() const;
  // The file of "Export current": the header line, the units, a line per point; UTF-8 with CR LF.
  std::string FormatCsv(const wxString& headerLine) const;

  std::array<double, 6> coefficients{};
  std::map<int, int> spectrumPoints;  // wavelength in 1/1000 nm -> scaled sample
};

// The file of "Export all", one row per spectrum; a null entry is a list item without a spectrum and is
// skipped. False when two spectra have different wavelength lists (nothing to write then).
bool FormatSpectrumListCsv(const std::vector<const cSpectrum*>& spectra, std::string& bytes);

// Writes bytes to path as they are, replacing what was there; false, with an error logged, on failure.
bool WriteSpectrumFile(const wxString& path, const std::string& bytes);
