/*
 * Checks how device type numbers, text codes and model names map to one another, and how an id
 * string splits into type, address and firmware. One test flattens the table into text rows for
 * comparison with a fixture file; the others run case lists or loops through the lookups. Reading
 * and writing codes are not inverses, so each direction is tested alone before the round trip.
 */
#include "core/devicetypes.h"

#include <gtest/gtest.h>
#include "core/deviceid.h"
#include "tests/core/tablefixture.h"

namespace devicetypes_test {

// The first cell prints the row's own type field while code and name are looked up by index, so a
// row out of place can show up as a difference.
qvtest::TableRows DumpDeviceTypes() {
  qvtest::TableRows rows;
  const cDeviceTypeRow* table = DeviceTypeRows();
  for (int type = 0; type < kDeviceTypeRowCount; ++type) {
    wxString codesRead;
    for (const char* code : table[type].codesRead) {
      // Null marks an unused slot; a row without codes gives an empty cell.
      if (code == nullptr) continue;
      if (!codesRead.empty()) codesRead += " ";
      codesRead += code;
    }
    rows.push_back({wxString::Format("%d", table[type].type), DeviceTypeCode(type), codesRead, DeviceTypeName(type)});
  }
  return rows;
}

TEST(DeviceTypeTable, MatchesTheExpectedRowsCellByCell) {
  qvtest::ExpectSameRows(DumpDeviceTypes(), qvtest::ReadFixture("devicetypes_expected.tsv"),
                         {"type", "code written", "codes read", "model name"});
}

TEST(DeviceTypeTable, EveryCodeReadGivesItsRowsType) {
  const cDeviceTypeRow* table = DeviceTypeRows();
  for (int type = 0; type < kDeviceTypeCount; ++type) {
    for (const char* code : table[type].codesRead) {
      if (code != nullptr) {
        // A code must lead back to its row's index, so a code listed in two rows would fail for
        // one of them.
        EXPECT_EQ(DeviceTypeFromCode(code), type) << "code " << code;
      }
    }
  }
}

struct CodeCase {
  const char* what;
  wxString code;
  int type;
};

// Matching is exact in case and length: 0B is unknown although 0b is read as 29.
TEST(DeviceTypeTable, ReadsCodes) {
  const CodeCase cases[] = {
      {"0e is read as 29", "0e", 29},
      {"0f is read as 29", "0f", 29},
      {"1b is read as 33", "1b", 33},
      {"classic letter M", "M", 19},
      {"classic letter j", "j", 25},
      {"classic letter G", "G", 35},
      {"unknown code 80", "80", kUnknownDeviceType},
      {"upper-case hex digit", "0B", kUnknownDeviceType},
      {"lower-case m is no classic code", "m", kUnknownDeviceType},
      {"empty text", "", kUnknownDeviceType},
      {"three characters", "0b0", kUnknownDeviceType},
      {"a whole bus id", "0aV0b23", kUnknownDeviceType},
      {"FF is written but never read", "FF", kUnknownDeviceType},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(DeviceTypeFromCode(c.code), c.type) << c.what;
}

struct TypeCase {
  int type;
  const char* code;
  const char* name;
  bool canChangeAddress;
};

TEST(DeviceTypeTable, WritesCodesAndNames) {
  const TypeCase cases[] = {
      {30, "0e", "LUN-TOV", false},    {33, "0b", "LUN-TOV", false},   {10, "FF", "Other", false},
      {15, "FF", "Other", false},      {41, "FF", "Other", false},     {-1, "FF", "Other", false},
      {1000, "FF", "Other", false},    {13, "81", "PEX-500", true},    {18, "51", "Other", true},
      {26, "05", "VELL-TOV-II", true}, {0, "00", "BRAMEL-TOV", false},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(DeviceTypeCode(c.type), c.code) << "type " << c.type;
    EXPECT_EQ(DeviceTypeName(c.type), c.name) << "type " << c.type;
    EXPECT_EQ(CanChangeBusAddress(c.type), c.canChangeAddress) << "type " << c.type;
  }
}

TEST(DeviceTypeTable, WrittenCodesReadBackExceptTheSharedOnes) {
  for (int type = 0; type < kDeviceTypeCount; ++type) {
    const int readBack = DeviceTypeFromCode(DeviceTypeCode(type));
    // Type 30 writes 0e and 33 writes 0b, but both codes are read as 29.
    if (type == 30 || type == 33 || type == 34) {
      EXPECT_EQ(readBack, 29) << "type " << type;
    } else if (type == 10 || type == 15) {
      // These types write FF, which is not accepted when reading.
      EXPECT_EQ(readBack, kUnknownDeviceType) << "type " << type;
    } else {
      EXPECT_EQ(readBack, type) << "type " << type;
    }
  }
}

struct IdCase {
  const char* idText;
  int type;
  int address;
  int firmware;  // -1: of no meaning for this text
};

// In the bus form 0aV0b23, hex 0a is address 10, code 0b is type 29 and hex 23 is firmware 35. The
// classic form M2.05 gives address 1 and firmware 205, the digits without the dot.
TEST(DeviceId, ParsesBusAndClassicIds) {
  const IdCase cases[] = {
      {"0aV0b23", 29, 10, 35},
      {"M2.05", 19, 1, 205},
      {"c1", 21, 1, -1},
      {"G", 35, 1, -1},
      {"ffV81ff", 13, 255, 255},
      {"01V4100", 1, 1, 0},
      {"01V0B23", kUnknownDeviceType, 1, 0x23},
      {"I1.10", 21, 1, 110},
      {"Z9.99", kUnknownDeviceType, 1, 999},
      {"Mx.yz", 19, 1, -1},
      {"", kUnknownDeviceType, 1, -1},
  };
  for (const IdCase& c : cases) {
    cDeviceId id;
    id.Parse(c.idText);
    EXPECT_EQ(id.type, c.type) << c.idText;
    EXPECT_EQ(id.address, c.address) << c.idText;
    if (c.firmware >= 0) {
      EXPECT_EQ(id.firmware, c.firmware) << c.idText;
    }
  }
}

TEST(DeviceId, SetStoresTheFieldsInOrder) {
  cDeviceId id;
  id.Set(23, 5, 412);
  EXPECT_EQ(id.type, 23);
  EXPECT_EQ(id.address, 5);
  EXPECT_EQ(id.firmware, 412);
}

}  // namespace devicetypes_test
