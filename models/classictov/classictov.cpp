// Construction of a classic fluorometer from its model row, its fixed answers, the translation of changed
// switches and numeric settings into classic codes, and the dispatch of every reply by request id.
#include "models/classictov/classictov.h"

#include "comm/classicjobs.h"
#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"

namespace {

// Sets up an older fluorometer by its model number, turns changed switches and numbers into its
// short ASCII codes, and hands its replies to the decoders. Tables hold what differs between
// models: the constructor reads the model and switch tables, while SetNumericSetting searches the
// settings table on each change. Replies come in through OnRawComAnswer, which first deals with
// failures, then lets the pulse watch look, then picks a decoder by request id. The isVirtual flag
// stops both directions: a virtual device sends no settings and decodes no replies.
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

// The switch settings a model adds, in the order they are added.
struct cClassicSwitch {
  const char* name;
  // ClassicModels gives model n the bit n - 16, so model 19 is bit 3 and model 35 is bit 19. A
  // number below 16 has no bit and must not be used.
  cClassicModelSet models;
};
// Model 25 matches only the two rows for all models and so gets BEEP and LCALIB, while model 24
// gets eight switches.
const cClassicSwitch kClassicSwitches[] = {
    // clang-format off
  {"MLB",        ClassicModels({19, 23})},
  {"BEEP",       kAllClassicModels},
  {"LCALIB",     kAllClassicModels},
  {"FR",         ClassicModels({21, 22, 24, 35})},
  {"D",          ClassicModels({21, 22, 24})},
  {"PM",         ClassicModels({21})},
  {"MPA",        ClassicModels({21})},
  {"FOM",        ClassicModels({22, 24})},
  {"ACTHAL",     ClassicModels({24})},
  {"SATACTLED",  ClassicModels({24})},
  {"AUTO64HZ",   ClassicModels({24})},
  {"AUTO100KHZ", ClassicModels({22})},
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
  // Tested before otherModels, so a model that uses otherCode must be in this set as well.
  cClassicModelSet models;
  unsigned flags;
  const char* otherCode;  // the code on otherModels instead
  cClassicModelSet otherModels;
};
// Each name may stand in one row only, because the search ends at the first match. A code may
// recur: TO and DEPTHO both send "to", but no model is in both sets.
const cClassicSetting kClassicSettings[] = {
    // clang-format off
  {"AI",     "ai",  kAllClassicModels,                0,                         nullptr, 0},
  {"MEA",    "mi",  kAllClassicModels,                0,                         "mea",   ClassicModels({21, 35})},
  {"MI",     "mi",  ClassicModels({21}),              0,                         nullptr, 0},
  {"AW",     "aw",  kAllClassicModels,                0,                         nullptr, 0},
  {"SI",     "si",  kAllClassicModels,                0,                         nullptr, 0},
  {"SW",     "sw",  kAllClassicModels,                0,                         nullptr, 0},
  {"G",      "g",   kAllClassicModels,                0,                         nullptr, 0},
  {"EF",     "ef",  kAllClassicModels,                0,                         nullptr, 0},
  {"CW",     "ct",  kAllClassicModels,                sf_WithClock,              nullptr, 0},
  {"FZ",     "fz",  kAllClassicModels,                0,                         nullptr, 0},
  {"LCW",    "lw",  kAllClassicModels,                0,                         nullptr, 0},
  {"ICW",    "iw",  kAllClassicModels,                0,                         nullptr, 0},
  {"ICD",    "id",  kAllClassicModels,                0,                         nullptr, 0},
  {"CI",     "ci",  kAllClassicModels,                0,                         nullptr, 0},
  {"LCI",    "li",  kAllClassicModels,                0,                         nullptr, 0},
  {"DL",     "d",   ClassicModels({19, 23}),          0,                         nullptr, 0},
  {"TO",     "to",  ~ClassicModels({23}),             sf_TightMinus,             nullptr, 0},
  {"DEPTHO", "to",  ClassicModels({23}),              sf_Negated | sf_TightMinus, nullptr, 0},
  {"TG",     "tg",  ~ClassicModels({23}),             0,                         nullptr, 0},
  {"DEPTHG", "tg",  ClassicModels({23}),              0,                         nullptr, 0},
  {"LO",     "lo",  kAllClassicModels,                sf_TightMinus,             nullptr, 0},
  {"LG",     "lg",  kAllClassicModels,                0,                         nullptr, 0},
  {"AF",     "af",  ClassicModels({19, 22, 23, 24}),  0,                         nullptr, 0},
  {"PMG",    "pmg", kAllClassicModels,                0,                         nullptr, 0},
  {"TRM",    "trm", kAllClassicModels,                0,                         nullptr, 0},
  {"FRI",    "fri", kAllClassicModels,                0,                         nullptr, 0},
  {"FRW",    "frw", kAllClassicModels,                0,                         nullptr, 0},
  {"AA",     "aa",  kAllClassicModels,                0,                         nullptr, 0},
  {"MLC",    "fmc", kAllClassicModels,                0,                         nullptr, 0},
    // clang-format on
};

bool HasSwitchIgnoringCase(const wxArrayString& names, const wxString& name) {
  for (const wxString& stored : names)
    if (stored.IsSameAs(name, false)) return true;
  return false;
}

}  // namespace

