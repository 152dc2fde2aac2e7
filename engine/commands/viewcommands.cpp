// card, Chart, LightCurve, InductionCurve, Report, Log, File, Data, MainWin and Settings: fixed bus texts to
// the views, the data and the settings. The receivers own the meaning of the texts; these rows only keep them
// exact. The export file and the questions to the user are in viewfilecommands.cpp.
#include "engine/commands/viewcommands.h"

#include <algorithm>

#include "core/tools/devicelog.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/timestamps.h"
#include "core/valuetypes.h"
#include "data/sync.h"
#include "devices/devices.h"
#include "engine/run/batchengine.h"

namespace viewcommands {
namespace {

// --- Checks ----------------------------------------------------------------------------------------------

int32_t Require(const cCommandCall& call, bool fits, const char* tail) {
  // The tail is joined to the statement's name as it is, so it must bring its own leading space.
  return fits ? call.Accept() : call.Fail(call.Name() + tail);
}

// Several checks below share this rule and differ in the wording of their message alone.
int32_t NoParameters(const cCommandCall& call) {
  return Require(call, call.kinds.empty(), " does not take any parameters");
}
// The count is tested before kinds[0] is read, which keeps a statement without parameters from
// reaching past the end.
int32_t OneString(const cCommandCall& call) {
  return Require(call, call.kinds.size() == 1 && IsString(call.kinds[0]), " command takes one string parameter");
}
// For the Start commands and File.Open, where the text may be left out.
int32_t NoneOrOneString(const cCommandCall& call) {
  const bool fits = call.kinds.empty() || (call.kinds.size() == 1 && IsString(call.kinds[0]));
  return Require(call, fits, " command takes none or one string parameter");
}
int32_t OnlyVariables(const cCommandCall& call) {
  // Has to be asked separately: all_of is true for an empty list, and a Show without variables
  // would pass.
  if (call.kinds.empty()) return call.Fail(call.Name() + " command needs at least one parameter");
  const bool fits = std::all_of(call.kinds.begin(), call.kinds.end(), IsVariable);
  return Require(call, fits, " command takes only variables as parameters");
}
int32_t FileAndOptionalFlags(const cCommandCall& call) {
  const size_t n = call.kinds.size();
  // The two counts are tested first, so kinds[0] exists when it is read, and kinds[1] is looked at
  // just for two parameters.
  const bool fits = (n == 1 || n == 2) && IsString(call.kinds[0]) && (n == 1 || IsNumeric(call.kinds[1]));
  return Require(call, fits, " command takes a string and an optional numeric parameter");
}
// Belongs to Report.LogDeviceData; the rule is that of NoParameters.
int32_t NoParametersToLog(const cCommandCall& call) {
  return Require(call, call.kinds.empty(), " command does not have parameters");
}
// Belongs to Log.ActivateDeviceLog.
int32_t NoParametersToStart(const cCommandCall& call) {
  return Require(call, call.kinds.empty(), " does not have any parameters");
}
// Belongs to File.Clear, while Data.Clear uses NoParameters.
int32_t NoParametersToClear(const cCommandCall& call) {
  return Require(call, call.kinds.empty(), " takes no parameters");
}
// Belongs to File.Exists, which needs a place for its answer.
int32_t OneVariable(const cCommandCall& call) {
  return Require(call, call.kinds.size() == 1 && IsVariable(call.kinds[0]), " takes one variable parameter");
}

// --- The views ---------------------------------------------------------------------------------------------

// The page that a view namespace steers: the chart, the two curve pages and the report.
int PageOfView(const wxString& nameSpace) {
  // The position in this list is the page number sent to the sidebar and also the index into
  // kRunMarks, so the order of both must stay in step.
  static const char* const pages[] = {"Chart", "LightCurve", "InductionCurve", "Report"};
  for (int page = 0; page < 4; ++page)
    if (nameSpace == pages[page]) return page;
  // A name that is not listed counts as the chart. The namespaces whose rows lead here are all in
  // the list.
  return 0;
}

// Variables that name no value type are passed over; only plain variables can name one.
void ShowValueTypes(cCommandCall& call) {
  // One function serves both commands: Show gives true and Hide, the other name routed here, gives
  // false.
  const bool show = call.command == "Show";
  const int page = PageOfView(call.nameSpace);
  for (const cValuePointer& value : call.values) {
    // This comes before the name is read, because the result of AsNumericVariable is used below
    // without a null test.
    if (value->Kind() != eValueKind::Var) continue;
    const int type = GetValueTypes().FindValueTypeByName(AsNumericVariable(value.Get())->GetName());
    // Each variable that names a type posts a command of its own: Chart.Show with two such
    // variables posts two, in the order of the parameters.
    if (type != kNoValueType) call.engine.PostCommand(std::make_unique<cSidebarCommand>(page, type, show));
  }
}
// Without a value type in the arguments, the command concerns the sidebar itself and not an entry
// in it. HideSidebar comes here too and gives false.
void ShowSidebar(cCommandCall& call) {
  call.engine.PostCommand(std::make_unique<cSidebarCommand>(PageOfView(call.nameSpace), call.command == "ShowSidebar"));
}
// sb_AllTypes takes the place of a single type, so one command covers what ShowValueTypes would
// post type by type.
void ShowAllValueTypes(cCommandCall& call) {
  call.engine.PostCommand(
      std::make_unique<cSidebarCommand>(PageOfView(call.nameSpace), sb_AllTypes, call.command == "ShowAll"));
}

// The marks that the Start and Stop commands file into the data, by page.
struct cRunMarks {
  // The kind filed with the mark of a Start; endKind is its counterpart for Stop. The two must
  // belong to the same page.
  int32_t startKind;
  const char* startText;  // the program's file name and ")" follow
  int32_t endKind;
  // Complete as it stands: a Stop adds neither the file name nor a text from the program.
  const char* endText;
};
// clang-format off
const cRunMarks kRunMarks[] = {
    {kSyncChartStart,          "Chart start (",           kSyncChartEnd,          "Chart end"},
    {kSyncLightCurveStart,     "Light Curve start (",     kSyncLightCurveEnd,     "Light Curve end"},
    {kSyncInductionCurveStart, "Induction Curve start (", kSyncInductionCurveEnd, "Induction Curve end"},
};
// clang-format on

void MarkRun(cCommandCall& call) {
  // The table has three entries, for pages 0 to 2. That is enough because Report, page 3, has no
  // Start or Stop row; giving it one would need a fourth entry here first.
  const cRunMarks& marks = kRunMarks[PageOfView(call.nameSpace)];
  std::unique_ptr<cSync> mark;
  // The start mark carries the program's path in its title, as in "Chart start (" plus path plus
  // ")", and the statement's own text apart from it. NoneOrOneString lets that text be missing, so
  // Text(0) is also called without a parameter.
  if (call.command == "Start")
    mark = std::make_unique<cSync>(NowMs(), marks.startKind, marks.startText + call.engine.GetFilePath() + ")",
                                   call.Text(0));
  else
    mark = std::make_unique<cSync>(NowMs(), marks.endKind, marks.endText, "");
  // The mark moves into the delivery command, which moves on to the engine; the local pointer is
  // empty afterwards.
  call.engine.PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(mark)));
}

