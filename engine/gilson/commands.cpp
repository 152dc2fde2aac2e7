/*
 * Three commands that talk to the handler without blocking: Start writes a byte or sets a delay,
 * and each Poll makes one step and returns Busy until the exchange ends in Done or Failed. Time is
 * counted in polls, so the limits depend on the caller polling once per tick. Silence is allowed
 * for a set number of polls and fails the step on the next one.
 */
#include "engine/gilson/gilson.h"

#include "core/tools/codepage.h"
#include "core/tools/traceline.h"

namespace {

constexpr int kTicksBeforeConnect = 4;
constexpr int kTicksForConnectEcho = 4;
constexpr int kSilentTicksPerEcho = 3;
constexpr int kTicksBeforeQuery = 20;
constexpr int kSilentTicksPerAnswer = 4;
// The handler's answers are a few characters; what goes past this is no answer of a handler.
constexpr std::size_t kMaxAnswerLength = 256;

// The command between LF and CR, for messages.
std::string Inner(const std::string& text) {
  const std::size_t begin = !text.empty() && text.front() == gsioc::kFirst ? 1 : 0;
  std::size_t end = text.size();
  if (end > begin && text[end - 1] == gsioc::kLast) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void cGilsonInitCommand::Start() {
  WriteTraceLine("Start Gilson Init Command");
  port->Write(std::string(1, gsioc::kReset));
  ticks = 0;
  phase = 0;
}

// Phase 0 only counts and reads nothing; the fourth poll sends the connect byte. Phase 1 then
// wants exactly that one byte back: four empty polls are allowed, the fifth fails.
cGilsonCommand::eStatus cGilsonInitCommand::Poll() {
  if (phase == 0) {
    if (++ticks == kTicksBeforeConnect) {
      WriteTraceLine("Gilson Init send address");
      phase = 1;
      ticks = 0;
      port->Write(std::string(1, gsioc::kConnect));
    }
    return Busy;
  }
  ++ticks;
  const std::string got = port->Read();
  if (got.size() == 1 && got[0] == gsioc::kConnect) {
    WriteTraceLine("Gilson successfully replied");
    return Done;
  }
  if (got.empty()) {
    if (ticks <= kTicksForConnectEcho) return Busy;
    WriteTraceLine("Gilson: Error timeout");
    return Failed;
  }
  WriteTraceLine("Gilson: Error");
  WriteTraceLine("Size of return: " + std::to_string(got.size()));
  for (std::size_t i = 0; i < got.size(); ++i)
    WriteTraceLine("Return " + std::to_string(i) + ": " + std::to_string(static_cast<signed char>(got[i])));
  return Failed;
}

wxString cGilsonInitCommand::Step() const { return "connecting the liquid handler"; }

void cGilsonBufferedCommand::Start() {
  if (!text.empty()) port->Write(text.substr(0, 1));
}

cGilsonCommand::eStatus cGilsonBufferedCommand::Poll() {
  const std::string got = port->Read();
  if (got.empty()) return ++emptyPolls <= kSilentTicksPerEcho ? Busy : Failed;
  // Only one byte is outstanding at a time, so a longer or different answer means the exchange is
  // out of step. For LF, "SP", CR the index runs from 0 to 3; the echo of CR makes it 4 and ends
  // the command.
  if (got.size() > 1 || index >= text.size() || got[0] != text[index]) return Failed;
  if (++index == text.size()) return Done;
  port->Write(text.substr(index, 1));
  emptyPolls = 0;
  return Busy;
}

wxString cGilsonBufferedCommand::Step() const { return "sending \"" + BytesToText(Inner(text)) + "\""; }

void cGilsonCompletionCommand::Start() { delay = kTicksBeforeQuery; }

void cGilsonCompletionCommand::Ask() {
  port->Write(query);
  emptyPolls = 0;
  reply.clear();
}

cGilsonCommand::eStatus cGilsonCompletionCommand::Poll() {
  if (delay > 0) {
    if (--delay == 0) Ask();
    return Busy;
  }
  const std::string got = port->Read();
  if (got.empty()) {
    if (++emptyPolls <= kSilentTicksPerAnswer) return Busy;
    WriteTraceLine("Gildon error");
    return Failed;
  }
  const unsigned char first = static_cast<unsigned char>(got[0]);
  if ((first & gsioc::kLastCharacter) == 0) {
    WriteTraceLine("Received positive char:" + std::to_string(first));
    // Each character restarts the silence count, so this length limit is what ends an answer that
    // never stops.
    if (reply.size() + got.size() > kMaxAnswerLength) {
      WriteTraceLine("Gilson: an answer longer than " + std::to_string(kMaxAnswerLength) + " characters");
      return Failed;
    }
    reply += got;
    port->Write(std::string(1, gsioc::kAck));
    emptyPolls = 0;
    return Busy;
  }
  WriteTraceLine("Received negative char");
  // The last character arrives with its top bit set: 0xD2 less 0x80 is 0x52, an "R". A reply of
  // just that letter asks again at once, with the reply cleared; any other ends the wait as Done.
  reply.push_back(static_cast<char>(first - gsioc::kLastCharacter));
  if (reply == "R") {
    Ask();
    return Busy;
  }
  WriteTraceLine("Gilson success");
  return Done;
}

wxString cGilsonCompletionCommand::Step() const { return "waiting for the answer to \"" + BytesToText(query) + "\""; }
