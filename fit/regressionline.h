// Reading a "REG1"/"REG2" line of the data file back into its record.
#pragma once
#include <cstdint>
#include <memory>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "fit/regressionsync.h"

// fields: the line as the data file's splitter gives it, date first and the tag third; time: the record's
// time from the date and time fields. A line is taken only when the type, curve number, max PAR, status and
// count are numbers, the count lies in 0-3 and every parameter is there and numeric (a missing comment reads
// empty); otherwise the answer is none and reason says why, for the reader's warning.
std::unique_ptr<cRegressionSync> ReadRegressionLine(const wxArrayString& fields, int64_t time, wxString& reason);
