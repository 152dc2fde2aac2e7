// The ';'-separated files of the chart pages, without windows: the values of a stretch of entries, one block
// of columns per channel and value type, and the fitted values of a range of light curves, one line each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <wx/string.h>

class cData;
class cDataEntryList;

// The time columns a block (or a regression line) starts with. A format digit sets them by its bits 1, 2, 4.
struct cExportTimeColumns {
  bool datetime = false;
  bool absolute = false;
  bool relative = false;

  static cExportTimeColumns FromDigit(int32_t digit);
  bool Any() const { return datetime || absolute || relative; }
};

enum eExportFileResult {
  ef_Written,
  ef_CannotOpen,    // the file exists and could not be opened for writing
  ef_CannotCreate,  // the file could not be made
  ef_CannotWrite,
};

// The warning that a failure posts, before its path; empty for ef_Written.
wxString ExportFailureText(eExportFileResult result);

// Entries first (inclusive) to last (exclusive): for every channel in order and each shown type, its times
// and values, written as blocks side by side; the relative times count from the entry at first. Line r holds
// the r-th value of every block, so blocks are not aligned in time.
eExportFileResult WriteChartExport(const cDataEntryList& entries, int first, int last,
                                   const std::vector<int>& channels, const std::vector<int>& shownTypes,
                                   cExportTimeColumns columns, const std::string& path);

// Light curves from to to (1-based, within the count): one line per curve that holds a valid fit, with the
// three fitted values of both models for every channel; the relative times count from the first curve of
// the range that is found.
eExportFileResult WriteRegressionExport(const cData& data, int from, int to, const std::vector<int>& channels,
                                        cExportTimeColumns columns, const std::string& path);
