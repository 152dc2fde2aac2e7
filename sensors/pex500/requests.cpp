// The light meter's requests: construction, the settings list, the polls, what it announces, and the slow
// tick that polls the status and writes the comment.
#include "sensors/pex500/pex500.h"

#include <iterator>

#include "comm/busjobs.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/sync.h"
#include "sensors/sensorfields.h"

namespace {

// Registers the meter's values and settings, queues its requests as bus jobs and publishes the
// state it holds. For a real meter the constructor runs BuildSettingsList, which registers the
// settings, queues the first reads and arms the poll countdown. OnSlowTick then works two
// independent countdowns, one for the status poll and one for writing the comment. QueuePoll and
// QueueEchoed build the jobs for reads and commands, adding the device number as the address.
// AnnounceIdentity and GetStateCommands repeat the latest decoded state for listeners.
constexpr int kCommentUploadTicks = 150;
// The same length DecodeIdentity reads for each text; a longer comment is cut before it is sent.
constexpr size_t kCommentBytes = 20;
constexpr int kLeafclipSlot = 11;  // the calibration of leaf clip type 0

// Stored value first, its online twin second.
const int kPexValueTypes[] = {vt_uTemp,    vt_cuTemp,    vt_uPar1,  vt_cuPar1, vt_uPar2,    vt_cuPar2,
                              vt_uAtt,     vt_cuAtt,     vt_LeafPar, vt_cLeafPar, vt_LeafTemp, vt_cLeafTemp,
                              vt_AirHum,   vt_cAirHum,   vt_AirTemp, vt_cAirTemp};

// The same five names as the toStatus rows of the settings table, whose values DecodeSettings
// passes to SetStatusValue. A name added to one list belongs in the other too.
const char* const kPexStatusNames[] = {"DAMP", "LED", "BEEP", "AUTOOFF", "AUTORANGE"};

// clang-format off
const cSensorSettingRow kPexDefinitions[] = {
  // name        min     max  step dec kind
  {"TG",        -100,    100,  1,  1,  10},
  {"TO",        -125,    125,  1,  1,  10},
  {"SarnLCTG",  -100,    100,  1,  1,  10},
  {"SarnLCTO",  -125,    125,  1,  1,  10},
  {"SarnLCPC",     0, 100000,  1,  1, 500},
  {"SarnLCPO",  -125,    125,  1,  1,  10},
  {"LCTG",      -100,    100,  1,  1,  10},
  {"LCTO",      -125,    125,  1,  1,  10},
  {"LCPG",      -100,    100,  1,  1,  10},
  {"LCPO",      -125,    125,  1,  1,  10},
  {"ASTG",      -100,    100,  1,  1,  10},
  {"ASTO",      -125,    125,  1,  1,  10},
  {"ASHG",      -100,    100,  1,  1,  10},
  {"ASHO",      -125,    125,  1,  1,  10},
  {"DISPLAY",      0,     20,  1,  0,   1},
  {"RANGE",        1,      5,  1,  0,   1},
  {"BATT",         0,      1,  1,  0,   1},
  {"TEMPUNIT",     0,      1,  1,  0,   1},
};
// clang-format on

// The shape of the per-profile settings, named by their profile.
cVariableDefinition ProfileDefinition(const wxString& name, int max, int decimals, int kind) {
  // The row is built with an empty name because profile names are put together at run time; the
  // real name is set right after.
  cVariableDefinition d = SensorSettingDefinition({"", 0, max, 1, decimals, kind});
  d.name = name;
  return d;
}

// ProfileName(3, "_CAL") gives "PARPROFILE3_CAL", the spelling DecodeProfile uses when it sets the
// value.
wxString ProfileName(int n, const char* suffix) { return wxString::Format("PARPROFILE%d%s", n, suffix); }

}  // namespace

cPex500::cPex500(int portIndex, bool isVirtual, int firmwareVersion, const wxString& comment, int deviceNumber,
                 bool cwOmitted)
    : cDevice(kPex500Model, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, 0, cwOmitted),
      cMemoryDeviceHelper(4, kPex500RingSize) {
  for (int id : kPexValueTypes) AddValueType(id);
  AddSwitchSetting("S");
  chartResolutions = {100, 500};
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "RingBufferSize", kPex500RingSize, deviceNumber));
  chartResolutions.push_back(10000);
  // During construction this call reaches the version of cPex500, even when a derived class
  // overrides it. A virtual meter skips it and so queues no polls here.
  if (!isVirtual) BuildSettingsList();
  Subscribe({ch_DevSetting, ch_Status, ch_MemDev, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish, ch_Setting,
             ch_OtherVars, ch_Progress},
            cc_None, true);
}

cPex500::~cPex500() { Stop(); }

// Clearing downloadActive makes DecodeMemoryBlock ignore block answers that arrive afterwards.
void cPex500::Virtualize() {
  cDevice::Virtualize();
  Stop();
  ClearMemoryCache();
  downloadActive = false;
}

