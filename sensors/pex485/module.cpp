// What every sensor module does besides decoding its answers: construction, the settings list, the
// measuring switch, the two resets, what it announces, the value types of its inputs, and the slow tick that
// polls the status and writes the comment.
#include "sensors/pex485/pex485.h"

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "sensors/sensorfields.h"

namespace {

// At 20 slow ticks a second this is 7.5 seconds.
constexpr int kModuleCommentTicks = 150;
// Matches the length of the text fields that the "TR" answer is decoded with.
constexpr size_t kModuleCommentBytes = 20;

// clang-format off
const cSensorSettingRow kModuleTemperatureRows[] = {
  // name  min  max  step dec kind
  {"TG",  -100, 100,  1,  1,  10},
  {"TO",  -100, 100,  1,  1,  10},
};
// clang-format on

}  // namespace

cPex::cPex(int modelNumber, int portIndex, bool isVirtual, const wxString& comment, int deviceNumber, bool cwOmitted)
    : cDevice(modelNumber, 0, isVirtual, portIndex, deviceNumber, comment, 0, cwOmitted) {
  // SetSwitchSetting and DecodeMeasurement both look "S" up by name, so it has to be registered
  // here.
  AddSwitchSetting("S");
  AddValueType(vt_uTemp);
  AddValueType(vt_cuTemp);
  chartResolutions = {100, 500};
}

// The timer is stopped before the members go, so that no slow tick works on a half-destroyed
// module.
cPex::~cPex() { Stop(); }

void cPex::QueuePoll(const std::string& command, int requestId) {
  auto job = std::make_unique<cBusPollComJob>(deviceNumber, command, "", requestId);
  // "B01" starts a measurement: nothing that comes back is a reason to send it again.
  job->SetAnswerCheck(ReplyShapesCheck(replyShapes), requestId == pexModuleIdDecoded);
  SendJob(portIndex, std::move(job));
}

// The jobs carry the plain id, so OnComAnswer never passes their answers to the retry for other
// letters.
void cPex::QueueEchoed(const std::string& command, const std::string& expected, const std::string& tag, bool notify) {
  SendJob(portIndex,
          std::make_unique<cBusEchoedComJob>(deviceNumber, command, tag, expected, notify, pexModuleIdPlain));
}

void cPex::ReportLost(int port) {
  CancelJobs(port);
  PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
}

// Without the stop, the slow tick would go on queueing polls and a pending comment write for a
// module that is gone.
void cPex::Virtualize() {
  cDevice::Virtualize();
  Stop();
}

void cPex::BuildSettingsList() {
  cDevice::BuildSettingsList();
  QueueEchoed("Ffd00", "", "", false);
  QueuePoll("SR");
  QueuePoll("TR");
  if (!cwOmitted) AddVariable(CycleIntervalDefinition());
  AddSensorSettings(*this, kModuleTemperatureRows, std::size(kModuleTemperatureRows));
  RegisterDeviceSetting("PAR1SENSOR", deviceNumber);
  // A module found again after a failed poll starts its cycle anew.
  pollCountdown = 1;
}

std::vector<int> cPex::GetValueIds() const { return {vt_cuPar1, vt_cuPar2, vt_cuTemp, vt_cuAtt}; }

void cPex::SetSwitchSetting(const wxString& name, int value) {
  const int index = IndexOfSetting(name);
  // Switching off is ignored: "S" returns to 0 when an "R" answer is decoded.
  if (index < 0 || isVirtual || name != "S" || value != 1) return;
  pcTriggeredMeasure = true;
  // The plain id turns off both ways of repeating the request, the one in the answer check and the
  // one in OnComAnswer.
  QueuePoll("B01", pexModuleIdPlain);
  switchValues[size_t(index)] = 1;
  PostCommand(std::make_unique<cVarCommand>(ch_Status, "S", 1, deviceNumber));
}

