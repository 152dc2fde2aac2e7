// The algae reference sets of cFenroTov: their variables, the comments of "XCNR" (fields at 6, 46 and 86 of
// the reply), the writes "XCS" (a spectrum), "XCC0n" (chlorophyll), "KF002301" (the active flags and the
// saturation-pulse flag) and "XCNW" (a comment), and the reset "B66". Group index 0 CYANO, 1 GREEN, 2 BROWN.
#include <iterator>
#include <memory>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "devices/devicemodels.h"
#include "devices/tovvariables.h"
#include "models/download/downloadtov.h"

namespace {

const char* const kGroups[] = {"CYANO", "GREEN", "BROWN"};
const wxString kSpectrumPrefix = "ALGAE_REF_SPECTRUM_";
const wxString kCommentPrefix = "ALGAE_REF_COMMENT_";
constexpr size_t kCommentBytes = 20;
constexpr size_t kFirstComment = 6;
constexpr size_t kCommentDigits = 40;
constexpr size_t kReplyTail = 3;  // the check digits and CR
constexpr int kSpectrumValues = 5;  // F450, F520, F630, F660, gain
// The sensor values of the family that this water fluorometer has not.
const int kHiddenTypes[] = {vt_AirHum, vt_cAirHum, vt_Oxyg, vt_cOxyg, vt_cX1, vt_X1, vt_cX2, vt_X2};
int livingFenros = 0;

// clang-format off
const cTovVariableRow kMlcolRows[] = {
  // name     min  max step dec kind time   flag
  {"MLCOL",     0,   3,   1,  0,   1, false, false},
  {"TRM2",      0, 254,   1,  0,  10, false, false},
  {"TRA2",      0, 254,   1,  0,  10, false, false},
  {"TRSA2",     0, 254,   1,  0,  10, false, false},
};
struct cReferenceRow {
  const char* suffix;
  int min;
  int max;
  int decimals;
};
const cReferenceRow kReferenceRows[] = {
  {"_F450",        0, 32000,      0},
  {"_F520",        0, 32000,      0},
  {"_F630",        0, 32000,      0},
  {"_F660",        0, 32000,      0},
  {"_CHLOROPHYLL", 0, 2000000000, 2},
  {"_GAIN",        1, 32,         0},
  {"_ACTIVE",      0, 1,          0},
};
// The numeric settings that go to the instrument one by one; the flags as "KF" bits of register 002301.
struct cReferenceCommand {
  const char* name;
  const char* chlorophyll;  // "XCC0n", null for a flag
  int bit;
};
const cReferenceCommand kReferenceCommands[] = {
  {"ALGAE_REF_CYANO_CHLOROPHYLL", "XCC00", 0},
  {"ALGAE_REF_GREEN_CHLOROPHYLL", "XCC01", 0},
  {"ALGAE_REF_BROWN_CHLOROPHYLL", "XCC02", 0},
  {"ALGAE_REF_CYANO_ACTIVE",      nullptr, 0x0001},
  {"ALGAE_REF_GREEN_ACTIVE",      nullptr, 0x0002},
  {"ALGAE_REF_BROWN_ACTIVE",      nullptr, 0x0004},
  {"ALGAE_INCLUDE_SAT_PULSE",     nullptr, 0x0020},
};
// clang-format on

int GroupIndex(const wxString& word) { return word == "GREEN" ? 1 : word == "BROWN" ? 2 : 0; }

void DefineReference(cDevice& device, const wxString& name, int min, int max, int decimals) {
  cTovVariableRow row{"", min, max, 1, decimals, 1, false, false};
  cVariableDefinition definition = MakeDefinition(row);
  definition.name = name;
  device.AddVariable(definition);
}

}  // namespace

cFenroTov::cFenroTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                     int spare, bool cwOmitted)
    : cDownloadVell2Tov(37, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  for (int id = vt_F450; id <= vt_RefBrownChl; ++id) AddValueType(id);
  for (int id : kHiddenTypes) GetValueTypes().SetHidden(id, true);
  ++livingFenros;
  if (!isVirtual) BuildSettingsList();
}

cFenroTov::~cFenroTov() {
  if (--livingFenros == 0)
    for (int id : kHiddenTypes) GetValueTypes().SetHidden(id, false);
}

void cFenroTov::BuildSettingsList() {
  for (const cTovVariableRow& row : kMlcolRows) AddVariable(MakeDefinition(row));
  for (const char* group : kGroups)
    for (const cReferenceRow& row : kReferenceRows)
      DefineReference(*this, wxString("ALGAE_REF_") + group + row.suffix, row.min, row.max, row.decimals);
  DefineReference(*this, "ALGAE_INCLUDE_SAT_PULSE", 0, 1, 0);
  cDownloadVell2Tov::BuildSettingsList();
}

std::vector<int> cFenroTov::GetValueIdsReduced() const { return {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat}; }

void cFenroTov::StartupQueries() {
  cDownloadVell2Tov::StartupQueries();
  QueuePoll("XC", "", busIdReference);
  QueuePoll("XCNR", "", busIdEchoed);
}

void cFenroTov::Echoed(const std::string& command) {
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, command, "", "", false, busIdEchoed));
}

void cFenroTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  for (const cReferenceCommand& row : kReferenceCommands) {
    if (name != row.name) continue;
    // A cleared setting has nothing to send: its NO_VALUE would overwrite the instrument's reference.
    if (value == NO_VALUE) return;
    if (row.chlorophyll) {
      std::string digits;
      for (int shift = 24; shift >= 0; shift -= 8) digits += ByteToHexRaw(int(uint32_t(value) >> shift) & 0xff);
      Echoed(row.chlorophyll + digits);
    } else {
      Echoed("KF002301" + (value != 0 ? "ffff" + WordToHexRaw(row.bit) : WordToHexRaw(0xffff & ~row.bit) + "0000"));
    }
    return;
  }
  cDownloadVell2Tov::SetNumericSetting(name, value);
}

void cFenroTov::OnPlainCommand(cCommand* command) {
  if (!isVirtual && command->text.BeforeFirst(' ') == "ALGAE_REF_RESET") {
    Echoed("B66");
    QueuePoll("XCNR", "", busIdEchoed);
    QueuePoll("XC", "", busIdReference);
    return;
  }
  cDownloadVell2Tov::OnPlainCommand(command);
}

bool cFenroTov::ForThisDevice(const cVarCommand& command) const {
  return command.device == deviceNumber || (command.device == -1 && current);
}

void cFenroTov::OnVariableCommand(cVarCommand* command) {
  wxString group;
  if (!isVirtual && ForThisDevice(*command)) {
    if (command->name.StartsWith(kSpectrumPrefix, &group)) return WriteReferenceSpectrum(group, *command);
    if (command->name.StartsWith(kCommentPrefix, &group)) {
      command->handled = true;
      return WriteReferenceComment(group, command->text);
    }
  }
  cDownloadVell2Tov::OnVariableCommand(command);
}

void cFenroTov::WriteReferenceSpectrum(const wxString& group, const cVarCommand& command) {
  const auto* list = dynamic_cast<const cVarListCommand*>(&command);
  if (!list) return;
  if (list->values.size() < size_t(kSpectrumValues)) {
    SendWarning(wxString::Format("%s: %d values, the reference spectrum needs %d", command.name,
                                 int(list->values.size()), kSpectrumValues));
    return;
  }
  for (int k = 0; k < kSpectrumValues; ++k) {
    if (list->values[size_t(k)] != NO_VALUE) continue;
    SendWarning(command.name + ": a value is missing, the reference spectrum was not sent");
    return;
  }
  const char* const suffixes[] = {"_F450", "_F520", "_F630", "_F660", "_GAIN"};
  for (int k = 0; k < kSpectrumValues; ++k)
    SetVariable("ALGAE_REF_" + group + suffixes[k], list->values[size_t(k)], true, false);
  std::string text = "XCS" + ByteToHexRaw(GroupIndex(group));
  for (int k = 0; k < 4; ++k) text += WordToHexRaw(list->values[size_t(k)]);
  Echoed(text + ByteToHexRaw(list->values[4]));
}

void cFenroTov::WriteReferenceComment(const wxString& group, const wxString& text) {
  // A longer comment would shift the instrument's fields; it is cut as the device comment is.
  std::string bytes = TextToBytes(text).substr(0, kCommentBytes);
  const int index = GroupIndex(group);
  comments[index] = BytesToText(bytes);
  std::string hex = BytesToHexRaw(bytes);
  hex.resize(kCommentDigits, '0');
  Echoed("XCNW" + ByteToHexRaw(index) + hex);
}

void cFenroTov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                            std::int64_t answerTime, int portIndex) {
  if (requestId != busIdBatch && !isVirtual && status == comStatusAccepted && answer.Mid(2, 4) == "XCNR") {
    DecodeReferenceComments(answer);
    return;
  }
  cDownloadVell2Tov::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
}

void cFenroTov::DecodeReferenceComments(const wxString& answer) {
  // Without the check digits and CR, which a short reply would otherwise put into its last comment.
  const wxString fields = answer.Left(answer.length() >= kReplyTail ? answer.length() - kReplyTail : 0);
  for (size_t k = 0; k < std::size(comments); ++k)
    comments[k] = BytesToText(HexToBytes(fields.Mid(kFirstComment + k * kCommentDigits, kCommentDigits)));
  PostComments();
}

void cFenroTov::PostComments() {
  for (std::unique_ptr<cBaseCommand>& c : CommentCommands()) PostCommand(std::move(c));
}

// For this device, and for every device only while it is current: another instrument never takes them.
cCommandList cFenroTov::CommentCommands() const {
  cCommandList list;
  for (int device : {deviceNumber, -1}) {
    if (device == -1 && !current) continue;
    for (size_t k = 0; k < std::size(comments); ++k)
      list.push_back(std::make_unique<cVarCommand>(ch_OtherVars, kCommentPrefix + kGroups[k], comments[k], device));
  }
  return list;
}

cCommandList cFenroTov::GetStateCommands() {
  cCommandList list = cDownloadVell2Tov::GetStateCommands();
  for (std::unique_ptr<cBaseCommand>& c : CommentCommands()) list.push_back(std::move(c));
  return list;
}

cDevice* MakeFenroTov(const cModelArguments& a) {
  return new cFenroTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}
