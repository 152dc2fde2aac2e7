// What the channel configuration dialog decides apart from its widgets: the rows it shows with their
// preselected choice and proposed id, the check of the user's choices and their write-back into the search's
// records.
#pragma once
#include <wx/string.h>

#include <vector>

#include "comm/founddevice.h"

enum class cChannelChoice { keep, ignore, change };

struct cChannelRow {
  std::size_t entry = 0;   // index in the found-device list
  bool canChange = false;  // the type can be re-addressed: the row has "Change to #" and an id field
  cChannelChoice preselect = cChannelChoice::keep;
  int proposedId = 0;  // shown in the id field when preselect is change
};

struct cChannelLayout {
  std::vector<cChannelRow> conflictRows;  // empty: no conflict section
  std::vector<cChannelRow> otherRows;     // the devices whose id no other device has
};

// The lowest and highest id a device can be moved to.
inline constexpr int kFirstChannelId = 1;
inline constexpr int kLastChannelId = 31;

cChannelLayout LayOutChannelRows(const std::vector<cFoundDevice>& devices);

// What the user has chosen in one row: the choice and the id field's text.
struct cRowChoice {
  cChannelChoice choice = cChannelChoice::keep;
  wxString idText;
};

struct cChoiceVerdict {
  enum Kind { ok, invalidId, conflict };
  Kind kind = ok;
  int id = 0;  // conflict: the first id that two rows would end at
};

// rows and choices are parallel, in row order.
cChoiceVerdict CheckChannelChoices(const std::vector<cFoundDevice>& devices, const std::vector<cChannelRow>& rows,
                                   const std::vector<cRowChoice>& choices);
// Ignore sets the ignore flag, Change the change flag and the new id; Keep leaves the entry. Only after a check
// that gave ok.
void ApplyChannelChoices(std::vector<cFoundDevice>& devices, const std::vector<cChannelRow>& rows,
                         const std::vector<cRowChoice>& choices);
