#include "updater/engine/addressreading.h"

#include "updater/engine/portmanager.h"

namespace fwupdate {
namespace {

// The version question of leaving the bootloader.
constexpr int answerPolls = 5;
constexpr int readTries = 3;
// A version answer holds the address digits and at least five characters of version text.
constexpr std::size_t shortestVersion = 7;

}  // namespace

cReading ReadAddress(int port, int address, cSilence silence) {
  PortManager& ports = GetPortManager();
  cReading reading;
  int silentTries = 0;
  for (int attempt = 0; attempt < readTries; ++attempt) {
    if (reading.heard == cHeard::kNothing && silentTries >= silence.tries) break;
    const std::size_t mark = ports.BytesHeard();
    std::string answer;
    int result = ports.SendCommand(port, address, "V", answer, answerPolls, silence.polls);
    if (result == kNotOpen) break;
    const PortManager::cLateAnswer& late = ports.LateAnswer();
    if (late.from >= 0 && late.answer.size() >= shortestVersion) {
      reading.lateFrom = late.from;
      reading.lateAnswer = late.answer;
    }
    // The address's own answer to the try before, come after its wait.
    if (result != kOk && reading.lateFrom == address) {
      result = kOk;
      answer = reading.lateAnswer;
      reading.lateFrom = -1;
    }
    if (result == kOk && answer.size() >= shortestVersion) {
      reading.heard = cHeard::kVersion;
      reading.answer = answer;
      return reading;
    }
    if (ports.AnsweredByAnother()) continue;
    if (ports.BytesHeard() != mark)
      reading.heard = cHeard::kUnreadable;
    else
      ++silentTries;
  }
  return reading;
}

}  // namespace fwupdate