// "ChartAutoscaleX", "ReportExportCsv": the namespace and the command joined.
void PostJoinedName(cCommandCall& call) { call.PostPlain(call.nameSpace + call.command); }
// "MainWin.Show": the statement's own name.
void PostName(cCommandCall& call) { call.PostPlain(call.Name()); }

// The chart reads one digit of three flag bits after the colon and the rest as the file name: any other
// number would become part of the name, so it is refused.
void ExportChart(cCommandCall& call) {
  // Used when the statement gives no second parameter: of the three bits just the highest is set,
  // binary 100.
  int32_t flags = 4;
  if (call.values.size() > 1) {
    const std::optional<cNumber> given = call.Number(1);
    // A parameter that yields no number ends the statement without an export; the default is not
    // used in its place.
    if (!given) return;
    // After the decimals are cut off, the scaled digits are the whole number itself: 5.9 becomes
    // 5. Read without that step, they would be 59.
    flags = cNumber::Truncate(*given).scaled;
  }
  // Three bits give 0 to 7, which is one digit each. A 12 would be read as flag 1 and a file name
  // starting with 2.
  if (flags < 0 || flags > 7) {
    call.engine.SendWarning(
        wxString::Format("Chart.ExportAs: the flags %d are not 0 to 7; the chart is not exported", flags));
    return;
  }
  // Flags 5 and the name a.csv give "ChartExportAs:5a.csv". There is no separator between them, so
  // the digit must stay the first character after the colon.
  call.PostPlain("ChartExportAs:" + FormatFixedPoint(flags, 0, true) + call.Text(0));
}

// --- Log, file, data and settings ------------------------------------------------------------------------

void ActivateDeviceLog(cCommandCall&) { StartDeviceLog(); }
// The receiver gets one text, with a single space between the word and the parameter.
void PostCard(cCommandCall& call) { call.PostPlain("Card " + call.Text(0)); }
// Unlike the other File commands in the table, this one leaves the export file alone and goes out
// as a text.
void PostRecordFile(cCommandCall& call) { call.PostPlain("RecordFile " + call.Text(0)); }
// The same word as in PostSaveTo, but with nothing after it, not even a space; that is the whole
// difference between the two texts.
void PostSave(cCommandCall& call) { call.PostPlain("SaveWithAutoFilename"); }
// The program's text follows the space unchanged, without quotes, even when it contains spaces.
void PostSaveTo(cCommandCall& call) { call.PostPlain("SaveWithAutoFilename " + call.Text(0)); }
// Posts a fixed text, whereas Settings.Insert calls the devices directly.
void PostResetSettings(cCommandCall& call) { call.PostPlain("ResetSettings"); }
void InsertSettings(cCommandCall&) {
  // Without a device list there are no names to deliver, and the statement ends without a message.
  if (cDevices::Instance != nullptr) cDevices::Instance->DeliverVariableNames();
}

