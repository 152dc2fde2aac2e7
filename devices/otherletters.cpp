#include "devices/otherletters.h"

#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "devices/replyfields.h"

std::string cOtherLettersRetry::Unanswered(const wxString& command, const wxString& answer) {
  // The command is the request's frame: address characters, text, check digits and CR.
  if (command.length() < 5) return std::string();
  const std::string request = TextToBytes(command.Mid(2, command.length() - 5));
  const std::string asked = BusRequestCode(request);
  const wxString code = BusReplyCode(answer);
  if (asked.empty()) return std::string();
  // The device answered, but its job had nothing of this request's to hand on.
  if (answer.empty()) return request;
  // Digits without letters are no acknowledgement (that is empty) but a reply that lost its letters.
  if (code.empty()) return answer.length() > 5 ? request : std::string();
  if (code.StartsWith(BytesToText(asked))) {
    tries.erase(asked);
    return std::string();
  }
  return request;
}

bool cOtherLettersRetry::TakeTry(const std::string& request) {
  int& count = tries[BusRequestCode(request)];
  if (count >= kTries) return false;
  ++count;
  return true;
}

void cOtherLettersRetry::Follow(const wxString& command, const wxString& answer, int& statusCountdown, int statusTicks,
                                const std::function<void(const std::string& request)>& askAgain) {
  const std::string request = Unanswered(command, answer);
  if (request.empty()) return;
  // The status poll keeps its cycle, at its own pace, however often it is answered so.
  if (request == "O")
    statusCountdown = statusTicks;
  else if (TakeTry(request))
    askAgain(request);
}