void cPex::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  cDevice::OnPlainCommand(command);
  if (!current || command->text != "ResetSettingsSystem") return;
  // The old values are marked missing before the reset is queued, so that none passes for a
  // current one until "SR" has been read back.
  for (int i = 0; i < definitions.GetCount(); ++i) definitions[i].hasValue = false;
  QueueEchoed("D01", "");
  QueuePoll("SR");
  // Set only when the reset was really queued; a virtual or non-current module leaves the command
  // unhandled.
  command->handled = true;
}

// Same sequence as the system reset but with "D00" instead of "D01", and without the test for the
// current module.
void cPex::RequestSettingsAgain() {
  if (isVirtual) return;
  for (int i = 0; i < definitions.GetCount(); ++i) definitions[i].hasValue = false;
  QueueEchoed("D00", "");
  QueuePoll("SR");
}

void cPex::AnnounceIdentity() {
  cDevice::AnnounceIdentity();
  for (auto [name, value] : {std::pair<const char*, int>{"PAR1SENSOR", par1Sensor},
                             {"PAR2SENSOR", par2Sensor},
                             {"AUXSENSOR", auxSensor}})
    PostCommand(std::make_unique<cVarCommand>(ch_Setting, name, value, -1));
  // There is nothing to repeat until the first "R" answer has been decoded.
  if (lastMeasure) SendMeasureCommands(*lastMeasure, true);
}

void cPex::NotifyNewValueTypes() {
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "NewValueTypes", wxString(), deviceNumber));
}

bool cPex::AddInputValueTypes(int input) {
  if ((input == 0 ? par1Sensor : par2Sensor) <= 0) return false;
  bool added = AddValueTypeOnce(input == 0 ? vt_cuPar1 : vt_cuPar2);
  // The call stands before "|| added" on purpose: the other way round, a first successful addition
  // would skip the second one. The same holds for the lines below.
  added = AddValueTypeOnce(input == 0 ? vt_uPar1 : vt_uPar2) || added;
  // The ratio needs both inputs, so whichever is attached second brings its value types.
  if (par1Sensor > 0 && par2Sensor > 0) {
    added = AddValueTypeOnce(vt_uAtt) || added;
    added = AddValueTypeOnce(vt_cuAtt) || added;
  }
  if (added) NotifyNewValueTypes();
  return added;
}

void cPex::AddValueTypesByName(const wxArrayString& names) {
  bool added = false;
  for (const wxString& name : names) {
    const int id = GetValueTypes().FindValueTypeByName(name);
    // Names without a known value type are skipped, and the list is rebuilt only if at least one
    // type was new.
    if (id != kNoValueType) added = AddValueTypeOnce(id) || added;
  }
  if (!added) return;
  NotifyNewValueTypes();
  PostCommand(std::make_unique<cCommand>(ch_ValList, "RebuildValueList"));
}

// Each call restarts the countdown, so several edits in quick succession end in one write of the
// last text.
void cPex::ScheduleCommentUpload() { commentWriteCountdown = kModuleCommentTicks; }

void cPex::OnSlowTick() {
  // The countdown fires once on reaching 0 and then rests there until an answer sets it again, so
  // status polls do not pile up while one is outstanding.
  if (pollCountdown > 0 && --pollCountdown == 0) {
    QueuePoll("O");
    // Of the two resolutions set in the constructor, 100 and 500, only 500 asks for chart samples.
    if (rop && chartResolution > 100) QueuePoll("KX");
  }
  // The text is cut to 20 characters and padded to 20 bytes, so the write has a fixed length and
  // overwrites what a longer comment left behind.
  if (commentWriteCountdown > 0 && --commentWriteCountdown == 0) {
    // Characters the code page lacks are written as "?" by the conversion.
    QueueEchoed("Z" + BytesToHexPadded(TextToBytes(comment.Left(kModuleCommentBytes)), kModuleCommentBytes), "", "Z",
                false);
  }
}