void cPex500::BuildSettingsList() {
  cDevice::BuildSettingsList();
  for (const char* name : kPexStatusNames) AddStatusVariable(name, false);
  // Running this on a virtual meter makes it a real one; OnSlowTick sends nothing while the flag
  // is set.
  isVirtual = false;
  QueueEchoed("Ffd00", "", "", false);
  for (const char* poll : {"SR", "TR", "ML"}) QueuePoll(poll);
  // DecodeSettings skips "CW" under the same condition, so the two must change together.
  if (!cwOmitted) AddVariable(CycleIntervalDefinition());
  AddSensorSettings(*this, kPexDefinitions, std::size(kPexDefinitions));
  for (const char* name : {"PAR1SENSOR", "PAR2SENSOR", "LEAFCLIP"}) RegisterDeviceSetting(name, deviceNumber);
  for (int n = 1; n <= kPex500Profiles; ++n) {
    AddVariable(ProfileDefinition(ProfileName(n, "_CAL"), 100000, 1, 500));
    AddVariable(ProfileDefinition(wxString::Format("PARUNIT%d", n), 2, 0, 1));
    // With the stored text empty, any description that is not blank counts as a change when the
    // answer comes, and DecodeProfile publishes it again if the meter is current.
    parProfileDescr[size_t(n - 1)].clear();
    QueuePoll("XR" + ByteToHexRaw(n));
    RegisterDeviceSetting(ProfileName(n, "_DESCR"), deviceNumber);
  }
  // Slot 11 lies outside the profile loop; its answer sets SarnLCPC instead of a profile's
  // calibration.
  QueuePoll("XR" + ByteToHexRaw(kLeafclipSlot));
  // A meter found again after a failed poll starts its cycle anew.
  pollCountdown = 1;
  Start(50);
}

// Lists the online twins only, not the stored types the constructor also registers.
std::vector<int> cPex500::GetValueIds() const {
  return {vt_cuPar1, vt_cuPar2, vt_cuTemp, vt_cuAtt, vt_cLeafPar, vt_cLeafTemp, vt_cAirHum, vt_cAirTemp};
}

void cPex500::RequestParProfiles() {
  for (int n = 1; n <= kLeafclipSlot; ++n) QueuePoll("XR" + ByteToHexRaw(n));
}

// Jobs other than a batch program's share one replyShapes object, so what one reply shows about
// lengths serves the next. Asking again is enabled just for the decoded and download ids; another
// id gets the check without the repeat.
void cPex500::QueuePoll(const std::string& command, int requestId) {
  auto job = std::make_unique<cBusPollComJob>(deviceNumber, command, "", requestId);
  // "B01" starts a measurement and a batch program's command may write: neither is sent twice over its reply,
  // and a batch program reads its replies itself.
  if (requestId != pexIdBatch)
    job->SetAnswerCheck(ReplyShapesCheck(replyShapes), requestId == pexIdDecoded || requestId == pexIdDownload);
  SendJob(portIndex, std::move(job));
}

void cPex500::QueueEchoed(const std::string& command, const std::string& expected, const std::string& tag,
                          bool notify) {
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, command, tag, expected, notify, pexIdEchoed));
}

void cPex500::PostComment(int64_t time, const wxString& text) {
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(time, 10, text, wxString())));
}

// The commands carry -1 instead of a device number, so callers must consider which meter they
// speak for.
void cPex500::AppendProfileCommands(cCommandList& list) const {
  for (int n = 1; n <= kPex500Profiles; ++n)
    list.push_back(
        std::make_unique<cVarCommand>(ch_Setting, ProfileName(n, "_DESCR"), parProfileDescr[size_t(n - 1)], -1));
  list.push_back(std::make_unique<cVarCommand>(ch_Setting, "PAR1SENSOR", par1Sensor, -1));
  list.push_back(std::make_unique<cVarCommand>(ch_Setting, "PAR2SENSOR", par2Sensor, -1));
  list.push_back(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", leafclipType, -1));
}

void cPex500::AnnounceIdentity() {
  cDevice::AnnounceIdentity();
  // Both pointers are empty until a first measurement or status has been decoded.
  if (lastMeasure) SendMeasureCommands(*lastMeasure, true);
  if (lastOnlineMeasure) SendMeasureCommands(*lastOnlineMeasure, true);
  cCommandList list;
  AppendProfileCommands(list);
  for (auto& command : list) PostCommand(std::move(command));
}

cCommandList cPex500::GetStateCommands() {
  cCommandList list = cDevice::GetStateCommands();
  // Profile commands name no device, so only the current meter adds them; the ring size below
  // carries the device number and is added for every meter.
  if (current) AppendProfileCommands(list);
  list.push_back(std::make_unique<cVarCommand>(ch_MemDev, "RingBufferSize", kPex500RingSize, deviceNumber));
  return list;
}

// Each call restarts the countdown, so several edits in quick succession lead to one write, 150
// ticks after the last.
void cPex500::ScheduleCommentUpload() { commentWriteCountdown = kCommentUploadTicks; }

void cPex500::OnSlowTick() {
  if (isVirtual) return;
  // Polls once on reaching 0 and then rests there; the next poll needs the countdown to be set
  // again. A value of 1 polls on the next tick.
  if (pollCountdown > 0 && --pollCountdown == 0) {
    QueuePoll("O");
    // At a resolution of 100 no samples are asked for. At 500 it sends "KX"; at 10000 it sends
    // "KC" if input 1 has a profile, otherwise "KX".
    if (rop && chartResolution > 100) QueuePoll(chartResolution == 10000 && par1Sensor > 0 ? "KC" : "KX");
  }
  if (commentWriteCountdown > 0 && --commentWriteCountdown == 0) {
    // Characters the code page lacks are written as "?" by the conversion.
    QueueEchoed("Z" + BytesToHexPadded(TextToBytes(comment.Left(kCommentBytes)), kCommentBytes), "", "Z", false);
  }
}

int64_t cPex500::MeasureAgeMs(const wxString& answer) const {
  // "0064" is 100, so 1000 ms. Four digits reach at most 655350 ms.
  return int64_t(uint32_t(ParseHexUnsigned(answer.Mid(71, 4)))) * 10;
}

cDevice* MakePex500(const cModelArguments& a) {
  // The false keeps the cycle interval setting for this model. The caller receives a plain pointer
  // from new.
  return new cPex500(a.portIndex, a.isVirtual, a.firmwareVersion, a.comment, a.deviceNumber, false);
}
