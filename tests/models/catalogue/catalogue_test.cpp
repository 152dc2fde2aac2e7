// The fluorometer model catalogue on the real classes: for every class of the factory's table the types that
// select it, the number it stores, its model name and every fixed answer that switches its family's
// behaviour, against a fixture of expected rows; a class whose types answer differently fails by name.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/bustov/bustov.h"
#include "models/algae/algaetov.h"
#include "models/bus2/vell2tov.h"
#include "models/download/downloadtov.h"
#include "tests/core/tablefixture.h"
#include "tests/devices/support/testdevices.h"
#include "tests/models/catalogue/catalogueclasses.h"

namespace qvtest {
namespace catalogue_test {

// Turns each class into a row of text and compares the rows with an expected table. A maker
// function hides how a device comes about: through the factory for a type, or by direct
// construction for a family base. The answers are gathered from new devices, and every type of a
// class must give the same ones as its first type. Their order is tied to the column titles at the
// end, so a new answer needs its place in both and in the fixture.
const char* const kPseudoNames[] = {"Pseudo_Autogain", "Pseudo_Wifi", "Pseudo_AW_Plain", "Pseudo_LightListEdit"};

wxString YesNo(bool b) { return b ? "yes" : "no"; }

// Joins the numbers with commas, so 28 and 36 become "28,36"; an empty list becomes "-" and leaves
// no blank cell.
wxString Numbers(const std::vector<int>& numbers) {
  wxString text;
  for (int n : numbers) text += (text.empty() ? "" : ",") + wxString::Format("%d", n);
  return text.empty() ? wxString("-") : text;
}

// The reduced value list as it differs from the full one.
wxString ReducedIds(cDevice& device) {
  const std::vector<int> all = device.GetValueIds();
  auto* vell2 = dynamic_cast<cBasicVell2Tov*>(&device);
  // A device of another family has no reduced list to ask for, so the full one stands in and the
  // result is "all".
  const std::vector<int> reduced = vell2 ? vell2->GetValueIdsReduced() : all;
  if (reduced == all) return "all";
  std::vector<int> left;
  for (int id : all)
    if (std::find(reduced.begin(), reduced.end(), id) == reduced.end()) left.push_back(id);
  // The sizes add up when the reduced list is the full one with some ids dropped: 13 ids against
  // 10 leave 3, and only those are named. If the reduced list has ids of its own, as with 4 full
  // and 8 reduced ids, 0 + 8 is not 4 and it is written out whole.
  if (left.size() + reduced.size() == all.size()) return "without " + Numbers(left);
  return Numbers(reduced);
}

using Maker = std::function<std::unique_ptr<cDevice>(int firmware)>;

// The answers of one class; the firmware-gated ones at both sides of their gate.
std::vector<wxString> Answers(const Maker& make) {
  std::unique_ptr<cDevice> device = make(0x90);
  auto* bus = dynamic_cast<cBusTov*>(device.get());
  // Later steps call members of the bus class, so another kind of device gives a row with this
  // single answer.
  if (!bus) return {"no bus class"};
  wxString pseudo;
  for (const char* name : kPseudoNames)
    if (device->HasDeviceVariable(name)) pseudo += (pseudo.empty() ? "" : ",") + wxString(name);
  // These two calls change the device and must come before the answers are read: the countdown is
  // read after a comment was scheduled, and the SW step needs the variable to have been added.
  bus->ScheduleCommentUpload();
  bus->AddSwVariable();
  const int sw = bus->Definitions().IndexOf("SW");
  auto* vell2 = dynamic_cast<cBasicVell2Tov*>(device.get());
  // Firmware is fixed when a device is made, so each side of a gate needs a device of its own. The
  // result reads below/above, such as "no/yes" for a gate that opens at the upper number. The
  // casts rely on the bus check above, which the same maker has passed.
  auto gated = [&](int below, int above, bool (cBusTov::*answer)() const) {
    std::unique_ptr<cDevice> low = make(below), high = make(above);
    return YesNo((static_cast<cBusTov&>(*low).*answer)()) + "/" + YesNo((static_cast<cBusTov&>(*high).*answer)());
  };
  return {device->ModelName(),
          wxString::Format("%d", device->DeviceCategory()),
          YesNo(device->CanDriveClock()),
          YesNo(device->HasMemory()),
          wxString::Format("%d", device->MemoryKind()),
          pseudo.empty() ? wxString("-") : pseudo,
          YesNo(device->ClockUsesLocalTime()),
          YesNo(device->HasAlgaeSettings()),
          YesNo(device->RecordsRecoveryStart()),
          ReducedIds(*device),
          wxString::Format("%d", bus->CommentWriteCountdown()),
          YesNo(bus->AllowsLongCw()),
          sw < 0 ? wxString("-") : wxString::Format("%d", bus->Definitions()[sw].step),
          wxString::Format("%d", bus->ReadSwSetting("0a")),
          gated(99, 100, &cBusTov::SuppressesSettingsPoll),
          gated(168, 169, &cBusTov::SupportsCIEightAndNine),
          YesNo(bus->ReportsMeasureNumber()),
          YesNo(bus->ReportsSIIntPar()),
          YesNo(vell2 && vell2->HasMlcolSettings())};
}

class Catalogue : public DeviceFixture {
 protected:
  Catalogue() { RegisterEveryModel(); }
};

TEST_F(Catalogue, EveryClassWithItsTypesNameAndFixedAnswers) {
  TableRows dump;
  for (const CatalogueClass& c : FluorometerClasses()) {
    SCOPED_TRACE(c.name);
    // The inner function copies the type, because it is used after the outer call has returned.
    auto ofType = [](int type) { return [type](int firmware) { return MakeOfType(type, firmware); }; };
    const std::vector<wxString> answers = Answers(ofType(c.types.front()));
    // The first type is made and asked again too, so answers that vary from one device to the next
    // would also show up here.
    for (int type : c.types) EXPECT_EQ(Answers(ofType(type)), answers) << "type " << type << " answers as its class";
    std::vector<wxString> row{wxString(c.name), Numbers(c.types)};
    row.insert(row.end(), answers.begin(), answers.end());
    dump.push_back(row);
  }
  // The family bases, which no type selects.
  const std::pair<const char*, Maker> bases[] = {
      {"cSorvTov", [](int fw) { return std::make_unique<cSorvTov>(3, fw, true, -1, 20, "", 0, false, false); }},
      {"cBasicVell2Tov",
       [](int fw) { return std::make_unique<cBasicVell2Tov>(26, fw, true, -1, 20, "", 0, false, false); }},
      {"cDownloadVell2Tov",
       [](int fw) { return std::make_unique<cDownloadVell2Tov>(26, fw, true, -1, 20, "", 0, false); }},
      {"cBusTov",
       [](int fw) { return std::make_unique<cBusTov>(3, fw, true, -1, 20, "", 0, false, false, false, false); }},
      {"cBusTov2", [](int fw) { return std::make_unique<cBusTov2>(26, fw, true, -1, 20, "", 0, false, false); }},
  };
  // The bases follow the factory's classes in the table and carry "-" for their types.
  for (const auto& [name, make] : bases) {
    std::vector<wxString> row{name, "-"};
    const std::vector<wxString> answers = Answers(make);
    row.insert(row.end(), answers.begin(), answers.end());
    dump.push_back(row);
  }
  // The titles cover the class, its types and the 19 answers, 21 columns in the order the rows
  // were built.
  ExpectSameRows(dump, ReadFixture("catalogue_expected.tsv"),
                 {"class", "types", "model name", "category", "own clock (HasOwnClock)", "memory",
                  "memory kind", "pseudo names (HasPseudoSetting)", "local clock (not IsUtcClock)",
                  "optional panels (HasOptionalPanels)", "recovery start", "reduced ids (GetReducedValueIds)",
                  "comment ticks (OnCommentChanged)", "long clock range (HasLongClockRange)", "SW step",
                  "SW of 0a (DecodeSaturationWidth)", "S poll skipped at 99/100 (SkipsSatStatusPoll)",
                  "CI 8,9 at 168/169 (HasExtendedClockItems)", "measure number", "internal par (ReportsInternalPar)",
                  "colour settings (HasColourSettings)"});
}

}  // namespace catalogue_test
}  // namespace qvtest
