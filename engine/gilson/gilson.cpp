#include "engine/gilson/gilson.h"

#include "comm/ports/uartcomport.h"
#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"

namespace {

// Whole numbers as the handler reads them: "- 5" for -5, "-" for the no-value marker.
std::string GilsonNumber(int value) { return FormatFixedPointRaw(value, 0, true); }

std::string Buffered(const std::string& command) { return gsioc::kFirst + command + gsioc::kLast; }

}  // namespace

cGilson::cGilson(int portIndex, cGilsonErrorSink* errors) : errors(errors) {
  auto uart = std::make_unique<cUartComPort>(portIndex);
  if (uart->IsOpen()) {
    // A line that refuses parity is closed by the port; the driver goes on and its steps time out.
    uart->SetEvenParity();
    port = std::move(uart);
  }
  Begin();
}

cGilson::cGilson(std::unique_ptr<cPhysicalComPort> given, cGilsonErrorSink* errors)
    : port(std::move(given)), errors(errors) {
  if (port && !port->IsOpen()) port.reset();
  Begin();
}

cGilson::~cGilson() = default;

void cGilson::Begin() {
  if (!port) {
    WriteTraceLine("Gilson: Can't open com port");
    return;
  }
  Enqueue(std::make_unique<cGilsonInitCommand>(port.get()));
  Enqueue(std::make_unique<cGilsonBufferedCommand>(port.get(), Buffered("SP")));
  Enqueue(std::make_unique<cGilsonCompletionCommand>(port.get(), "X"));
  Enqueue(std::make_unique<cGilsonCompletionCommand>(port.get(), "Z"));
  Start(cGlobalTimerHelper::periodMs);
}

bool cGilson::HasOpenPort() const { return port && port->IsOpen(); }

void cGilson::GoXY(int x, int y) {
  Move("X " + GilsonNumber(x) + "/" + GilsonNumber(y), "X", "Gilson: X/Y", "Gilson: X");
}

void cGilson::GoZ(int z) { Move("Z " + GilsonNumber(z), "Z", "Gilson: Z go", "Gilson: Z wait"); }

void cGilson::Move(const std::string& text, const std::string& query, const char* before, const char* after) {
  WriteTraceLine(before);
  if (failed) {
    const wxString refusal = "Gilson: \"" + BytesToText(text) + "\" refused: an earlier step failed, Gilson.Init first";
    WriteTraceLine(TextToBytes(refusal));
    if (errors) errors->GilsonError(refusal);
    WriteTraceLine(after);
    return;
  }
  Enqueue(std::make_unique<cGilsonBufferedCommand>(port.get(), Buffered(text)));
  WriteTraceLine(after);
  Enqueue(std::make_unique<cGilsonCompletionCommand>(port.get(), query));
}

void cGilson::Abandon() {
  if (queue.empty()) return;
  WriteTraceLine("Gilson: stopped; " + std::to_string(queue.size()) + " queued steps dropped");
  queue.clear();
}

void cGilson::Enqueue(std::unique_ptr<cGilsonCommand> command) {
  if (!port || !command) return;  // a driver without a port never talks
  queue.push_back(std::move(command));
  if (queue.size() == 1) queue.front()->Start();
  cGlobalTimerHelper::Wake();
}

void cGilson::OnFastTick() {
  if (queue.empty()) return;
  port->Flush();
  const cGilsonCommand::eStatus status = queue.front()->Poll();
  if (status == cGilsonCommand::Busy) return;
  if (status == cGilsonCommand::Failed) {
    Fail(*queue.front());
    return;
  }
  queue.pop_front();
  if (!queue.empty()) queue.front()->Start();
}

// A later move must not run as if this step had succeeded: the queue goes, and so does every move until the
// driver is made again.
void cGilson::Fail(const cGilsonCommand& step) {
  const wxString text =
      "Gilson: " + step.Step() + " failed; the queue is dropped and GoXY and GoZ are refused until Gilson.Init";
  WriteTraceLine(TextToBytes(text));
  failed = true;
  queue.clear();
  if (errors) errors->GilsonError(text);
}
