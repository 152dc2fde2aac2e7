// The family's models as rows, construction, the answers in their order, and the factory's makers.
#include "models/ringtov/ringtov.h"

#include "core/commands.h"
#include "core/varcommand.h"
#include "devices/devicemodels.h"
#include "devices/replyfields.h"

namespace {

constexpr int kFullRing = 16384;
// The helper splits each "MR" reply by this count and the model's record length: four records of
// 26 characters make 104.
constexpr int kRecordsPerReply = 4;

// A limit of 0 means that every firmware has the full ring. With a limit of 65, firmware 64 gets
// 4096 records and firmware 65 gets 16384.
int RingSizeFor(const cRingModel& model, int firmwareVersion) {
  return model.ringSizeFromFirmware > 0 && firmwareVersion < model.ringSizeFromFirmware ? kFullRing / 4 : kFullRing;
}

struct cRingMaker {
  int type;
  cModelMaker maker;
};

// clang-format off
const cRingMaker kRingMakers[] = {
  {5,  &MakeWoldeTov},
  {6,  &MakeNembTov},
  {7,  &MakeNembTovBlue},
  {8,  &MakeNembTovRed},
  {18, &MakeOldTarvikTov},
};
// clang-format on

}  // namespace

// clang-format off
//                                     name             record  complete 0  G      full ring
const cRingModel kWoldeTovModel     = {"WOLDE-TOV",     26,     true,       true,  0 };
const cRingModel kOldTarvikTovModel = {"TARVIK-TOV",    54,     false,      true,  0 };
// The three rows of cNembTov differ only in their name.
const cRingModel kNembTovModel      = {"Fenro-TOV",     34,     false,      false, 65};
const cRingModel kNembTovRedModel   = {"Glenmoor-Red",  34,     false,      false, 65};
const cRingModel kNembTovBlueModel  = {"Glenmoor-Blue", 34,     false,      false, 65};
// clang-format on

cRingTov::cRingTov(const cRingModel& model, int modelNumber, int firmwareVersion, bool isVirtual, int portIndex,
                   int deviceNumber, const wxString& comment, int spare, bool cwOmitted)
    : cBusTov(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, false, model.gCapable,
              cwOmitted, true),
      cMemoryDeviceHelper(kRecordsPerReply, RingSizeFor(model, firmwareVersion), model.recordChars),
      model(model) {
  // Announced once at construction; GetStateCommands repeats it in the list of state commands.
  PostMemoryVariable("RingBufferSize", RingSize());
}

// Has to be the last step of the most derived constructor. Called from cRingTov's own constructor,
// BuildSettingsList would not reach the derived class's version, and the extra value lists would
// still be empty.
void cRingTov::Complete(bool pollLimitsAgain) {
  if (isVirtual) {
    pollCountdown = 0;
  } else {
    BuildSettingsList();
    // BuildSettingsList has already queued one "ML", so this is a second one. cNembTov asks for
    // it.
    if (pollLimitsAgain) QueuePoll("ML", "", ringIdMemory);
  }
  // Subscribing comes last, so that no command arrives at a half-built device. ch_Progress brings
  // the abort from the progress window.
  Subscribe({ch_OtherVars, ch_DevSetting, ch_Status, ch_Devices, ch_MemDev, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish,
             ch_Setting, ch_Progress},
            cc_None, true);
}

void cRingTov::BuildSettingsList() {
  cBusTov::BuildSettingsList();
  QueuePoll("ML", "", ringIdMemory);
}

void cRingTov::Virtualize() {
  cBusTov::Virtualize();
  // The cached records came from the instrument that is no longer connected.
  ClearMemoryCache();
}

cCommandList cRingTov::GetStateCommands() {
  cCommandList list = cBusTov::GetStateCommands();
  list.push_back(std::make_unique<cVarCommand>(ch_MemDev, "RingBufferSize", RingSize(), deviceNumber));
  return list;
}

void cRingTov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                           std::int64_t answerTime, int portIndex) {
  // Batch replies go to cBusTov before the status is checked, so their failures are handled there
  // as well.
  if (requestId == busIdBatch) {
    cBusTov::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
    return;
  }
  // A failed reply cancels the jobs of its port. The device does not turn virtual inside this call
  // but posts a command that asks for it.
  if (status != comStatusAccepted) {
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return;
  }
  if (isVirtual) return;
  // Every field is read from the reply's data, never from the check digits of a shorter reply.
  const wxString data = BusReplyData(answer);
  // Two address digits come first, then the code. In "05ML0063" the code is "ML" and the first
  // field starts at position 4.
  const wxString code = data.Mid(2, 2);
  // The counter stands at -1 while the poll is out, and OnSlowTick does not advance it then. Both
  // branches set it to 0, without which no further clock poll would be sent.
  if (requestId == ringIdClock) {
    // Another reply in its place leaves the clock unanswered: it is asked at its usual time again.
    if (code == "AR")
      DecodeClock(data);
    else
      clockPollCounter = 0;
    return;
  }
  // True means that the model has used the reply and the codes below are skipped. cOldTarvikTov
  // returns false even after reading its calibrations. cBusTov gets the reply in either case.
  if (!DecodeModelReply(code, data)) {
    if (code.StartsWith("R")) {
      // A new pulse result may have moved the ring's limits, so they are read again.
      QueuePoll("ML", "", ringIdMemory);
      TakeResultFields(data);
    } else if (code == "ML") {
      DecodeMemoryLimits(data);
    } else if (code == "MR") {
      DecodeMemoryData(data);
    }
  }
  // Passes on the original answer, not the shortened data. The extra result values are already
  // stored by then.
  cBusTov::OnComAnswer(comStatusAccepted, requestId, command, answer, answerTime, portIndex);
}

cWoldeTov::cWoldeTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                     int spare, bool cwOmitted)
    : cRingTov(kWoldeTovModel, 5, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  Complete();
}

cDevice* MakeWoldeTov(const cModelArguments& a) {
  return new cWoldeTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}
// Without a model row the constructor's default applies. The blue and red makers name theirs, yet
// all three devices carry model number 6.
cDevice* MakeNembTov(const cModelArguments& a) {
  return new cNembTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}
cDevice* MakeNembTovBlue(const cModelArguments& a) {
  return new cNembTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted,
                      kNembTovBlueModel);
}
cDevice* MakeNembTovRed(const cModelArguments& a) {
  return new cNembTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted,
                      kNembTovRedModel);
}
// The only maker that hands on the model number from the arguments.
cDevice* MakeOldTarvikTov(const cModelArguments& a) {
  return new cOldTarvikTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment,
                           a.spare, a.cwOmitted);
}

// Has to run before a device of these types is requested. The order of the rows does not matter.
void RegisterRingModels() {
  for (const cRingMaker& row : kRingMakers) RegisterModelMaker(row.type, row.maker);
}