// clang-format off
const cCommandRow kViewRows[] = {
    {"card",           "",                  OneString,            PostCard},
    {"Chart",          "Show",              OnlyVariables,        ShowValueTypes},
    {"Chart",          "Hide",              OnlyVariables,        ShowValueTypes},
    {"Chart",          "Start",             NoneOrOneString,      MarkRun},
    {"Chart",          "Stop",              NoParameters,         MarkRun},
    {"Chart",          "Autoscale",         NoParameters,         PostJoinedName},
    {"Chart",          "AutoscaleX",        NoParameters,         PostJoinedName},
    {"Chart",          "AutoscaleY",        NoParameters,         PostJoinedName},
    {"Chart",          "ShowSidebar",       NoParameters,         ShowSidebar},
    {"Chart",          "HideSidebar",       NoParameters,         ShowSidebar},
    {"Chart",          "ShowAll",           NoParameters,         ShowAllValueTypes},
    {"Chart",          "HideAll",           NoParameters,         ShowAllValueTypes},
    {"Chart",          "ExportAs",          FileAndOptionalFlags, ExportChart},
    {"LightCurve",     "Show",              OnlyVariables,        ShowValueTypes},
    {"LightCurve",     "Hide",              OnlyVariables,        ShowValueTypes},
    {"LightCurve",     "Start",             NoneOrOneString,      MarkRun},
    {"LightCurve",     "Stop",              NoParameters,         MarkRun},
    {"LightCurve",     "Autoscale",         NoParameters,         PostJoinedName},
    {"LightCurve",     "AutoscaleX",        NoParameters,         PostJoinedName},
    {"LightCurve",     "AutoscaleY",        NoParameters,         PostJoinedName},
    {"LightCurve",     "ShowSidebar",       NoParameters,         ShowSidebar},
    {"LightCurve",     "HideSidebar",       NoParameters,         ShowSidebar},
    {"LightCurve",     "ShowAll",           NoParameters,         ShowAllValueTypes},
    {"LightCurve",     "HideAll",           NoParameters,         ShowAllValueTypes},
    {"InductionCurve", "Show",              OnlyVariables,        ShowValueTypes},
    {"InductionCurve", "Hide",              OnlyVariables,        ShowValueTypes},
    {"InductionCurve", "Start",             NoneOrOneString,      MarkRun},
    {"InductionCurve", "Stop",              NoParameters,         MarkRun},
    {"InductionCurve", "Autoscale",         NoParameters,         PostJoinedName},
    {"InductionCurve", "AutoscaleX",        NoParameters,         PostJoinedName},
    {"InductionCurve", "AutoscaleY",        NoParameters,         PostJoinedName},
    {"InductionCurve", "ShowSidebar",       NoParameters,         ShowSidebar},
    {"InductionCurve", "HideSidebar",       NoParameters,         ShowSidebar},
    {"InductionCurve", "ShowAll",           NoParameters,         ShowAllValueTypes},
    {"InductionCurve", "HideAll",           NoParameters,         ShowAllValueTypes},
    {"Report",         "Show",              OnlyVariables,        ShowValueTypes},
    {"Report",         "Hide",              OnlyVariables,        ShowValueTypes},
    {"Report",         "ShowSidebar",       NoParameters,         ShowSidebar},
    {"Report",         "HideSidebar",       NoParameters,         ShowSidebar},
    {"Report",         "ShowAll",           NoParameters,         ShowAllValueTypes},
    {"Report",         "HideAll",           NoParameters,         ShowAllValueTypes},
    {"Report",         "ExportExcel",       NoParameters,         PostJoinedName},
    {"Report",         "ExportCsv",         NoParameters,         PostJoinedName},
    {"Report",         "LogDeviceData",     NoParametersToLog,    nullptr},
    {"Log",            "ActivateDeviceLog", NoParametersToStart,  ActivateDeviceLog},
    {"File",           "Open",              NoneOrOneString,      OpenExportFile},
    {"File",           "OpenAs",            OneString,            SetExportFile},
    {"File",           "Export",            OneString,            AppendToExportFile},
    {"File",           "ExportLine",        OneString,            AppendToExportFile},
    {"File",           "Record",            OneString,            PostRecordFile},
    {"File",           "Exists",            OneVariable,          TellExportFileExists},
    {"File",           "Clear",             NoParametersToClear,  DeleteExportFile},
    {"Data",           "Clear",             NoParameters,         AskToClearData},
    {"Data",           "ForceClear",        NoParameters,         AskToClearData},
    {"Data",           "Save",              NoParameters,         PostSave},
    {"Data",           "SaveTo",            OneString,            PostSaveTo},
    {"MainWin",        "Show",              NoParameters,         PostName},
    {"MainWin",        "Hide",              NoParameters,         PostName},
    {"MainWin",        "ForceClose",        NoParameters,         PostName},
    {"Settings",       "Reset",             NoParameters,         PostResetSettings},
    {"Settings",       "Insert",            NoParameters,         InsertSettings},
};
// clang-format on

}  // namespace
}  // namespace viewcommands

// The table lies in an unnamed namespace, so this span is the way to it from elsewhere. The array
// is static and the span stays valid while the process runs.
std::span<const cCommandRow> ViewCommandRows() { return viewcommands::kViewRows; }
