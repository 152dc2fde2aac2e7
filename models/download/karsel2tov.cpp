// The depth-sensing model: the depth of the status reply (59-62) posted as "cDepth", the depth of the result
// reply (39-42) stored with the pulse, the offset "DEPTHO" of the settings reply (147-150) sent with "Id2",
// and "DEPTHOZ". Positions count from the first address digit of the reply. A depth of "8000" is no value.
#include <algorithm>
#include <iterator>
#include <memory>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "devices/devicemodels.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"
#include "models/download/downloadtov.h"

namespace {

constexpr size_t kStatusDepth = 59;
constexpr size_t kResultDepth = 39;
constexpr size_t kSettingsDepthOffset = 147;
const char* const kDepthOffset = "DEPTHO";

// clang-format off
const cTovVariableRow kDepthOffsetRow =
  // name     min   max  step dec kind time   flag
  {"DEPTHO",    0, 3000,   1,  1,  10, false, false};
// clang-format on

int DepthField(const wxString& answer, size_t at) {
  const wxString field = answer.Mid(at, 4);
  return field.length() == 4 ? ParseHexSignedOrNone(field) : NO_VALUE;
}

}  // namespace

cKarsel2Tov::cKarsel2Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                         const wxString& comment, int spare, bool cwOmitted)
    : cDownloadVell2Tov(27, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  extraSatIds.push_back(vt_Depth);
  extraSatValues.push_back(0);
  AddValueType(vt_Depth);
  AddValueType(vt_cDepth);
  WriteTraceLine("Adding value type depth");
  extendedHardware = true;
  if (!isVirtual) BuildSettingsList();
}

void cKarsel2Tov::BuildSettingsList() {
  cDownloadVell2Tov::BuildSettingsList();
  AddVariable(MakeDefinition(kDepthOffsetRow));
}

// The base list ends with the live depth already, as the device carries it.
std::vector<int> cKarsel2Tov::GetValueIds() const { return cDownloadVell2Tov::GetValueIds(); }

void cKarsel2Tov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  if (name == kDepthOffset)
    SendDepthOffset(value);
  else
    cDownloadVell2Tov::SetNumericSetting(name, value);
}

void cKarsel2Tov::SendDepthOffset(int value) {
  const std::string command = "Id2" + ByteToHexRaw(value >> 8) + ByteToHexRaw(value);
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, command, "Id2", "", false, busIdEchoed));
}

void cKarsel2Tov::OnPlainCommand(cCommand* command) {
  if (command->text == "DEPTHOZ")
    ZeroDepth();
  else
    cDownloadVell2Tov::OnPlainCommand(command);
}

void cKarsel2Tov::ZeroDepth() {
  if (isVirtual) return;
  if (depthReading == NO_VALUE) {
    SendWarning("DEPTHOZ: no depth read from the instrument yet, the zero is left as it is");
    return;
  }
  const int offset = VariableValue(kDepthOffset);
  const int sum = std::max(0, (offset == NO_VALUE ? 0 : offset) + depthReading);
  // The stored value is clamped to the setting's range and goes out once, with the setting.
  SetVariable(kDepthOffset, sum, true, true);
}

void cKarsel2Tov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                              std::int64_t answerTime, int portIndex) {
  if (requestId != busIdBatch && !isVirtual && status == comStatusAccepted) {
    // The depth fields are read from the data alone, never from a shorter reply's check digits.
    const wxString data = BusReplyData(answer);
    const wxString code = data.Mid(2, 1);
    if (code == "O") {
      depthReading = DepthField(data, kStatusDepth);
      PostValue(vt_cDepth, depthReading);
    } else if (code == "R") {
      const int depth = DepthField(data, kResultDepth);
      for (size_t i = 0; i < extraSatIds.size() && i < extraSatValues.size(); ++i)
        if (extraSatIds[i] == vt_Depth) extraSatValues[i] = depth;
    } else if (code == "S" && data.Mid(3, 1) != "E") {
      SetVariable(kDepthOffset, HexWordValue(data.Mid(kSettingsDepthOffset, 4), hexPlain, 1), true, false);
    }
  }
  cDownloadVell2Tov::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
}

cDevice* MakeKarsel2Tov(const cModelArguments& a) {
  return new cKarsel2Tov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                         a.cwOmitted);
}
