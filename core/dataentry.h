// The root of every measurement record, as far as the command bus needs it.
#pragma once

// Records travel in cDataDeliveryCommand, which deletes a record nobody took through this destructor.
// The record classes derive from it.
class cDataEntry {
 public:
  cDataEntry() = default;
  cDataEntry(const cDataEntry&) = default;
  cDataEntry& operator=(const cDataEntry&) = default;
  virtual ~cDataEntry() = default;
};
