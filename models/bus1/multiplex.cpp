// The multichannel fluorometer's head switch: "CHANNEL" goes out as "C72" with the head number, "YS" reads
// the selected head's gains and offsets back, and the settings reply "S" carries the selected head.
#include "comm/busjobs.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "devices/replyfields.h"
#include "models/bus1/bus1tov.h"

namespace {

struct cHeadField {
  const char* name;
  size_t position;
  bool word;    // else a byte
  bool doubled; // the byte counts in steps of 2
};

// clang-format off
const cHeadField kHeadFields[] = {
  {"LG",  4,  false, true },
  {"LO",  6,  true,  false},
  {"TG",  10, false, true },
  {"TO",  12, true,  false},
  {"FZ",  16, true,  false},
  {"TRM", 20, false, false},
  {"TRA", 22, false, false},
};
// clang-format on

constexpr size_t kSelectedHead = 73;

}  // namespace

void cMultiplexTov::BuildSettingsList() {
  cBusTov::BuildSettingsList();
  cVariableDefinition channel;
  channel.name = "CHANNEL";
  channel.value = 0;
  channel.min = 0;
  channel.max = 3;
  AddVariable(channel);
}

void cMultiplexTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  if (name != "CHANNEL") {
    cBusTov::SetNumericSetting(name, value);
    return;
  }
  if (value == NO_VALUE) return;
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, "C72" + ByteToHexRaw(value), "C72",
                                                        std::string(), false, busIdEchoed));
  QueuePoll("YS", "YS", busIdDecoded);
}

void cMultiplexTov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                                std::int64_t answerTime, int portIndex) {
  if (status == comStatusAccepted && !isVirtual && requestId == busIdDecoded) {
    wxString code = BusReplyCode(answer);
    if (code == "YS") {
      DecodeHeadSettings(BusReplyData(answer));
      return;
    }
    if (code == "S") DecodeSelectedHead(BusReplyData(answer));
  }
  cBusTov::OnComAnswer(status, requestId, command, answer, answerTime, portIndex);
}

void cMultiplexTov::DecodeHeadSettings(const wxString& answer) {
  for (const cHeadField& field : kHeadFields) {
    int value = field.word ? HexWordValue(answer.Mid(field.position), hexPlain, 1)
                           : HexByteValue(answer.Mid(field.position), field.doubled ? hexMultiply : hexPlain, 2);
    SetVariable(field.name, value, true, false);
  }
}

// A reply cut short leaves the head as it was: reading the digits that came would move it to head 0.
void cMultiplexTov::DecodeSelectedHead(const wxString& answer) {
  if (answer.length() < kSelectedHead + 2) {
    WriteTraceLine("Multiplexer settings reply too short for the selected head");
    return;
  }
  SetVariable("CHANNEL", ParseHexUnsigned(answer.Mid(kSelectedHead, 2)), true, false);
}
