// What an engine tells the objects that watch it: the event codes of its listener table, and the owners'
// interface through which it asks the user and says that its program has ended.
#pragma once
#include <cstdint>

#include "batch/batchevents.h"

// Event codes that an engine broadcasts besides the program's own (output, comment, log, run error and the
// subroutine events, which it forwards unchanged). Listeners ignore codes they do not know.
struct cEngineEvent {
  static constexpr int32_t stateChanged = 0;
  static constexpr int32_t sourceChanged = 1;
  static constexpr int32_t engineClosing = 2;
  static constexpr int32_t lineMessage = 3;  // belongs to the engine's current line
  static constexpr int32_t output = 4;
  static constexpr int32_t comment = 5;
  static constexpr int32_t logText = 6;
  static constexpr int32_t saved = 7;      // the new file name
  static constexpr int32_t delayText = 8;  // "MM:SS", "H:MM:SS" or empty
  static constexpr int32_t runError = 12;
  static constexpr int32_t loadStarted = 13;  // "0"
  static constexpr int32_t uploadProgress = 14;
  static constexpr int32_t warningsChanged = 16;
};

// The owners of an engine (an editor page, a plug-in). Questions of the program reach them while the engine's
// timer is off; they store the answer in the interaction before returning.
class cBatchEngineEventListener {
 public:
  virtual void OnBatchHalted() {}
  virtual void OnBatchInteraction(cBatchInteraction& interaction) { (void)interaction; }

 protected:
  ~cBatchEngineEventListener() = default;
};
