// Every bus fluorometer class of the device factory's table, made by the maker its family registers at
// start-up, as the program makes them: the catalogue tests read their fixed answers from the real classes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devices/device.h"
#include "devices/devicemodels.h"
#include "models/algae/algaetov.h"
#include "models/bus2/busmodels.h"
#include "models/download/downloadmodels.h"
#include "models/ringtov/ringtov.h"
#include "sensors/sarnda/sarnda.h"

namespace qvtest {

// The families' makers, registered as app/main.cpp registers them; test overrides are cleared first.
inline void RegisterEveryModel() {
  ClearModelMakerOverrides();
  RegisterBusModels();
  RegisterDownloadModels();
  RegisterAlgaeModels();
  RegisterRingModels();
  RegisterModelMaker(kSarnDAModel, &MakeSarnDA);
}

struct CatalogueClass {
  std::string name;
  std::vector<int> types;  // the factory types that select it, ascending
};

// The classes of the table's bus fluorometer rows in the order of their first type (the classic rows and the
// instruments that are no fluorometers left out).
inline std::vector<CatalogueClass> FluorometerClasses() {
  std::vector<CatalogueClass> classes;
  int count = 0;
  const cModelRow* rows = ModelRows(count);
  for (int i = 0; i < count; ++i) {
    const cModelRow& row = rows[i];
    if (row.args == ma_Classic || row.args == ma_Sensor || row.args == ma_Station || row.args == ma_User ||
        row.args == ma_Logger)
      continue;
    bool known = false;
    for (CatalogueClass& c : classes)
      if (c.name == row.className) {
        c.types.push_back(row.type);
        known = true;
      }
    if (!known) classes.push_back({row.className, {row.type}});
  }
  return classes;
}

// A device of that factory type through its registered maker, at number 20 on no port.
inline std::unique_ptr<cDevice> MakeOfType(int type, int firmware, bool isVirtual = true, int number = 20) {
  const cModelRow* row = FindModelRow(type);
  if (!row) return nullptr;
  cModelMaker maker = ModelMaker(*row);
  if (!maker) return nullptr;
  return std::unique_ptr<cDevice>(
      maker({row->modelNumber, firmware, isVirtual, -1, number, wxString(), 0, false}));
}

}  // namespace qvtest
