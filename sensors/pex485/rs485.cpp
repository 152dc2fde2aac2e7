// The RS-485 modules' part: their two PAR inputs marked attached or removed, the inputs' calibrations
// read with "XR" and written with "XW", and the temperature settings written as registers with "SW".
#include <iterator>

#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/sync.h"
#include "sensors/pex485/pex485.h"
#include "sensors/sensorfields.h"

namespace {

// clang-format off
const cSensorSettingRow kRs485Rows[] = {
  // name      min     max  step dec kind
  {"PAR1CAL",    0, 100000,  1,  1, 500},
  {"PAR2CAL",    0, 100000,  1,  1, 500},
  {"TCG",     -100,    100,  1,  1,  10},
  {"TCO",     -100,    100,  1,  1,  10},
};

// Pairs a setting's name with the register number that "SW" takes.
struct cRs485Register {
  const char* name;
  int reg;
};
// TO and TG can be written through this table although the rows above add only TCG and TCO.
const cRs485Register kRs485Registers[] = {{"TCO", 0x00}, {"TO", 0x01}, {"TCG", 0x02}, {"TG", 0x03}};
// clang-format on

}  // namespace

cPex485::cPex485(int modelNumber, int portIndex, bool isVirtual, const wxString& comment, int deviceNumber,
                 bool cwOmitted)
    : cPex(modelNumber, portIndex, isVirtual, comment, deviceNumber, cwOmitted) {
  // 1 stands for attached and 0 for removed. Both inputs start attached, so a first command to
  // attach one changes nothing in SetInput.
  par1Sensor = 1;
  par2Sensor = 1;
  for (int id : {vt_uPar1, vt_cuPar1, vt_uPar2, vt_cuPar2, vt_uAtt, vt_cuAtt}) AddValueType(id);
}

// The pH module's constructor reaches this through its own override, which adds the electrode rows
// afterwards.
void cPex485::BuildSettingsList() {
  cPex::BuildSettingsList();
  PollParCalibration();
  AddSensorSettings(*this, kRs485Rows, std::size(kRs485Rows));
  Start(50);
}

// Runs at set-up and again when a status reply raises flag 0x04, so a calibration changed at the
// module is read back.
void cPex485::PollParCalibration() {
  QueuePoll("XR00");
  QueuePoll("XR01");
}

// The value travels as one byte: register 2 with 16 becomes "SW0210". The rows' range of -100 to
// 100 fits a signed byte.
void cPex485::WriteRegister(int reg, int value) {
  // A cleared setting has nothing to write: its marker's low byte would overwrite the module's value.
  if (value == NO_VALUE) return;
  QueueEchoed("SW" + ByteToHexRaw(reg) + ByteToHexRaw(value), "SW");
}

// The pH module's override tries registers 4 and up first and passes the remaining names here. A
// name found in neither place is dropped without a write.
void cPex485::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  for (const cRs485Register& r : kRs485Registers) {
    if (name != r.name) continue;
    WriteRegister(r.reg, value);
    return;
  }
  // The calibration needs the 24-bit form, since its upper limit of 100000 does not fit in 16
  // bits.
  if ((name == "PAR1CAL" || name == "PAR2CAL") && value != NO_VALUE)
    QueueEchoed((name == "PAR1CAL" ? "XW00" : "XW01") + Int24ToHexRaw(value), "XW");
}

void cPex485::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                          std::int64_t answerTime, int portIndex) {
  cPex::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
  const wxString body = PexAnswerBody(answer);
  // After the letters come two digits for the input, then six for the calibration.
  if (body.Mid(2, 2) != "XR") return;
  SetVariable(body.Mid(4, 2) == "00" ? "PAR1CAL" : "PAR2CAL", ParseHexUnsigned(body.Mid(6, 6)), true, false);
}

void cPex485::OnVariableCommand(cVarCommand* command) {
  cDevice::OnVariableCommand(command);
  if (isVirtual || command->channel != ch_Setting || !IsAddressedBy(command->device)) return;
  const wxString& name = command->name;
  // "PAR1SENSOR" has ten characters, so the length test admits just one character for the input
  // and makes name[3] safe to read.
  if (name.length() != 10 || !name.StartsWith("PAR") || !name.EndsWith("SENSOR")) return;
  if (name[3] != '1' && name[3] != '2') return;
  command->handled = true;
  SetInput(name[3] == '1' ? 1 : 2, command->value > 0 ? 1 : 0);
}

void cPex485::SetInput(int input, int state) {
  int& stored = input == 1 ? par1Sensor : par2Sensor;
  // Without this return, a repeated command would put another sync record into the data.
  if (state == stored) return;
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(
      NowMs(), kSyncComment, wxString(),
      wxString::Format("#%d Input %d(PAR) ", deviceNumber, input) + (state ? "attached" : "removed"))));
  stored = state;
  // Inputs are counted from 0 here, so input 2 passes 1.
  if (AddInputValueTypes(input - 1)) PostCommand(std::make_unique<cCommand>(ch_ValList, "RebuildValueList"));
}
