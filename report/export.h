// Exporting a range of report rows as a table: to a ';'-separated file, to the clipboard as TAB-separated
// text, or to a workbook. Each row's line is built afresh; time columns and the light-curve marks are the
// export's own.
#pragma once
#include <cstdint>
#include <wx/string.h>

#include "report/exportrows.h"
#include "report/tablewriter.h"

class cDataPrompts;
class wxWindow;

// The choices of one export; the defaults are those the "Export Parameters" dialog opens with.
struct cExportOptions {
  int first = 0;
  int last = -1;  // inclusive
  bool withDateTime = false;
  bool withAbsTime = false;
  bool withRelTime = true;
  bool removeTildeMarks = true;
  // Exactly one target; the ';' file wins over the clipboard, and either over the workbook.
  bool toSemicolonFile = true;
  bool toExcelFile = false;
  bool toClipboard = false;
  wxString fileName;
  // The program chose the name (rt_OwnFile, the name reserved by creating it) or the user did.
  eReplaceTarget whose = rt_UsersFile;
  bool withHeaders = true;
  bool withMeasureRows = true;
  bool withComments = true;  // comments, device notes and lines, the report-file line
  bool splitAtSemicolon = false;
  bool withRegression = true;
  bool withMarks = true;
  bool marksInColumn = false;  // light-curve marks in a first column instead of rows of their own
};

// The batch programs' exports: all rows of the report into a time-stamped file, without asking.
enum eExportCommand { ec_Excel, ec_Csv };
cExportOptions CommandExportOptions(eExportCommand command, int rowCount, const wxString& fileName);

// Fills the writer with the rows of the range (cut to the rows that exist); nowMs is the time the
// report-file line names.
void FillExport(Export::cExport& writer, cExportRows& rows, const cExportOptions& options, int64_t nowMs);

// Creates the target's writer, fills it and saves it or puts it on the clipboard; a failure is shown in a box
// with caption "Error", parented to parent. True when the table went out.
bool ExportLines(cExportRows& rows, const cExportOptions& options, cDataPrompts& prompts, wxWindow* parent);

// "ExportExcel" and "ExportCsv": the documents folder's "QuorvantelExportFile " plus the local time of nowMs
// ("%Y-%m-%d %H_%M_%S"). The name is made new: when it is taken (by an earlier export, or by anything another
// user put there), the first free "-2", "-3" ... name is used. Gives the path written, or the wished one when
// no file could be made.
wxString ExportToDocuments(cExportRows& rows, eExportCommand command, cDataPrompts& prompts, wxWindow* parent,
                           int64_t nowMs);
