// Construction of a classic fluorometer from its model row, its fixed answers, the translation of changed
// switches and numeric settings into classic codes, and the dispatch of every reply by request id.
#include "models/classictov/classictov.h"

#include <initializer_list>

#include "comm/classicjobs.h"
#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"

namespace {

const cClassicModel kClassicModels[] = {
    // clang-format off
  // number  class                 ModelName      description    memory
  {19, "cVellTov",          "VELL-TOV",   "Vell-TOV",   true},
  {21, "cTovHalv",          "TOV-HALV",   "TOV-Halv",   true},
  {22, "cKr470",            "TOV-100",    "KR-470",     false},
  {23, "cKarselTov",        "KARSEL-TOV", "Karsel-TOV", true},
  {24, "cQoTov",            "QO-TOV",     nullptr,      false},
  {25, "cBramelTovClassic", "Bramel-TOV", nullptr,      true},
  {35, "cZekTov",           "RX-7146",    nullptr,      false},
    // clang-format on
};

// A set of classic model numbers as bits; kAllModels matches every one.
using cModelSet = unsigned;
constexpr cModelSet Models(std::initializer_list<int> numbers) {
  cModelSet set = 0;
  for (int n : numbers) set |= 1u << (n - 16);
  return set;
}
constexpr cModelSet kAllModels = ~0u;
bool InSet(cModelSet set, int model) { return (set >> (model - 16)) & 1u; }

// The switch settings a model adds, in the order they are added.
struct cClassicSwitch {
  const char* name;
  cModelSet models;
};
const cClassicSwitch kClassicSwitches[] = {
    // clang-format off
  {"MLB",        Models({19, 23})},
  {"BEEP",       kAllModels},
  {"LCALIB",     kAllModels},
  {"FR",         Models({21, 22, 24, 35})},
  {"D",          Models({21, 22, 24})},
  {"PM",         Models({21})},
  {"MPA",        Models({21})},
  {"FOM",        Models({22, 24})},
  {"ACTHAL",     Models({24})},
  {"SATACTLED",  Models({24})},
  {"AUTO64HZ",   Models({24})},
  {"AUTO100KHZ", Models({22})},
    // clang-format on
};

// How a numeric setting goes out: its code, on which models, and how its value is written.
enum : unsigned {
  sf_WithClock = 1u << 0,   // only on devices whose CW setting is not omitted
  sf_Negated = 1u << 1,     // the instrument takes the value with the other sign
  sf_TightMinus = 1u << 2,  // "-5" rather than "- 5"
};
struct cClassicSetting {
  const char* name;
  const char* code;
  cModelSet models;
  unsigned flags;
  const char* otherCode;  // the code on otherModels instead
  cModelSet otherModels;
};
const cClassicSetting kClassicSettings[] = {
    // clang-format off
  {"AI",     "ai",  kAllModels,                0,                         nullptr, 0},
  {"MEA",    "mi",  kAllModels,                0,                         "mea",   Models({21, 35})},
  {"MI",     "mi",  Models({21}),              0,                         nullptr, 0},
  {"AW",     "aw",  kAllModels,                0,                         nullptr, 0},
  {"SI",     "si",  kAllModels,                0,                         nullptr, 0},
  {"SW",     "sw",  kAllModels,                0,                         nullptr, 0},
  {"G",      "g",   kAllModels,                0,                         nullptr, 0},
  {"EF",     "ef",  kAllModels,                0,                         nullptr, 0},
  {"CW",     "ct",  kAllModels,                sf_WithClock,              nullptr, 0},
  {"FZ",     "fz",  kAllModels,                0,                         nullptr, 0},
  {"LCW",    "lw",  kAllModels,                0,                         nullptr, 0},
  {"ICW",    "iw",  kAllModels,                0,                         nullptr, 0},
  {"ICD",    "id",  kAllModels,                0,                         nullptr, 0},
  {"CI",     "ci",  kAllModels,                0,                         nullptr, 0},
  {"LCI",    "li",  kAllModels,                0,                         nullptr, 0},
  {"DL",     "d",   Models({19, 23}),          0,                         nullptr, 0},
  {"TO",     "to",  ~Models({23}),             sf_TightMinus,             nullptr, 0},
  {"DEPTHO", "to",  Models({23}),              sf_Negated | sf_TightMinus, nullptr, 0},
  {"TG",     "tg",  ~Models({23}),             0,                         nullptr, 0},
  {"DEPTHG", "tg",  Models({23}),              0,                         nullptr, 0},
  {"LO",     "lo",  kAllModels,                sf_TightMinus,             nullptr, 0},
  {"LG",     "lg",  kAllModels,                0,                         nullptr, 0},
  {"AF",     "af",  Models({19, 22, 23, 24}),  0,                         nullptr, 0},
  {"PMG",    "pmg", kAllModels,                0,                         nullptr, 0},
  {"TRM",    "trm", kAllModels,                0,                         nullptr, 0},
  {"FRI",    "fri", kAllModels,                0,                         nullptr, 0},
  {"FRW",    "frw", kAllModels,                0,                         nullptr, 0},
  {"AA",     "aa",  kAllModels,                0,                         nullptr, 0},
  {"MLC",    "fmc", kAllModels,                0,                         nullptr, 0},
    // clang-format on
};

bool HasSwitchIgnoringCase(const wxArrayString& names, const wxString& name) {
  for (const wxString& stored : names)
    if (stored.IsSameAs(name, false)) return true;
  return false;
}

}  // namespace

