#include "engine/run/outsidelines.h"

#include "core/channels.h"
#include "core/commands.h"
#include "engine/run/batchengine.h"

namespace {

// What one outside run said: the program's first error and the first warning posted meanwhile.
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
    if (command->category == "AddWarning" && refusal.empty()) refusal = command->text;
  }
  wxString error;
  wxString refusal;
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
  return {};
}

cEngineLineRunner& EngineLineRunner() {
  static cEngineLineRunner runner;
  return runner;
}
