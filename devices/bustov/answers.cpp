// The checked answers of a bus fluorometer: failures virtualize the device, batch and pulse-trigger answers
// are handed on, and every other answer is taken apart by its reply code and items.
#include <string>

#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

// One text is 20 bytes, sent as 40 hex digits, which is why the start positions below lie 40
// apart, from 3 to 43 and so on. Position 3 skips the two address digits and the reply letter.
constexpr int kIdentityTextBytes = 20;
const int kIdentityPositions[] = {3, 43, 83, 123};  // model number, serial number, description, comment

// One identity text: bytes up to the first 0 or byte of 128 and more; all 0xff is empty.
wxString IdentityText(const wxString& answer, int position) {
  std::string bytes = HexToBytesRaw(TextToBytes(answer.Mid(position, 2 * kIdentityTextBytes)));
  if (bytes.size() == kIdentityTextBytes && bytes.find_first_not_of('\xff') == std::string::npos) return wxString();
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // The cast to unsigned matters: where char is signed, 0xff would compare as -1 and never reach
    // 128. A text padded with 0xff therefore ends at its first padding byte.
    if (byte == 0 || byte >= 128) break;
    text += c;
  }
  wxString result = BytesToText(text);
  result.Trim(true);
  return result;
}

}  // namespace

void cBusTov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                          std::int64_t answerTime, int portIndex) {
  // A pass-through job may fail for an absent address or a command the instrument does not answer.
  if (!TakeAnswerHead(status, requestId, answer, portIndex)) return;
  AskAgainIfAnsweredOtherwise(requestId, command, answer);
  if (requestId == busIdPulse) {
    // A pulse time that is already set is kept; otherwise it becomes half a second from now. The
    // trigger's answer is not decoded.
    if (pulseTime == 0) pulseTime = NowMs() + 500;
    return;
  }
  // Batch jobs and echoed commands also end here: only the two ids of decoded polls reach the
  // dispatch.
  if (requestId != busIdDecoded && requestId != busIdReference) return;
  DispatchAnswer(BusReplyCode(answer), answer, requestId, answerTime);
}

// Positions are counted from three different starts: data begins at the address, body at the reply
// letters, inner behind a two-letter code. The decoders of "L" and "T" take data, so their
// positions include the address.
void cBusTov::DispatchAnswer(const wxString& code, const wxString& answer, int requestId, int64_t answerTime) {
  // Fields are read from the data alone: a shorter reply's check digits are no field.
  const wxString data = BusReplyData(answer);
  wxString body = data.Mid(2);
  wxString inner = data.Mid(4);
  if (code == "O") {
    bool chartCame = false;
    for (const wxString& item : SplitReplyItems(body)) {
      if (item.StartsWith("O")) {
        DecodeStatusItem(item.Mid(1));
      } else if (item.StartsWith("KC")) {
        DecodeChartItem(item.Mid(2), answerTime);
        chartCame = true;
      } else if (item.StartsWith("KO")) {
        DecodeSensorDataItem(item.Mid(2));
      }
    }
    // The chart was expected inside the status reply but did not come. Clearing the flag makes
    // later status polls ask for "KC" on their own, and the poll queued here fetches the chart
    // missed this time.
    if (!chartCame && statusItemChart) {
      statusItemChart = false;
      QueuePoll("KC", "", busIdDecoded);
    }
  } else if (code == "R") {
    bool traceCame = false;
    for (const wxString& item : SplitReplyItems(body)) {
      if (item.StartsWith("R")) {
        ParseSatResult(item.Mid(1), answerTime);
      } else if (item.StartsWith("KR")) {
        DecodeSensorValuesItem(item.Mid(2));
      } else if (item.StartsWith("KP")) {
        OnSatGraph(item.Mid(2));
        traceCame = true;
      }
    }
    // A result that came without its trace asks for it separately; that reply returns through the
    // "KP" branch below.
    if (!traceCame) QueuePoll("KP", "", busIdDecoded);
  } else if (code == "XS") {
    if (auto spectrum = ParseSpectrumRecord(NowMs(), inner))
      PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(spectrum)));
  } else if (code == "G") {
    // Bit 0x40 of the two digits at position 5 selects the setting: "40" gives 2, "3F" gives 1.
    if (!HasFeature(fwGainRegister) && gCapable)
      SetVariable("G", (ParseHexUnsigned(data.Mid(5, 2)) & 0x40) ? 2 : 1, true, false);
  } else if (code == "S") {
    for (const wxString& item : SplitReplyItems(body)) {
      if (item.StartsWith("KS"))
        ParseSensorConfiguration(item.Mid(2));
      else if (item.StartsWith("S"))
        DecodeSettingsItem(item.Mid(1));
    }
  } else if (code == "XC") {
    // The request id alone tells a reference read-back from a measurement, since both arrive as
    // "XC". The reference call stores settings and returns no record, so there is nothing to post.
    if (requestId == busIdReference) {
      AlgaeAnalysisResult(inner, NowMs(), true, nullptr);
      return;
    }
    std::vector<int> list;
    if (auto record = AlgaeAnalysisResult(inner, NowMs(), false, &list)) {
      PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "AlgaeAnalysisResult", list, -1));
      // The measure commands read the record, so they must go out before the next line moves it
      // into the delivery command and leaves the pointer empty.
      SendMeasureCommands(*record, false);
      PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
    }
  } else if (code == "XP") {
    auto record = ParsePorometerMeasure(inner, NowMs());
    SendMeasureCommands(*record, false);
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
  } else if (code == "KP") {
    OnSatGraph(inner);
  } else if (code == "KC") {
    DecodeChartItem(inner, answerTime);
  } else if (code == "L") {
    ParseLightList(data);
  } else if (code == "T") {
    DecodeIdentity(data);
  } else if (data.Mid(2, 2) == "AK") {
    DispatchSensorAnswer(inner);
  }
}

void cBusTov::DecodeIdentity(const wxString& answer) {
  wxString texts[4];
  for (int i = 0; i < 4; ++i) texts[i] = IdentityText(answer, kIdentityPositions[i]);
  // The instrument's order is model number, serial number, description, while SetIdentity is given
  // the description first, hence the indices 2, 0, 1.
  SetIdentity(texts[2], texts[0], texts[1], true);
  comment = texts[3];
  PostForDeviceAndCurrent(
      [&](int device) { PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", comment, device)); });
}
