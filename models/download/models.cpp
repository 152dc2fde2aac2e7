// The models on the stored-file base: their numbers and settings lists, cTeskorTov's online ids, the network
// and upload settings of cGorveTovS ("KZ"), the logger upload of cLunTov and cGorveTovS, and the makers.
#include <iterator>
#include <memory>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "devices/devicemodels.h"
#include "devices/passthrough.h"
#include "models/download/downloadmodels.h"
#include "models/download/downloadtov.h"

namespace {

const wxString kUploadPrefix = "SarnDABatchUpload:";

// The network settings in the order of the "KZ" command, with their field lengths on the wire.
struct cNetworkField {
  const char* name;
  size_t bytes;
  const char* tag;  // the field's tag in the command, before its bytes
};
const cNetworkField kNetworkFields[] = {
    {"WIFI_SSID", 32, "008000"},
    {"WIFI_PW", 32, "01"},
    {"UPLOAD_ACCOUNT", 16, "02"},
    {"UPLOAD_PASSWORD", 16, "03"},
};

const int kTeskorValueIds[] = {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat, vt_cOxyg, vt_cAirHum, vt_cX1, vt_cX2};
const int kTeskorOptionalIds[] = {vt_cpH, vt_cOD1, vt_cOD2, vt_cOD3};

// The text as the 8-bit code page has it; a text with a character outside it counts as empty.
bool ToCodePage(const wxString& text, std::string& bytes) {
  bytes.clear();
  for (wxUniChar c : text) {
    uint8_t byte = 0;
    if (!CodePageByte(wchar_t(c.GetValue()), byte)) {
      bytes.clear();
      return false;
    }
    bytes += char(byte);
  }
  return true;
}

struct cModelType {
  int type;
  cModelMaker maker;
  cEparselSetter extendedHardware;
};

// clang-format off
const cModelType kDownloadModelTypes[] = {
  {26, &MakeVell2Tov,   nullptr},
  {27, &MakeKarsel2Tov, nullptr},
  {29, &MakeLunTov,     nullptr},
  {30, &MakeLunTov,     nullptr},
  {31, &MakeTeskorTov,  nullptr},
  {33, &MakeLunTov,     nullptr},
  {34, &MakeLunTov,     nullptr},
  {37, &MakeFenroTov,   nullptr},
  {39, &MakeGorveTovS,  &SetVell2ExtendedHardware},
  {40, &MakeTarvikTov,  nullptr},
};
// clang-format on

}  // namespace

cVell2Tov::cVell2Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                     int spare, bool cwOmitted)
    : cDownloadVell2Tov(26, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  extendedHardware = true;
  if (!isVirtual) BuildSettingsList();
}

cTeskorTov::cTeskorTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                       int spare, bool cwOmitted)
    : cDownloadVell2Tov(31, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  extendedHardware = true;
  if (!isVirtual) BuildSettingsList();
}

std::vector<int> cTeskorTov::GetValueIds() const {
  std::vector<int> ids(std::begin(kTeskorValueIds), std::end(kTeskorValueIds));
  for (int id : kTeskorOptionalIds)
    if (HasValueType(id)) ids.push_back(id);
  return ids;
}

bool cDownloadVell2Tov::UploadLoggerProgram(cCommand* command) {
  if (command->handled || !command->text.StartsWith(kUploadPrefix)) return false;
  command->handled = true;
  // The tokens go to the bus as they are: only the user and the batch engine may send them.
  if (!PassThroughSourceAllowed(*command)) {
    SendWarning("Logger upload refused: it may come only from a batch program or the user");
    return true;
  }
  if (isVirtual) return true;
  wxString text = command->text;
  text.Replace("\t", " ");
  text.Replace("\r", " ");
  text.Replace("\n", " ");
  wxArrayString tokens = wxSplit(text, ' ', '\0');
  bool prefix = true;
  for (const wxString& token : tokens) {
    if (token.empty()) continue;
    if (prefix) {
      prefix = false;
      continue;
    }
    std::string bytes;
    ToCodePage(token, bytes);
    SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, bytes, "", "", false, busIdEchoed));
  }
  return true;
}

void cLunTov::OnPlainCommand(cCommand* command) {
  if (!UploadLoggerProgram(command)) cDownloadVell2Tov::OnPlainCommand(command);
}

void cGorveTovS::OnPlainCommand(cCommand* command) {
  if (!UploadLoggerProgram(command)) cDownloadVell2Tov::OnPlainCommand(command);
}

void cGorveTovS::OnVariableCommand(cVarCommand* command) {
  for (size_t k = 0; k < std::size(kNetworkFields); ++k) {
    if (command->name != kNetworkFields[k].name) continue;
    // Passwords go to this instrument only: to its own number, or to every device while it is current.
    if (command->device != deviceNumber && !(command->device == -1 && current)) break;
    command->handled = true;
    std::string bytes;
    ToCodePage(command->text, bytes);
    if (bytes.size() > kNetworkFields[k].bytes) {
      // A longer value would shift the fields after it on the instrument.
      SendWarning(wxString::Format("%s is longer than %d characters: not sent", kNetworkFields[k].name,
                                   int(kNetworkFields[k].bytes)));
      return;
    }
    network[k] = bytes;
    SendNetworkSettings();
    return;
  }
  cDownloadVell2Tov::OnVariableCommand(command);
}

bool cGorveTovS::SendNetworkSettings() {
  if (isVirtual) return false;
  std::string text = "KZ";
  for (size_t k = 0; k < std::size(kNetworkFields); ++k) {
    std::string field = network[k];
    if (field.size() > kNetworkFields[k].bytes) return false;
    field.resize(kNetworkFields[k].bytes, '\0');
    text += kNetworkFields[k].tag + BytesToHexRaw(field);
  }
  auto job = std::make_unique<cBusEchoedComJob>(deviceNumber, text, "KZ");
  job->SetSecret(true);
  SendJob(portIndex, std::move(job));
  return true;
}

cDevice* MakeVell2Tov(const cModelArguments& a) {
  return new cVell2Tov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}

cDevice* MakeTeskorTov(const cModelArguments& a) {
  return new cTeskorTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}

cDevice* MakeTarvikTov(const cModelArguments& a) {
  return new cTarvikTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                        a.cwOmitted);
}

cDevice* MakeLunTov(const cModelArguments& a) {
  return new cLunTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                     a.cwOmitted);
}

cDevice* MakeGorveTovS(const cModelArguments& a) {
  return new cGorveTovS(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                        a.cwOmitted);
}

void RegisterDownloadModels() {
  for (const cModelType& row : kDownloadModelTypes) RegisterModelMaker(row.type, row.maker, row.extendedHardware);
}
