// The plain commands only a bus fluorometer carries out: the batch programs' raw bus pass-through, the two
// one-shot measurements, the staggered pulses and the OD test module.
#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "devices/bustov/bustov.h"
#include "devices/passthrough.h"

namespace {

constexpr int kOdSensorKind = 5;

}  // namespace

void cBusTov::OnPlainCommand(cCommand* command) {
  cTov::OnPlainCommand(command);
  const wxString& text = command->text;
  // A virtual device sends nothing, so no answer would ever take the id off the queue.
  if (text.StartsWith("BatchSend") && !isVirtual && PassThroughSourceAllowed(*command)) {
    if (std::optional<cPassThroughRequest> request = ParsePassThrough(text, deviceNumber)) {
      batchRequestIds.push_back(request->requestId);
      SendJob(portIndex, std::make_unique<cBusPollComJob>(request->address, request->command, "", busIdBatch));
    }
  }
  if (text == "AutoGain") QueueEchoed("B60", "");
  if (text == "ReadSpectralFluorescence") QueueEchoed("B61", "");
  if (text == "ActivateSequentialMeasurements") sequentialMeasurement = true;
  if (text == "InternalTestingOnly.AddOD") AddSensor(kOdSensorKind);
}

