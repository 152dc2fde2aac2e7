// The channel configuration's decisions without widgets: which rows it shows, preselected how and with which
// proposed id, and which choices pass its check and how they are written back.
#include "app/channelconfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/devicetypes.h"

namespace channelconfig_test {

// Runs the configuration's logic on plain lists of found devices. LayOutChannelRows turns a list
// into conflict rows and other rows, CheckChannelChoices judges one choice per row, and
// ApplyChannelChoices writes accepted choices into the devices. A row refers to its device by
// index, so all three steps need the list in the same order, and the check comes before the
// writing. The tables give the input and the expected result case by case.
constexpr int kMovable = 13;  // a type that can be re-addressed
constexpr int kFixed = 5;     // one that cannot

cFoundDevice Found(int type, int address) {
  cFoundDevice d;
  d.id.Set(type, address, 0);
  return d;
}

using K = cChannelChoice;

// A row as the test writes it: entry index, choice, proposed id.
struct Row {
  // Index into the device list handed to LayOutChannelRows, not the row's position: with a movable
  // device listed before a fixed one on the same id, the first row has entry 1.
  std::size_t entry;
  K preselect;
  // Stays 0 where no id is proposed, so the keep rows of the tables can leave it out.
  int proposed = 0;
  // Lets EXPECT_EQ compare whole vectors, so a wrong order of rows fails just as a wrong row does.
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const std::vector<cChannelRow>& rows) {
  std::vector<Row> out;
  for (const auto& r : rows) out.push_back({r.entry, r.preselect, r.proposedId});
  return out;
}

// Both ends are included: Many(kFixed, 1, 31) gives 31 devices, the one with id n at index n - 1.
std::vector<cFoundDevice> Many(int type, int from, int to) {
  std::vector<cFoundDevice> all;
  for (int id = from; id <= to; ++id) all.push_back(Found(type, id));
  return all;
}

TEST(ChannelLayout, RowsAndProposals) {
  // The expected choices rest on these two facts; if a type changed sides, the whole table would
  // fail with misleading messages, so the test stops here first.
  ASSERT_FALSE(CanChangeBusAddress(kFixed));
  ASSERT_TRUE(CanChangeBusAddress(kMovable));
  struct Case {
    const char* name;
    std::vector<cFoundDevice> devices;
    std::vector<Row> conflicts;
    std::vector<Row> others;
  };
  // Entries 0-30 hold the ids 1-31, and entry 31 clashes with entry 6 on id 7. No id from 1 to 31
  // is left for it, so it can only be ignored.
  std::vector<cFoundDevice> taken = Many(kFixed, 1, 31);
  taken.push_back(Found(kMovable, 7));
  // Only id 31 is free here for two movable devices on id 7: entry 30 gets it and entry 31 goes
  // without.
  std::vector<cFoundDevice> almost = Many(kFixed, 1, 30);
  almost.push_back(Found(kMovable, 7));
  almost.push_back(Found(kMovable, 7));
  // The fixed devices at 1-n other than 7, each alone on its id, in id order.
  auto alone = [](int n) {
    std::vector<Row> rows;
    for (int id = 1; id <= n; ++id) {
      // Id 7 is in conflict in both lists, so its devices are expected among the conflict rows
      // instead.
      if (id != 7) rows.push_back({std::size_t(id - 1), K::keep});
    }
    return rows;
  };
  const Case cases[] = {
      {"fixed first, movable second gets the lowest free id",
       {Found(kFixed, 1), Found(kMovable, 1)},
       {{0, K::keep}, {1, K::change, 2}},
       {}},
      {"the movable one listed first still comes after the fixed one",
       {Found(kMovable, 1), Found(kFixed, 1)},
       {{1, K::keep}, {0, K::change, 2}},
       {}},
      {"three fixed with one id",
       {Found(kFixed, 5), Found(kFixed, 5), Found(kFixed, 5)},
       {{0, K::keep}, {1, K::ignore}, {2, K::ignore}},
       {}},
      {"two movable: the first keeps, proposals are not given twice",
       {Found(kMovable, 2), Found(kMovable, 2), Found(kMovable, 2), Found(kFixed, 1)},
       {{0, K::keep}, {1, K::change, 3}, {2, K::change, 4}},
       {{3, K::keep}}},
      {"no conflict: every row keeps, in id order",
       {Found(kMovable, 9), Found(kFixed, 3)},
       {},
       {{1, K::keep}, {0, K::keep}}},
      {"id 0 gets no row and no conflict", {Found(kFixed, 0), Found(kFixed, 0), Found(kFixed, 4)}, {}, {{2, K::keep}}},
      {"ids outside 0-255 get no row", {Found(kFixed, 300), Found(kFixed, 300), Found(kFixed, -1)}, {}, {}},
      {"1-31 taken: the clash is ignored with no proposal", taken, {{6, K::keep}, {31, K::ignore, 0}}, alone(31)},
      {"the last free id goes once", almost, {{6, K::keep}, {30, K::change, 31}, {31, K::ignore, 0}}, alone(30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cChannelLayout layout = LayOutChannelRows(c.devices);
    EXPECT_EQ(Rows(layout.conflictRows), c.conflicts);
    EXPECT_EQ(Rows(layout.otherRows), c.others);
  }
}

std::vector<cChannelRow> AllRows(const cChannelLayout& layout) {
  // Conflict rows come first, then the others; the choices in the tables follow this order, not
  // that of the devices.
  std::vector<cChannelRow> rows = layout.conflictRows;
  rows.insert(rows.end(), layout.otherRows.begin(), layout.otherRows.end());
  return rows;
}

TEST(ChannelChoices, CheckAndWriteBack) {
  struct Case {
    const char* name;
    std::vector<cFoundDevice> devices;
    std::vector<cRowChoice> choices;  // in row order
    cChoiceVerdict::Kind kind;
    int id = 0;
  };
  const std::vector<cFoundDevice> pair = {Found(kFixed, 1), Found(kMovable, 1)};
  const Case cases[] = {
      {"the proposal as shown", pair, {{K::keep, ""}, {K::change, "2"}}, cChoiceVerdict::ok},
      {"keeping both", pair, {{K::keep, ""}, {K::keep, "2"}}, cChoiceVerdict::conflict, 1},
      {"ignored rows take no part", pair, {{K::ignore, ""}, {K::keep, ""}}, cChoiceVerdict::ok},
      {"moving onto a kept id",
       {Found(kFixed, 1), Found(kMovable, 1), Found(kFixed, 4)},
       {{K::keep, ""}, {K::change, "4"}, {K::keep, ""}},
       cChoiceVerdict::conflict,
       4},
      {"32 is out of range", pair, {{K::keep, ""}, {K::change, "32"}}, cChoiceVerdict::invalidId},
      {"0 is out of range", pair, {{K::keep, ""}, {K::change, "0"}}, cChoiceVerdict::invalidId},
      {"31 is accepted", pair, {{K::keep, ""}, {K::change, "31"}}, cChoiceVerdict::ok},
      {"empty field", pair, {{K::keep, ""}, {K::change, ""}}, cChoiceVerdict::invalidId},
      {"not a number", pair, {{K::keep, ""}, {K::change, "x"}}, cChoiceVerdict::invalidId},
      {"an invalid field wins over an earlier clash",
       {Found(kFixed, 1), Found(kFixed, 1), Found(kMovable, 1)},
       {{K::keep, ""}, {K::keep, ""}, {K::change, "40"}},
       cChoiceVerdict::invalidId},
      {"three fixed, OK at once",
       {Found(kFixed, 5), Found(kFixed, 5), Found(kFixed, 5)},
       {{K::keep, ""}, {K::ignore, ""}, {K::ignore, ""}},
       cChoiceVerdict::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Applying writes into the list, while the case's own list must stay as it was for the address
    // comparison below.
    std::vector<cFoundDevice> devices = c.devices;
    const std::vector<cChannelRow> rows = AllRows(LayOutChannelRows(devices));
    // Choices are matched to rows by position, so with too few of them the loop below would read
    // past the end.
    ASSERT_EQ(rows.size(), c.choices.size());
    const cChoiceVerdict verdict = CheckChannelChoices(devices, rows, c.choices);
    EXPECT_EQ(verdict.kind, c.kind);
    if (c.kind == cChoiceVerdict::conflict) {
      EXPECT_EQ(verdict.id, c.id);
    }
    // Refused choices are not applied. This also keeps std::stoi below from texts such as "x", on
    // which it throws.
    if (verdict.kind != cChoiceVerdict::ok) continue;
    ApplyChannelChoices(devices, rows, c.choices);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const cFoundDevice& d = devices[rows[r].entry];
      EXPECT_EQ(d.ignore, c.choices[r].choice == K::ignore);
      EXPECT_EQ(d.changeAddress, c.choices[r].choice == K::change);
      if (d.changeAddress) {
        EXPECT_EQ(d.newAddress, std::stoi(c.choices[r].idText.utf8_string()));
      }
      // The new address is only noted in newAddress; id.address still holds the one the device was
      // found at.
      EXPECT_EQ(d.id.address, c.devices[rows[r].entry].id.address);
    }
  }
}

TEST(ChannelChoices, ConfigModeWithoutConflictsKeepsTheList) {
  std::vector<cFoundDevice> devices = {Found(kMovable, 3), Found(kFixed, 8)};
  const std::vector<cChannelRow> rows = AllRows(LayOutChannelRows(devices));
  // Choices left at their defaults must pass the check and leave both marks off, as keeping every
  // device does.
  const std::vector<cRowChoice> choices(rows.size());
  ASSERT_EQ(CheckChannelChoices(devices, rows, choices).kind, cChoiceVerdict::ok);
  ApplyChannelChoices(devices, rows, choices);
  for (const auto& d : devices) {
    EXPECT_FALSE(d.ignore);
    EXPECT_FALSE(d.changeAddress);
  }
}

}  // namespace channelconfig_test
