// The logger's construction and settings list, its start-up reads, and the slow tick: the status poll, the
// file poll at every tenth status poll, the delayed comment write.
#include <memory>

#include "comm/busjobs.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/valuetypeids.h"
#include "devices/tovvariables.h"
#include "sensors/sarnda/sarnda.h"

namespace {

constexpr int kSarnAddress = 0;
constexpr size_t kSarnCommentBytes = 20;

// clang-format off
const cTovVariableRow kSarnVariables[] = {
  // name      min   max    step dec kind time   internal
  {"CW",        60,  14400, 60,  0,  10,  true,  false},
  {"TIMEOFF", -720,  840,   15,  0,  4,   true,  false},
};
// clang-format on

// The start-up reads in their order; only the GPRS password is secret.
struct cSarnStartupRead {
  const char* command;
  const char* tag;
  int requestId;
  bool secret;
};
// clang-format off
const cSarnStartupRead kSarnStartupReads[] = {
  {"X00",  "",  sarnIdPlain,   false},
  {"T",    "T", sarnIdDecoded, false},
  {"SR",   "",  sarnIdDecoded, false},
  {"SY00", "",  sarnIdDecoded, false},
  {"SY01", "",  sarnIdDecoded, true},
  {"SY02", "",  sarnIdDecoded, false},
  {"SY03", "",  sarnIdDecoded, false},
};
// clang-format on

// The replies the logger's reads decode, each one item of a fixed layout. The GPRS texts are as long as they
// were written, so the length a logger repeats is kept for each; the replies of "X00" and "SY03" are not read.
// clang-format off
const cItemRule kSarnReplyRules[] = {
  {"SY00", &itemshapes::Fixed},  // GPRS login
  {"SY01", &itemshapes::Fixed},  // GPRS password
  {"SY02", &itemshapes::Fixed},  // GPRS access point
  {"SR",   &itemshapes::Fixed},  // settings
  {"AR",   &itemshapes::Fixed},  // the memory-card file
  {"O",    &itemshapes::Fixed},  // status
  {"T",    &itemshapes::Fixed},  // identity
};
// clang-format on

}  // namespace

cSarnDA::cSarnDA(int firmwareVersion, bool isVirtual, int portIndex, const wxString& comment, bool cwOmitted)
    : cDevice(kSarnDAModel, firmwareVersion, isVirtual, portIndex, kSarnAddress, comment, 0, cwOmitted),
      replyShapes(std::make_shared<cReplyShapes>(std::vector{std::span<const cItemRule>(kSarnReplyRules)},
                                                 eReplyItems::whole)) {
  // A logger read from a data file keeps its settings but never reaches the bus.
  if (isVirtual)
    DefineVariables();
  else
    BuildSettingsList();
  Subscribe({ch_DevSetting, ch_Status, ch_Devices, ch_CCRequest, ch_CCFinish, ch_Setting, ch_OtherVars}, cc_None, true);
}

cSarnDA::~cSarnDA() { Stop(); }

void cSarnDA::DefineVariables() {
  AddStatusVariable("SCOS", false);
  if (!cwOmitted) AddVariable(MakeDefinition(kSarnVariables[0]));
  AddVariable(MakeDefinition(kSarnVariables[1]));
}

void cSarnDA::BuildSettingsList() {
  cDevice::BuildSettingsList();
  DefineVariables();
  for (const cSarnStartupRead& read : kSarnStartupReads) QueuePoll(read.command, read.tag, read.requestId, read.secret);
  // Also a logger found again after a failed poll: both polls start at the next tick.
  pollCountdown = 1;
  filePollCountdown = 1;
  Start(50);
}

void cSarnDA::Virtualize() {
  AbandonUpload();
  cDevice::Virtualize();
  Stop();
}

std::vector<int> cSarnDA::GetValueIds() const { return {vt_intT, vt_cUbat}; }

void cSarnDA::QueuePoll(const std::string& command, const std::string& tag, int requestId, bool secret) {
  auto job = std::make_unique<cBusPollComJob>(deviceNumber, command, tag, requestId);
  job->SetSecret(secret);
  // A damaged reply is asked again by the job; "X00", which the logger may act on, never is.
  job->SetAnswerCheck(ReplyShapesCheck(replyShapes), requestId == sarnIdDecoded);
  SendJob(portIndex, std::move(job));
}

void cSarnDA::AskAgain(const std::string& command) {
  bool secret = false;
  for (const cSarnStartupRead& read : kSarnStartupReads) secret = secret || (command == read.command && read.secret);
  QueuePoll(command, "", sarnIdDecoded, secret);
}

void cSarnDA::QueueWrite(const std::string& command, const std::string& tag, bool secret) {
  auto job = std::make_unique<cBusEchoedComJob>(deviceNumber, command, tag, "", false, sarnIdPlain);
  job->SetSecret(secret);
  SendJob(portIndex, std::move(job));
}

void cSarnDA::OnSlowTick() {
  if (isVirtual) return;
  if (pollCountdown > 0 && --pollCountdown == 0) {
    QueuePoll("O", "O", sarnIdDecoded);
    if (--filePollCountdown == 0) QueuePoll("AR", "AR", sarnIdDecoded);
  }
  if (commentWriteCountdown > 0 && --commentWriteCountdown == 0) WriteComment();
}

void cSarnDA::WriteComment() {
  // Characters the code page lacks are written as "?" by the conversion; zero bytes fill up to 20.
  QueueWrite("Z" + BytesToHexPadded(TextToBytes(comment.Left(kSarnCommentBytes)), kSarnCommentBytes), "Z");
}

cDevice* MakeSarnDA(const cModelArguments& a) {
  return new cSarnDA(a.firmwareVersion, a.isVirtual, a.portIndex, a.comment, a.cwOmitted);
}
