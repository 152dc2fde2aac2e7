/*
 * Splits the batch programs' raw bus requests into address, id and command, and wraps the replies.
 * ParsePassThrough cuts off each part it has matched and gives up at the first mismatch; it does
 * not look at the sender, which PassThroughSourceAllowed judges separately.
 */
#include "devices/passthrough.h"

#include "core/tools/codepage.h"

namespace {

constexpr int kHighestBusAddress = 255;

// A non-empty run of decimal digits that fits an int.
std::optional<int> DecimalNumber(const wxString& text) {
  // Nine digits at most keep the value at 999999999 or below, so the sum cannot overflow; leading
  // zeros count towards the nine.
  if (text.empty() || text.length() > 9) return std::nullopt;
  int value = 0;
  for (wxUniChar c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + int(c.GetValue() - '0');
  }
  return value;
}

}  // namespace

bool PassThroughSourceAllowed(const cCommand& command) {
  auto* sourced = dynamic_cast<const cSourcedCommand*>(&command);
  return sourced && (sourced->source == eCommandLineSource::User || sourced->source == eCommandLineSource::Batch);
}

std::optional<cPassThroughRequest> ParsePassThrough(const wxString& text, int deviceNumber) {
  wxString number = wxString::Format("%d", deviceNumber);
  // The closing bracket belongs to the match, so device 1 does not take a text for device 12.
  wxString own = "BatchSendBusComJob(#" + number + ")";
  wxString secondary = "BatchSendSecondaryBusComJob(#" + number + ")";
  cPassThroughRequest request{deviceNumber, 0, TextToBytes(text.AfterFirst('='))};
  wxString rest;
  if (text.StartsWith(own, &rest)) {
    if (!rest.StartsWith("(")) return std::nullopt;
    rest = rest.Mid(1);
  } else if (text.StartsWith(secondary, &rest)) {
    if (!rest.StartsWith("(#")) return std::nullopt;
    rest = rest.Mid(2);
    std::optional<int> address = DecimalNumber(rest.BeforeFirst(')'));
    if (!address || *address > kHighestBusAddress) return std::nullopt;
    request.address = *address;
    rest = rest.AfterFirst(')');
    if (!rest.StartsWith("(")) return std::nullopt;
    rest = rest.Mid(1);
  } else {
    return std::nullopt;
  }
  std::optional<int> id = DecimalNumber(rest.BeforeFirst(')'));
  if (!id) return std::nullopt;
  request.requestId = *id;
  return request;
}

wxString PassThroughAnswerText(int requestId, const wxString& answer) {
  // "02KC1" plus two check digits and CR has 8 characters, so 3 remain from the third on: "KC1".
  // An answer under 5 characters gives an empty body.
  const wxString body = answer.length() >= 5 ? answer.Mid(2, answer.length() - 5) : wxString();
  return wxString::Format("ReceivedBatchBusComJobResponse(%d)=", requestId) + body;
}
