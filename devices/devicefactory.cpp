// CreateDevice: builds the object of a model type, enters it into the collection, announces it and makes it
// current when there is none; brings a virtual channel of the same model back instead of making a second.
#include "core/tools/traceline.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/devices.h"

namespace {

constexpr int kFirstProbeTicks = 40;

wxString OutdatedFirmwareText(int type) {
  const char* model = type == 26 ? "Vell-TOV" : type == 27 ? "Karsel-TOV" : "Bramel-TOV";
  return wxString("Your ") + model +
         " has an outdated firmware version.\nPlease stop Quorvantel and run the TOV Firmware\nUpdate tool.";
}

// The caller's arguments as the row's constructor takes them.
// clang-format off
cModelArguments ArgumentsFor(const cModelRow& row, int portIndex, int deviceNumber, int firmwareVersion,
                             bool isVirtual, const wxString& comment, int spare, bool loggerFirst) {
  cModelArguments a{row.modelNumber, firmwareVersion, isVirtual, portIndex,
                    deviceNumber,    comment,         spare,     false};
  // clang-format on
  switch (row.args) {
    case ma_Standard:
    case ma_Based: break;
    case ma_SpareZero: a.spare = 0; break;
    case ma_LoggerCw: a.cwOmitted = loggerFirst; break;
    case ma_Logger:
      // A logger read from a data file stays virtual: it must not poll the port it never answered on.
      a.deviceNumber = 0;
      a.spare = 0;
      break;
    case ma_Sensor: a.spare = 0; break;
    case ma_Station:
      // The station polls the port it answered on; read from a file it stays virtual.
      a.firmwareVersion = 0;
      a.spare = 0;
      break;
    case ma_Classic:
      // The caller's number: the collection's index and every label use it. A live classic instrument
      // answers on address 1 whatever its number here.
      a.comment = wxString();
      a.spare = 0;
      break;
    case ma_NoComment:
      a.comment = wxString();
      a.spare = 0;
      break;
    case ma_User:
      a.portIndex = -1;
      a.isVirtual = true;
      a.firmwareVersion = 0;
      a.spare = 0;
      break;
  }
  return a;
}

bool FirmwareOutdated(const cModelRow& row, int firmwareVersion, bool isVirtual) {
  return !isVirtual && row.firmwareMinimum > 0 && firmwareVersion < row.firmwareMinimum;
}

}  // namespace

cDevice* cDevices::CreateDevice(int portIndex, int deviceNumber, int modelType, int firmwareVersion, bool isVirtual,
                                const wxString& comment, int spare) {
  if (modelType == kNoModel) return nullptr;
  const cModelRow* row = FindModelRow(modelType);
  if (row && row->args == ma_User) isVirtual = true;
  cDevice* created = nullptr;
  int existing = DeviceIndex(deviceNumber);
  if (existing >= 0) {
    cDevice* device = devices[existing];
    if (device->ModelNumber() == modelType && device->IsVirtual() && !isVirtual) {
      device->SetPortIndex(portIndex);
      device->SetFirmwareVersion(firmwareVersion);
      DevirtualizeChannel(existing);
    }
  } else {
    if (row && (row->steps & ms_OnlyNumberZero) && deviceNumber != 0) row = nullptr;
    cModelMaker maker = row ? ModelMaker(*row) : nullptr;
    if (maker && FirmwareOutdated(*row, firmwareVersion, isVirtual)) {
      NotifyOutdatedFirmware(portIndex, deviceNumber, modelType, firmwareVersion, OutdatedFirmwareText(modelType));
    } else if (maker) {
      // The number is known while the object is built, so that what its constructor posts finds the device.
      numberIndex[deviceNumber] = Count();
      if (row->steps & ms_TraceBuild) WriteTraceLine("CREATING MIRDO TOV DEVICE INSTANCE");
      created =
          maker(ArgumentsFor(*row, portIndex, deviceNumber, firmwareVersion, isVirtual, comment, spare, loggerFirst));
      if (!created) {
        numberIndex.erase(deviceNumber);
      } else {
        devices.push_back(created);
        if (row->args == ma_Station && isVirtual && !created->IsVirtual()) created->Virtualize();
        // The extended-hardware flag decides which settings the list defines, so it comes first.
        if (row->steps & ms_Eparsel)
          if (cEparselSetter eparsel = ModelEparsel(*row)) eparsel(created);
        if ((row->steps & ms_SettingsWhenReal) && !isVirtual) created->BuildSettingsList();
        RebuildAll();
        if (row->clearsClock && (row->steps & ms_ClockBeforeAnnounce)) clockByCollection = false;
        if (row->steps & ms_TraceAnnounce) WriteTraceLine("***Send Vell2Tov addchannel command");
        PostDeviceCommand("AddChannel", created);
        UpdateGroupOnAdd(created);
        if (!(row->steps & ms_NoCurrentStep) && !isVirtual && currentIndex < 0) MakeCurrent(Count() - 1);
        if (row->clearsClock) clockByCollection = false;
        if ((row->steps & ms_SetsLoggerFirst) && Count() == 1) loggerFirst = true;
      }
    }
    AssignClockControl();
  }
  if (!isVirtual) {
    if (std::find(probePorts.begin(), probePorts.end(), portIndex) == probePorts.end()) {
      // The first port arms the hot-plug probe; from then on every probe answer re-arms it.
      if (probePorts.empty() && probeCountdown == 0) probeCountdown = kFirstProbeTicks;
      probePorts.push_back(portIndex);
      probePortFlags.push_back(0);
    }
    if (created) CountRealChannel(true);
  }
  RebuildAll();
  return created;
}

bool cDevices::CreateDeviceFromId(int portIndex, const cFoundDevice& device) {
  return CreateDevice(portIndex, device.id.address, device.id.type, device.id.firmware, false, "", 0) != nullptr;
}
