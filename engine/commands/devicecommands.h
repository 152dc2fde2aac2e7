// What the device commands keep in an engine: the liquid-handler driver that the engine waits for, and the
// serial port of the Comm commands.
#pragma once
#include <memory>

#include "comm/ports/comport.h"
#include "engine/gilson/gilson.h"
#include "engine/run/batchengine.h"

// The engine's driver: its failures reach the user as the engine's "AddError".
class cEngineGilson : public cQueuedDriver, public cGilsonErrorSink {
 public:
  cEngineGilson(cBatchEngine& engine, int portIndex);

  bool IsIdle() const override { return gilson.IsIdle(); }
  void Abandon() override { gilson.Abandon(); }
  void GilsonError(const wxString& text) override;
  cGilson& Gilson() { return gilson; }

 private:
  cBatchEngine& engine;
  cGilson gilson;  // after the engine, which its errors reach
};

// Lives as long as the engine: a port stays open between programs until the next Comm.Open replaces it.
class cDevicePorts : public cCommandRunState {
 public:
  ~cDevicePorts() override;
  std::unique_ptr<cComPort> serial;  // null when none is open
};