const cClassicModel* FindClassicModel(int modelNumber) {
  for (const cClassicModel& row : kClassicModels)
    if (row.number == modelNumber) return &row;
  return nullptr;
}

cClassicTov::cClassicTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
    : cTov(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, wxString(), 0, false, false,
           modelNumber == 21 || modelNumber == 22),
      model(FindClassicModel(modelNumber)) {
  SetSendSlowly(true);
  if (!model) model = &kClassicModels[0];
  if (model->description && modelNumber <= 23) modelDescription = model->description;
  if (modelNumber == 23) {
    extraSatIds.push_back(vt_Depth);
    extraSatValues.push_back(0);
    AddValueType(vt_Depth);
    AddValueType(vt_cDepth);
    extraOnlineIds = {vt_cPar, vt_cTemp, vt_cDepth};
  }
  for (const cClassicSwitch& row : kClassicSwitches) {
    if (!InSet(row.models, modelNumber)) continue;
    AddSwitchSetting(row.name);
    if (wxString(row.name) == "FR") farRed = true;
  }
  if (!isVirtual)
    BuildSettingsList();
  else
    pollCountdown = 0;
  Subscribe({ch_DevSetting, ch_Status, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish, ch_OtherVars,
             ch_Setting, ch_MemDev, ch_Progress},
            cc_None, true);
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "RingBufferSize", kRingSize, deviceNumber));
  idlePollCount = 0;
}

cClassicTov::~cClassicTov() = default;

std::vector<int> cClassicTov::GetValueIds() const {
  std::vector<int> ids = {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat};
  if (modelNumber == 23) ids.push_back(vt_cDepth);
  return ids;
}

std::vector<int> cTovHalv::GetValueIds() const {
  std::vector<int> ids = cTov::GetValueIds();
  ids.push_back(vt_cPMI);
  return ids;
}

bool cClassicTov::HasMemory() const { return model->hasMemory; }

bool cClassicTov::HasDeviceVariable(const wxString& name) const {
  return name == "Pseudo_AW_Plain" || name == "Pseudo_LightListEdit";
}

cCommandList cClassicTov::GetStateCommands() {
  cCommandList list = cTov::GetStateCommands();
  list.push_back(std::make_unique<cVarCommand>(ch_MemDev, "RingBufferSize", ringBufferSize, deviceNumber));
  return list;
}

