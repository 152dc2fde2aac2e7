/*
 * Decides what becomes of devices that were found with the same id. Counters per id sort the
 * devices into conflict rows and other rows, the user's choices are then counted again by the id
 * each row would end at, and accepted choices are written back as flags. Rows refer to devices by
 * index, so the device list must keep its order from the layout to the write-back.
 */
#include "app/channelconfig.h"

#include "core/devicetypes.h"
#include "core/tools/decimaltext.h"

#include <array>

namespace {

constexpr int kIdCount = 256;
using cIdCounters = std::array<int, kIdCount>;

bool IsCountedId(int id) { return id >= 0 && id < kIdCount; }

// The lowest id a device may be moved to that no device has yet; 0 when all are taken. Marks it taken.
int TakeFreeId(cIdCounters& counts) {
  // Marking the id at once keeps two rows from getting the same proposal. With 1 and 2 in use, the
  // first call gives 3 and the next 4.
  for (int id = kFirstChannelId; id <= kLastChannelId; ++id) {
    if (counts[std::size_t(id)] == 0) {
      counts[std::size_t(id)] = 1;
      return id;
    }
  }
  return 0;
}

}  // namespace

cChannelLayout LayOutChannelRows(const std::vector<cFoundDevice>& devices) {
  cIdCounters counts{};
  for (const cFoundDevice& d : devices) {
    if (IsCountedId(d.id.address)) ++counts[std::size_t(d.id.address)];
  }
  // The sections go by the ids as found, while proposals are marked in counts alone.
  const cIdCounters found = counts;
  cChannelLayout layout;
  for (int id = 1; id < kIdCount; ++id) {
    if (found[std::size_t(id)] < 2) continue;
    bool shown = false;
    // Devices that cannot be re-addressed come first, so that one of them keeps the id and the
    // changeable ones move away. A second fixed device on the id can only be ignored.
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].id.address != id || CanChangeBusAddress(devices[i].id.type)) continue;
      layout.conflictRows.push_back({i, false, shown ? cChannelChoice::ignore : cChannelChoice::keep, 0});
      shown = true;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].id.address != id || !CanChangeBusAddress(devices[i].id.type)) continue;
      cChannelRow row{i, true, cChannelChoice::keep, 0};
      // Two changeable devices at 5 with id 1 free: the first keeps 5, the second is proposed 1.
      // With no free id left it is preselected as ignored.
      if (shown) {
        row.proposedId = TakeFreeId(counts);
        row.preselect = row.proposedId ? cChannelChoice::change : cChannelChoice::ignore;
      }
      layout.conflictRows.push_back(row);
      shown = true;
    }
  }
  for (int id = 1; id < kIdCount; ++id) {
    if (found[std::size_t(id)] != 1) continue;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].id.address == id)
        layout.otherRows.push_back({i, CanChangeBusAddress(devices[i].id.type), cChannelChoice::keep, 0});
    }
  }
  return layout;
}

cChoiceVerdict CheckChannelChoices(const std::vector<cFoundDevice>& devices, const std::vector<cChannelRow>& rows,
                                   const std::vector<cRowChoice>& choices) {
  cIdCounters counts{};
  int twice = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int id = -1;
    switch (choices[r].choice) {
      case cChannelChoice::keep: id = devices[rows[r].entry].id.address; break;
      case cChannelChoice::change: {
        id = ParseIntOrNone(choices[r].idText, false);
        // The range holds for typed ids only; a kept id outside 1 to 31 passes. A bad id ends the
        // check at once, ahead of a conflict already seen in earlier rows.
        if (id < kFirstChannelId || id > kLastChannelId) return {cChoiceVerdict::invalidId, 0};
        break;
      }
      case cChannelChoice::ignore: break;
    }
    // Ignored rows stay at -1 and are not counted. Keep 5 in one row and change to 5 in another
    // brings the count to 2 and reports 5; later conflicts do not replace it.
    if (IsCountedId(id) && ++counts[std::size_t(id)] == 2 && twice == 0) twice = id;
  }
  if (twice) return {cChoiceVerdict::conflict, twice};
  return {};
}

void ApplyChannelChoices(std::vector<cFoundDevice>& devices, const std::vector<cChannelRow>& rows,
                         const std::vector<cRowChoice>& choices) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    cFoundDevice& d = devices[rows[r].entry];
    if (choices[r].choice == cChannelChoice::ignore) {
      d.ignore = true;
    } else if (choices[r].choice == cChannelChoice::change) {
      d.changeAddress = true;
      d.newAddress = ParseIntOrNone(choices[r].idText, false);
    }
  }
}