// The result points into the static table, so it stays valid for the whole run and the caller must
// not delete it.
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
  // An unknown number borrows the first row, so that later uses of model, as in HasMemory, need no
  // null test.
  if (!model) model = &kClassicModels[0];
  // The limit of 23 matters only for a borrowed row: an unknown number above it does not take over
  // the description of model 19.
  if (model->description && modelNumber <= 23) modelDescription = model->description;
  if (modelNumber == 23) {
    // The id and its value go into two parallel lists, which must keep the same length and order.
    extraSatIds.push_back(vt_Depth);
    extraSatValues.push_back(0);
    AddValueType(vt_Depth);
    AddValueType(vt_cDepth);
    extraOnlineIds = {vt_cPar, vt_cTemp, vt_cDepth};
  }
  for (const cClassicSwitch& row : kClassicSwitches) {
    if (!InClassicModels(row.models, modelNumber)) continue;
    AddSwitchSetting(row.name);
    if (wxString(row.name) == "FR") farRed = true;
  }
  // During construction a virtual call reaches the version of cClassicTov, so an override in a
  // model class would not run here.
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

// Starts from the list of cTov and not from the one of cClassicTov, so a change to the classic
// list does not reach model 21.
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
  // Sends the current ringBufferSize, where the constructor announces the constant kRingSize.
  list.push_back(std::make_unique<cVarCommand>(ch_MemDev, "RingBufferSize", ringBufferSize, deviceNumber));
  return list;
}

void cClassicTov::SetSwitchSetting(const wxString& name, int value) {
  if (isVirtual || !HasSwitchIgnoringCase(switchNames, name)) return;
  // LCALIB bypasses the base class because it has a sender of its own, SendLCalib.
  if (name != "LCALIB") {
    cTov::SetSwitchSetting(name, value);
    return;
  }
  int index = IndexOfSetting(name);
  // Without this test, setting the same value again would send the calibration command a second
  // time.
  if (switchValues[index] == value) return;
  switchValues[index] = value;
  PostSwitch(name, value);
  MarkSwitchEchoPending(name);
  // Only 1 starts the calibration; any other new value stops it.
  SendLCalib(value == 1);
}

void cClassicTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual || definitions.IndexOf(name) < 0) return;
  for (const cClassicSetting& row : kClassicSettings) {
    if (name != row.name) continue;
    // A name that exists but does not apply to this model ends the call without sending, as does
    // CW on a device with cwOmitted.
    if (!InClassicModels(row.models, modelNumber) || ((row.flags & sf_WithClock) && cwOmitted)) return;
    // MEA goes out as "mea" on models 21 and 35 but as "mi" on the others, which leaves "mi" free
    // for the separate MI setting of model 21.
    const char* code = row.otherCode && InClassicModels(row.otherModels, modelNumber) ? row.otherCode : row.code;
    int sent = (row.flags & sf_Negated) ? -value : value;
    // On model 23 a DEPTHO of 12 is negated to -12 and written without a space after the minus,
    // giving the code "to" with the text "-12".
    SendEchoedSetting(code, FormatFixedPointRaw(sent, 0, !(row.flags & sf_TightMinus)));
    return;
  }
}

void cClassicTov::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  if (command->channel == ch_Progress) {
    // An abort only clears the flag and does not call EndDownload here. Progress commands never
    // reach the base class.
    if (downloadRunning && command->text == "ProgressWindowAborted") downloadRunning = false;
    return;
  }
  cTov::OnPlainCommand(command);
}

void cClassicTov::Virtualize() {
  // Must come before the base call, since OnPlainCommand ignores everything once isVirtual is set
  // and could no longer react to an abort.
  EndDownload(eDownloadEnd::Lost);
  cTov::Virtualize();
}

void cClassicTov::OnRawComAnswer(int status, int requestId, const std::string&, const std::string& answer,
                                 std::int64_t answerTime, int) {
  // A lost follow-up block must not cost the whole device, so its status is passed on to
  // OnNextBlock. The first block is not exempt, so OnFirstBlock sees only accepted replies.
  bool block = requestId == clIdNextBlock || requestId == clIdSpareBlock;
  if (status != comStatusAccepted && !block) {
    // The jobs still queued for the port are dropped first, then the change to a virtual device is
    // requested by a posted command rather than made inside this callback.
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return;
  }
  if (isVirtual) return;
  // Sees each accepted reply before it is decoded. The replies to clIdPulseWatch are handled here
  // alone, as the switch below has no case for them.
  WatchPulse(requestId, answer);
  switch (requestId) {
    case clIdStatus: DecodeStatusRecord(answer); break;
    case clIdSatRecord:
    case clIdFoFmRecord: DecodeSatRecord(requestId, answer, answerTime); break;
    case clIdSatGraph: DecodeSatGraph(answer); break;
    case clIdStartup:
      // The settings block fills bytes 127 to 161, so at least 162 bytes are needed; a shorter
      // reply leaves the settings unchanged.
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
      // A short reply keeps the previous ringWrapped. Otherwise bytes 2 to 31 of the record
      // decide: one non-zero byte means that this last place of the ring has been written, and all
      // zeros mean that it has not. Bytes 0 and 1 and the XOR byte at index 32 do not count.
      if (answer.size() >= 32) {
        ringWrapped = false;
        for (size_t i = 2; i < 32; ++i)
          if (answer[i] != 0) ringWrapped = true;
      }
      break;
    default: break;
  }
}
