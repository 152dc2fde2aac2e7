// Reading the value-type and scale-group tables from their text form (valuetypes.table, scalegroups.table):
// rows "| cell | cell | ... |", lines starting with "#" and the column-title row are skipped.
#pragma once
#include <optional>
#include <string_view>
#include <vector>
#include <wx/string.h>
#include "core/valuetypes.h"

struct cValueTypeRow {
  int id = 0;
  wxString label;
  wxString name;
  int scaleGroup = kNoScaleGroup;
  int decimals = 0;
  std::optional<cRgb> background;  // empty cell: the default
  std::optional<cRgb> foreground;
  std::optional<cChartMarker> marker;
  int chartMultiplier = 1;
  int chartStyle = 0;
  bool hidden = false;
};

struct cScaleGroupRow {
  int group = 0;
  wxString name;
};

// The rows of UTF-8 table text in their order. A row that cannot be read is left out and described in
// problems ("line 12: ..."), when given.
std::vector<cValueTypeRow> ReadValueTypeRows(std::string_view text, std::vector<wxString>* problems);
std::vector<cScaleGroupRow> ReadScaleGroupRows(std::string_view text, std::vector<wxString>* problems);
