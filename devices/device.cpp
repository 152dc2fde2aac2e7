/*
 * Gives instrument objects their construction, the shared first check of an answer, the change to
 * and from the virtual state, and the defaults that models inherit until they override them. A
 * failed exchange does not change the device on the spot: TakeAnswerHead posts a command, and the
 * device collection handling it calls Virtualize. BuildSettingsList is the way back, used when the
 * collection devirtualizes the channel.
 */
#include "devices/device.h"

#include "comm/comjob.h"
#include "core/commandnametable.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "devices/downloadend.h"
#include "devices/passthrough.h"

cDevice::cDevice(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                 const wxString& comment, int spare, bool cwOmitted)
    : cComEventReceiver(false), portIndex(portIndex), cwOmitted(cwOmitted), spare(spare) {
  // These members belong to the cDeviceBase part, so they cannot stand in this constructor's
  // initializer list and are assigned here.
  this->modelNumber = modelNumber;
  this->firmwareVersion = firmwareVersion;
  this->isVirtual = isVirtual;
  this->deviceNumber = deviceNumber;
  this->comment = comment;
  GetCommandNameTable()->RegisterForDevice("DeviceComment", deviceNumber);
}

cDevice::~cDevice() { sensors.Clear(); }

bool cDevice::TakeAnswerHead(int status, int requestId, const wxString& answer, int portIndex) {
  if (requestId == deviceIdPassThrough) {
    if (batchRequestIds.empty()) return false;
    const int id = batchRequestIds.front();
    // The id is taken off before the status is looked at, so a failed answer uses up its id too.
    // With ids 7 and 8 waiting and the job of 7 failing, the next answer still goes to 8;
    // otherwise every later answer would reach the wrong program.
    batchRequestIds.pop_front();
    if (status == comStatusAccepted && !isVirtual) PostPlainCommand(PassThroughAnswerText(id, answer), false);
    return false;
  }
  if (status != comStatusAccepted) {
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return false;
  }
  return !isVirtual;
}

void cDevice::Virtualize() {
  isVirtual = true;
  // With the list empty, a pass-through answer that still arrives is dropped by TakeAnswerHead
  // instead of being matched to an old id.
  batchRequestIds.clear();
  for (size_t i = 0; i < switchNames.size(); ++i) {
    switchValues[i] = 0;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, switchNames[i], 0, deviceNumber));
  }
  definitions.DeleteAll();
  statusValues.clear();
  statusMarks.clear();
  // The pending reply of a download never comes now.
  EndDownloadsOfLostDevice(*this);
}

void cDevice::BuildSettingsList() {
  isVirtual = false;
  sensors.RegisterAllVariables();
}

std::vector<int> cDevice::GetValueIds() const { return {}; }
// The call is virtual, so a model that overrides only GetValueIds gets the same ids for its online
// values.
std::vector<int> cDevice::GetOnlineValueIds() const { return GetValueIds(); }
void cDevice::SetSwitchSetting(const wxString&, int) {}
bool cDevice::CanDriveClock() const { return false; }
void cDevice::ApplyStatusValue(const wxString&, int) {}
void cDevice::SetNumericSetting(const wxString&, int) {}
bool cDevice::HasDeviceVariable(const wxString&) const { return false; }
wxString cDevice::ValueTypeHeaderText() const { return wxString(); }
void cDevice::AddValueTypesByName(const wxArrayString&) {}
void cDevice::AttachSensors(const std::vector<int>&) {}
wxString cDevice::ModelName() const { return "Unknown"; }
void cDevice::RequestSettingsAgain() {}
void cDevice::SetClockMaster(bool) {}
bool cDevice::HasMemory() const { return false; }
int cDevice::MemoryKind() const { return 0; }
bool cDevice::IsMonitoringLogger() const { return false; }
wxString cDevice::ClassName() const { return "cDevice"; }
wxString cDevice::GetProcessorName() const { return ClassName(); }
bool cDevice::ClockUsesLocalTime() const { return true; }
bool cDevice::HasAlgaeSettings() const { return false; }
void cDevice::SendBusCommand(const wxString&) {}
bool cDevice::UsesFileDownload() const { return false; }
bool cDevice::RecordsRecoveryStart() const { return false; }
void cDevice::ScheduleCommentUpload() {}
// The leading :: picks the free function; without it the member of the same name would hide it and
// the call would not compile.
wxString cDevice::FormatDeviceRecord() const { return ::FormatDeviceRecord(*this, NowMs()); }
bool cDevice::HasSensorModules() const { return !sensors.Empty(); }
