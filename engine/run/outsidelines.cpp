#include "engine/run/outsidelines.h"

#include "core/channels.h"
#include "core/commands.h"
#include "engine/run/batchengine.h"

namespace {

// What one outside run said: the first refusal, the program's first error, and the first warning or error
// that the line's commands posted meanwhile (a save into a folder that cannot take the file, say).
class cOutcomeWatch : public cBatchEventListener, public cCommandProcessor {
 public:
  cOutcomeWatch() { Subscribe({}, cc_Warning, false); }
  ~cOutcomeWatch() override { Unsubscribe(); }
  void OnBatchEvent(cBatchEvent& event) override {
    if ((event.code == cEngineEvent::lineMessage || event.code == cEngineEvent::runError) && error.empty())
      error = event.text;
  }
  void OnBatchInteraction(cBatchInteraction&) override {}
  void OnWarningCommand(cWarningCommand* command) override {
    if (command->refusal) {
      if (refusal.empty()) refusal = command->text;
    } else if ((command->category == "AddWarning" || command->category == "AddError") && failure.empty()) {
      failure = command->text;
    }
  }
  wxString error;
  wxString refusal;
  wxString failure;
};

}  // namespace

cLineOutcome cEngineLineRunner::Run(const wxArrayString& lines, eCommandLineSource source) {
  cOutcomeWatch watch;
  {
    cBatchEngine engine(true, source);
    engine.AddEventListener(&watch);
    engine.SetSourceLines(lines);
    for (size_t i = 0; i < lines.size(); ++i) engine.Step();
  }
  if (!watch.refusal.empty()) return {cLineOutcome::eVerdict::Refused, watch.refusal};
  if (!watch.error.empty()) return {cLineOutcome::eVerdict::Failed, watch.error};
  if (!watch.failure.empty()) return {cLineOutcome::eVerdict::Failed, watch.failure};
  return {};
}

cEngineLineRunner& EngineLineRunner() {
  static cEngineLineRunner runner;
  return runner;
}
