// What the device search reports to the window that started it.
#pragma once
#include "comm/founddevice.h"

#include <wx/string.h>

#include <vector>

class cTovSearchInfoReceiver {
 public:
  virtual ~cTovSearchInfoReceiver() = default;
  // Every status text, then one result word: "COMPLETED", "FAILED" or "FORCEOFFLINE". Only the answer to
  // "FAILED" counts: true searches again.
  virtual bool OnSearchFinished(const wxString& text) = 0;
  // The user reviews the records and may set ignore, or changeAddress with newAddress, in place.
  virtual bool ConfigureFoundDevices(std::vector<cFoundDevice>* devices) = 0;
};
