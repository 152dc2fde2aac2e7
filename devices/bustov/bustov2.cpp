// The second bus generation: always far-red capable and without the gain setting "G"; it reports "GA" in
// its settings reply and "LG" and "TG" as words.
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"

namespace {

constexpr int kGaPosition = 21;  // in the whole answer

}  // namespace

cBusTov2::cBusTov2(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                   const wxString& comment, int spare, bool subscribe, bool cwOmitted)
    : cBusTov(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, subscribe, false,
              cwOmitted, true) {}

void cBusTov2::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                           std::int64_t answerTime, int portIndex) {
  if (BusReplyCode(answer) == "S")
    SetVariable("GA", HexByteValue(BusReplyData(answer).Mid(kGaPosition), hexPlain, 1), true, false);
  cBusTov::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
}

void cBusTov2::BuildSettingsList() {
  AddVariable(MakeDefinition(*FindTovVariableRow("GA")));
  cBusTov::BuildSettingsList();
}

void cBusTov2::AddModelCurveVariables() {
  AddVariable(MakeDefinition(kCurveVariables[2]));
  AddVariable(MakeDefinition(kCurveVariables[3]));
}

int cBusTov2::ReadLgSetting(const wxString& item) const { return HexWordValue(item.Mid(92), hexPlain, 1); }
int cBusTov2::ReadTgSetting(const wxString& item) const { return HexWordValue(item.Mid(96), hexPlain, 1); }
