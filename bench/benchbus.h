// A bus of a benchmark's own: store, router and name table replace the process's for its lifetime, so that
// what the measured code announces goes nowhere else.
#pragma once
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/variablestore.h"

struct cBenchBus {
  cBenchBus() {
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    SetCommandNameTableOverride(&table);
  }
  ~cBenchBus() {
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }
  cBenchBus(const cBenchBus&) = delete;
  cBenchBus& operator=(const cBenchBus&) = delete;

  cVariableStore store;
  cCommandRouter router;
  cCommandNameTable table;
};
