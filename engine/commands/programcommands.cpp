// Global, Batch, Monitoring, Plugin and InternalTestingOnly: values shared between engines, run flags, the monitoring service.
#include <wx/config.h>

#include "core/commandnametable.h"
#include "core/commands.h"
#include "core/tools/traceline.h"
#include "data/data.h"
#include "engine/commands/commandtable.h"
#include "engine/commands/parametershapes.h"
#include "engine/run/batchengine.h"
#include "engine/run/globalvalues.h"
#include "engine/run/outsidelines.h"
#include "net/monitoringsenders.h"
#include "net/remotelistener.h"

namespace {

// A command whose row in programRows is checked by CheckProgramShape needs a line here, else
// CheckShape refuses it as unknown. The functions below index call.values without a test and rely
// on these shapes for the count.
const cParameterShape programShapes[] = {
    {"Global", "SetString", "ss", "Global.SetString takes two string parameters"},
    {"Global", "SetNumeric", "sn", "Global.SetNumeric takes one string and one numeric parameter"},
    {"Global", "GetString", "sv", "Global.GetString takes one string and one string variable parameter"},
    {"Global", "GetNumeric", "sx", "Global.GetNumeric takes one string and one numeric variable parameter"},
    {"Global", "WaitString", "s", "Global.Wait takes one string parameter"},
    {"Global", "WaitNumeric", "s", "Global.Wait takes one string parameter"},
    {"Batch", "RapidExecution", "", " command has no parameters"},
    {"Batch", "ReportExternalDelayTime", "", " command has no parameters"},
    {"Batch", "PermitClock", "", " command has no parameters"},
    {"Plugin", "Name", "s", "Plugin.Name takes one string parameter"},
};

int32_t CheckProgramShape(const cCommandCall& call) { return CheckShape(call, programShapes); }

int32_t CheckPluginSwitch(const cCommandCall& call) {
  if (call.kinds.empty()) return call.Accept();
  return call.Fail("Plugin. " + call.command + " does not take any parameters");
}

int32_t CheckPluginAlias(const cCommandCall& call) {
  // The count is tested apart because "s*" also fits an empty list. One text fails here; two texts
  // and a number pass here and fail at the next line.
  if (call.kinds.size() < 2) return call.Fail("Plugin.Alias takes at least two string parameters");
  if (!FitsShape(call.kinds, "s*")) return call.Fail("Plugin.Alias takes only string parameters");
  return call.Accept();
}

// --- Global ----------------------------------------------------------------------------------------------

void GlobalSetString(cCommandCall& call) {
  // Creates the name or overwrites its value. Texts and numbers live in separate maps, so one name
  // can hold both a text and a number.
  GlobalTexts()[ValueToText(call.values[0])] = ValueToText(call.values[1]);
}

void GlobalSetNumeric(cCommandCall& call) {
  GlobalNumbers()[ValueToText(call.values[0])] = ValueToNumber(call.values[1]);
}

void GlobalGetString(cCommandCall& call) {
  // find, not the index operator, so that reading an unset name does not create it.
  const auto found = GlobalTexts().find(ValueToText(call.values[0]));
  // An unset name reads as an empty text, which the program cannot tell from a name set to an
  // empty text.
  const wxString text = found != GlobalTexts().end() ? found->second : wxString();
  // The second value stands for the variable to fill, not for its content: a string variable is
  // first resolved to its name, while GlobalGetNumeric passes the value on as it is.
  call.engine.SetStringVariable(call.engine.GetStringVariableName(call.values[1]), text);
}

void GlobalGetNumeric(cCommandCall& call) {
  const auto found = GlobalNumbers().find(ValueToText(call.values[0]));
  call.engine.SetNumericVariable(call.values[1], found != GlobalNumbers().end() ? found->second : cNumber(0, 0));
}

// The flag tells the engine which kind of global to wait for: true for a text, false for a number.
void GlobalWaitString(cCommandCall& call) { call.engine.WaitForGlobal(ValueToText(call.values[0]), true); }
void GlobalWaitNumeric(cCommandCall& call) { call.engine.WaitForGlobal(ValueToText(call.values[0]), false); }

// --- Batch -----------------------------------------------------------------------------------------------

void BatchRapidExecution(cCommandCall& call) { call.engine.SetRapidExecution(true); }
// Like RapidExecution, this only switches its flag on; no row of this family switches it off
// again.
void BatchReportExternalDelayTime(cCommandCall& call) { call.engine.SetReportExternalDelayTime(true); }

// --- Monitoring ------------------------------------------------------------------------------------------

// The texts of the first count parameters; false when the program gave fewer, or a number among them.
bool MonitoringTexts(const cCommandCall& call, size_t count, std::vector<wxString>& texts) {
  // The Monitoring rows accept any parameters, so this is their only test. Parameters beyond count
  // are ignored.
  if (call.values.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    // A number is refused, not turned into text. The texts before it are already in the list by
    // then, so callers use the list only after true.
    if (!IsString(call.kinds[i])) return false;
    texts.push_back(ValueToText(call.values[i]));
  }
  return true;
}

// A text shorter than this is no network key, and blanking it would blank ordinary data.
constexpr size_t kShortestNetworkKey = 5;
const wxString kMonitoringHidden = "***";

// The upload leaves the machine: values of secret names ("WIFI_PW=..." up to the field's end) and the
// wireless network key that this program knows are blanked in it.
wxString MonitoringWithoutSecrets(wxString body) {
  // "WIFI_PW=abc;X=1" has its first sign at 7, the name from 0 and the field's end at 11, so three
  // characters are replaced and "WIFI_PW=***;X=1" remains. The search goes on behind that sign,
  // and a further "=" inside the secret value is already gone by then.
  for (size_t equals = body.find('='); equals != wxString::npos; equals = body.find('=', equals + 1)) {
    size_t start = equals;
    while (start > 0 && (wxIsalnum(body[start - 1]) || wxString("_(#)").Contains(body[start - 1]))) --start;
    // A sign with no name before it, or with a name that is not secret, leaves its field as it is.
    if (start == equals || !cCommandNameTable::IsSecret(body.substr(start, equals - start))) continue;
    size_t end = body.find_first_of(";\t\r\n", equals + 1);
    // The last field may have no separator after it; its value then runs to the end of the text.
    if (end == wxString::npos) end = body.size();
    body.replace(equals + 1, end - equals - 1, kMonitoringHidden);
  }
  // With false, wxWidgets does not create a configuration when none is set, so the pointer can be
  // null.
  const wxConfigBase* config = wxConfigBase::Get(false);
  const wxString key = config != nullptr ? config->Read("WifiNetworkKey", "tulmabex") : wxString("tulmabex");
  // Replaces every occurrence, so the key is also blanked where no secret name stands before it,
  // as in free text.
  if (key.size() >= kShortestNetworkKey) body.Replace(key, kMonitoringHidden);
  return body;
}

void MonitoringUpload(cCommandCall& call) {
  std::vector<wxString> user;
  cData* data = cData::First();
  // A missing or numeric first parameter, or no open data, ends the command without a message.
  if (!MonitoringTexts(call, 1, user) || data == nullptr) return;
  // The text is blanked in a copy passed by value, so the data in memory keeps its values. This
  // call has to stay between building the text and sending it.
  cUpload::Send(MonitoringWithoutSecrets(data->BuildFileText(true)), user[0]);
}

void MonitoringRemoteListener(cCommandCall& call) {
  std::vector<wxString> account;
  if (MonitoringTexts(call, 1, account)) StartRemoteListener(account[0], &EngineLineRunner());
}

void MonitoringRemoteCommand(cCommandCall& call) {
  std::vector<wxString> texts;
  // The order turns round here: the program's second text is passed first and its first text
  // second.
  if (MonitoringTexts(call, 2, texts)) cRemoteCommand::Send(texts[1], texts[0]);
}

// --- InternalTestingOnly ---------------------------------------------------------------------------------

void InternalTesting(cCommandCall& call) {
  // The "*" row brings every command name of the namespace here. Only the name is posted on, as in
  // "InternalTestingOnly.Abc"; the parameters are dropped.
  WriteTraceLine("Internal testing command");
  // Crash is the hook for provoking a fault; nothing here depends on it, so it stops at the trace line.
  if (call.command != "Crash") call.engine.PostCommand(std::make_unique<cCommand>("InternalTestingOnly." + call.command));
}

// A null function marks a command that is checked and then does nothing when it runs, such as
// Batch.PermitClock or the Plugin rows. The table of object commands keeps pointers to these rows,
// so the array has to stay static.
const cCommandRow programRows[] = {
    {"Batch", "PermitClock", CheckProgramShape, nullptr},
    {"Batch", "RapidExecution", CheckProgramShape, BatchRapidExecution},
    {"Batch", "ReportExternalDelayTime", CheckProgramShape, BatchReportExternalDelayTime},
    {"Monitoring", "Upload", AcceptAnyParameters, MonitoringUpload},
    {"Monitoring", "ImageUpload", AcceptAnyParameters, nullptr},
    {"Monitoring", "SetWifi", AcceptAnyParameters, nullptr},
    {"Monitoring", "RemoteListener", AcceptAnyParameters, MonitoringRemoteListener},
    {"Monitoring", "RemoteCommand", AcceptAnyParameters, MonitoringRemoteCommand},
    {"InternalTestingOnly", "*", AcceptAnyParameters, InternalTesting},
    {"Global", "SetString", CheckProgramShape, GlobalSetString},
    {"Global", "SetNumeric", CheckProgramShape, GlobalSetNumeric},
    {"Global", "GetString", CheckProgramShape, GlobalGetString},
    {"Global", "GetNumeric", CheckProgramShape, GlobalGetNumeric},
    {"Global", "WaitString", CheckProgramShape, GlobalWaitString},
    {"Global", "WaitNumeric", CheckProgramShape, GlobalWaitNumeric},
    {"Plugin", "Invisible", CheckPluginSwitch, nullptr},
    {"Plugin", "Autostart", CheckPluginSwitch, nullptr},
    {"Plugin", "Name", CheckProgramShape, nullptr},
    {"Plugin", "Alias", CheckPluginAlias, nullptr},
};

}  // namespace

std::span<const cCommandRow> ProgramCommandRows() { return programRows; }
