// The light list of a bus fluorometer: the intensities of its light-curve steps, read back from the
// instrument and published for the light-curve panel.
#include "core/tools/hexparse.h"
#include "core/varcommand.h"
#include "devices/bustov/bustov.h"

namespace {

constexpr size_t kFirstEntry = 3;  // after the address and "L"
constexpr size_t kEntryDigits = 4;

}  // namespace

void cBusTov::AddLightListVariables() {
  cVariableDefinition lcl;
  lcl.name = "LCL";
  lcl.min = 8;
  lcl.max = 8;
  lcl.internal = true;
  AddVariable(lcl);
  SetVariable("LCL", 8, true, false);
}

// An entry cut short by the end of the reply reads as the digits that came, none as 0.
void cBusTov::ParseLightList(const wxString& answer) {
  for (size_t k = 0; k < lightList.size(); ++k)
    lightList[k] = ParseHexUnsigned(answer.Mid(kFirstEntry + kEntryDigits * k, kEntryDigits));
  if (current) PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightList", lightList, -1));
}