void cClassicTov::SetSwitchSetting(const wxString& name, int value) {
  if (isVirtual || !HasSwitchIgnoringCase(switchNames, name)) return;
  if (name != "LCALIB") {
    cTov::SetSwitchSetting(name, value);
    return;
  }
  int index = IndexOfSetting(name);
  if (switchValues[index] == value) return;
  switchValues[index] = value;
  PostSwitch(name, value);
  MarkSwitchEchoPending(name);
  SendLCalib(value == 1);
}

void cClassicTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual || definitions.IndexOf(name) < 0) return;
  for (const cClassicSetting& row : kClassicSettings) {
    if (name != row.name) continue;
    if (!InSet(row.models, modelNumber) || ((row.flags & sf_WithClock) && cwOmitted)) return;
    const char* code = row.otherCode && InSet(row.otherModels, modelNumber) ? row.otherCode : row.code;
    int sent = (row.flags & sf_Negated) ? -value : value;
    SendEchoedSetting(code, FormatFixedPointRaw(sent, 0, !(row.flags & sf_TightMinus)));
    return;
  }
}

void cClassicTov::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  if (command->channel == ch_Progress) {
    if (downloadRunning && command->text == "ProgressWindowAborted") downloadRunning = false;
    return;
  }
  cTov::OnPlainCommand(command);
}

void cClassicTov::Virtualize() {
  EndDownload(eDownloadEnd::Lost);
  cTov::Virtualize();
}

void cClassicTov::OnSlowTick() {
  if (downloadRunning) return;
  OnTovTick();
}

void cClassicTov::OnRawComAnswer(int status, int requestId, const std::string&, const std::string& answer,
                                 std::int64_t answerTime, int) {
  bool block = requestId == clIdNextBlock || requestId == clIdSpareBlock;
  if (status != comStatusAccepted && !block) {
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return;
  }
  if (isVirtual) return;
  WatchPulse(requestId, answer);
  switch (requestId) {
    case clIdStatus: DecodeStatusRecord(answer); break;
    case clIdSatRecord:
    case clIdFoFmRecord: DecodeSatRecord(requestId, answer, answerTime); break;
    case clIdSatGraph: DecodeSatGraph(answer); break;
    case clIdStartup:
      if (answer.size() >= 127 + 35) ParseParameterBlock(answer.substr(127, 35));
      break;
    case clIdSettings: ParseParameterBlock(answer); break;
    case clIdLightList: DecodeLightList(answer); break;
    case clIdOnlineCurve: DecodeOnlineCurve(answer, answerTime); break;
    case clIdTime: DecodeDeviceTime(answer); break;
    case clIdDate: DecodeDeviceDate(answer); break;
    case clIdFirstBlock: OnFirstBlock(status, answer); break;
    case clIdNextBlock:
    case clIdSpareBlock: OnNextBlock(status, answer); break;
    case clIdMemorySize: DecodeMemorySize(answer); break;
    case clIdRingCheck:
      if (answer.size() >= 32) {
        ringWrapped = false;
        for (size_t i = 2; i < 32; ++i)
          if (answer[i] != 0) ringWrapped = true;
      }
      break;
    default: break;
  }
}

// The operations that the classic driver fills in; the defaults send and decode nothing.
void cClassicTov::SendResetSettings(bool) {}
void cClassicTov::SendTimeSync() {}
void cClassicTov::StartupQueries() {}
void cClassicTov::SendEchoedSetting(const std::string&, const std::string&) {}
void cClassicTov::SendLCalib(bool) {}
void cClassicTov::RequestOcBlock(bool, bool) {}
void cClassicTov::RequestOpBlock() {}
void cClassicTov::RequestParameters() {}
void cClassicTov::RequestLightList() {}
void cClassicTov::ParseParameterBlock(const std::string&) {}
void cClassicTov::ParseMemoryRecord(int, const std::string&) {}
void cClassicTov::ResetMemoryDecoding() {
  importCounters[0] = importCounters[1] = 0;
  importText.clear();
}

void cClassicTov::SendTextCommand(const std::string& text) {
  SendJob(portIndex, std::make_unique<cComJob>(1, text, std::string(), false, clIdNoReply));
}
