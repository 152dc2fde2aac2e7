// Imports of the older program generation's files: its comma-separated text export (one saturation pulse per
// row, with the Karsel variant that carries a depth column) and its binary chart file (".tcf"). Both replace
// the data set and make one virtual device that owns the imported records.
#pragma once
#include <string>
#include <wx/arrstr.h>

class cData;
class cLoadDevices;
class cLoadProgress;

// lines: the text file; rows are read from firstRow on. karsel: the export of the underwater model.
void ImportTextExport(cData& data, cLoadDevices& devices, const wxArrayString& lines, int firstRow,
                      cLoadProgress* progress, bool karsel);
// bytes: the whole chart file. A file that ends early keeps what was read, closes the open chart and warns.
void ImportChartFile(cData& data, cLoadDevices& devices, const std::string& bytes);

// The number for the importer's device: one above the highest device number up to 254, 1 when none.
int ImportDeviceNumber(const cLoadDevices& devices);

namespace loadreason {
extern const char* const kShortRow;
extern const char* const kRowTime;
extern const char* const kChartFileEnd;
extern const char* const kChartTitleTime;
}  // namespace loadreason
