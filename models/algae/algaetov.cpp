// Construction of the algae family: its switch, result and online values, sensors and settings list, the
// two models and the factory's makers for them.
#include "models/algae/algaetov.h"

#include <iterator>

#include "devices/devicemodels.h"
#include "devices/sensormaker.h"
#include "devices/tovvariables.h"

namespace {

constexpr int kOxygenSensorKind = 0;
constexpr int kPhSensorKind = 1;
constexpr int kAuxSensorKind = 3;
// The model numbers serve both the constructors and the registration below, which keeps each maker
// tied to the model it builds.
constexpr int kPilvoModel = 3;
constexpr int kOmbrelModel = 4;

const int kResultIds[] = {vt_Oxyg, vt_pH, vt_Conductivity};
const int kOnlineIds[] = {vt_cOxyg, vt_cpH, vt_cConductivity};
// Joins the two lists above; an id added to one of them belongs here too, or it gets no
// AddValueType call.
const int kValueTypes[] = {vt_cOxyg, vt_cpH, vt_cConductivity, vt_Oxyg, vt_pH, vt_Conductivity};

const char* const kStatusVariables[] = {"STIR", "STIC", "CTPU", "LPAL"};

// kind is the coarse step factor; none of them is common.
// clang-format off
const cTovVariableRow kAlgaeVariables[] = {
  // name  min   max step dec kind time   common
  {"LPI",    0, 1000,  1,  1,   5, false, false},
  {"LPR",    0,  100,  1,  0,   5, false, false},
  {"LPG",    0,  100,  1,  0,   5, false, false},
  {"LPB",    0,  100,  1,  0,   5, false, false},
  {"LPW",    0,  100,  1,  0,   5, false, false},
  {"STSP",   0,  100,  1,  0,   5, false, false},
  {"STOT",   0,  600,  1,  1,  10, false, false},
  {"STRT",   0,  100,  1,  1,   5, false, false},
};
// clang-format on

}  // namespace

// The base constructor takes subscribe before cwOmitted, the reverse of this parameter list. Both
// are bool, so the compiler would not notice a mix-up.
cSorvTov::cSorvTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                   const wxString& comment, int spare, bool cwOmitted, bool subscribe)
    : cBusTov2(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, subscribe, cwOmitted) {
  AddSwitchSetting("LP");
  // Ids and values are parallel vectors: each id needs its value pushed at the same position.
  for (int id : kResultIds) {
    extraSatIds.push_back(id);
    extraSatValues.push_back(0);
  }
  // Replaces the whole list, so further ids may only be appended afterwards, as cOmbrelTov does.
  extraOnlineIds.assign(std::begin(kOnlineIds), std::end(kOnlineIds));
  for (int id : kValueTypes) AddValueType(id);
  sensors.Add(MakeSensor(kOxygenSensorKind, this), "01");
  sensors.Add(MakeSensor(kPhSensorKind, this), "02");
  sensors.Add(MakeSensor(kAuxSensorKind, this), "03");
}

// Names cTov directly, so a version in cBusTov2 would be passed over.
void cSorvTov::Virtualize() { cTov::Virtualize(); }

// The family's own entries go in ahead of those that the base class adds.
void cSorvTov::BuildSettingsList() {
  for (const char* name : kStatusVariables) AddStatusVariable(name, false);
  for (int n = 1; n <= 8; ++n) AddStatusVariable(wxString::Format("CTRL%d", n), false);
  for (const cTovVariableRow& row : kAlgaeVariables) AddVariable(MakeDefinition(row));
  cBusTov2::BuildSettingsList();
}

std::vector<int> cSorvTov::GetValueIds() const {
  std::vector<int> ids = cBusTov2::GetValueIds();
  ids.insert(ids.end(), std::begin(kOnlineIds), std::end(kOnlineIds));
  return ids;
}

cPilvoTov::cPilvoTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                     int spare, bool cwOmitted)
    : cSorvTov(kPilvoModel, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted, true) {
  // A virtual call made during construction does not reach a further derived class, so an override
  // there would not take part in this list.
  if (isVirtual)
    pollCountdown = 0;
  else
    BuildSettingsList();
}

cOmbrelTov::cOmbrelTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                       int spare, bool cwOmitted)
    : cSorvTov(kOmbrelModel, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted, false) {
  // Adds the auxiliary value behind the three shared ones, again with id and value in step.
  extraSatIds.push_back(vt_Aux);
  extraSatValues.push_back(0);
  extraOnlineIds.push_back(vt_cAux);
  AddValueType(vt_cAux);
  AddValueType(vt_Aux);
  if (isVirtual)
    pollCountdown = 0;
  else
    BuildSettingsList();
  // Goes with the false passed for subscribe above: this model names its own channels, after its
  // values and any settings list are in place.
  Subscribe({ch_OtherVars, ch_DevSetting, ch_Status, ch_Devices, ch_MemDev, ch_SettingsAdmin, ch_CCRequest,
             ch_CCFinish, ch_Setting, ch_Progress},
            cc_None, true);
}

std::vector<int> cOmbrelTov::GetValueIds() const {
  std::vector<int> ids = cSorvTov::GetValueIds();
  ids.push_back(vt_cAux);
  return ids;
}

namespace {

// Works for both models because their constructors take the same seven arguments in the same
// order; the model number is supplied by each class. The object comes from new, so ownership
// passes to the caller.
template <class Model>
cDevice* MakeAlgae(const cModelArguments& a) {
  return new Model(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}

}  // namespace

// Has to run before the factory is asked for model 3 or 4.
void RegisterAlgaeModels() {
  RegisterModelMaker(kPilvoModel, &MakeAlgae<cPilvoTov>);
  RegisterModelMaker(kOmbrelModel, &MakeAlgae<cOmbrelTov>);
}
