// A bus subscriber for device tests: it hears every channel and logs each command it receives, in order,
// with whether it came deferred. Run and Post mark deferral: what a device posts while they run is delivered
// at once, what it posts deferred comes after they end.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/commandprocessor.h"
#include "core/commands.h"
#include "core/varcommand.h"

namespace qvtest {

struct RecordedCommand {
  int channel;
  int kind;
  wxString name;   // plain text, variable name, device action, current-channel "CC" or warning category
  wxString text;   // variable text, warning text, the carried device number of a device command
  int value = 0;   // variable value, carried current-channel number, warning level
  int device = 0;  // variable device id
  bool deferred = false;

  // "11 IT=45 @5", "11 IT=45 @-1 deferred", "1 AddChannel #3", "23 Mode=SingleChannel", "25 CC 3",
  // "24 AddWarning Device lost: #3: X L0".
  std::string Line() const {
    std::string line = std::to_string(channel) + " ";
    switch (kind) {
      case cc_Variable: line += (name + "=" + text).utf8_string() + " @" + std::to_string(device); break;
      case cc_Device: line += (name + " #" + text).utf8_string(); break;
      case cc_CurrentChannel: line += "CC " + std::to_string(value); break;
      case cc_Warning: line += (name + " " + text).utf8_string() + " L" + std::to_string(value); break;
      default: line += name.utf8_string(); break;
    }
    return deferred ? line + " deferred" : line;
  }
};

class BusRecorder : public cCommandProcessor {
 public:
  BusRecorder() {
    std::vector<int> all;
    for (int code = 0; code < kChannelCount; ++code) all.push_back(code);
    Subscribe(static_cast<int>(all.size()), all.data(), cc_None, false);
  }

  // Runs the action inside a dispatch, so that deferred posts wait until it has ended.
  void Run(const std::function<void()>& action) {
    pending = action;
    PostCommand(std::make_unique<cCommand>(ch_Internet, kMarker), false, true);
    pending = nullptr;
    phase = Outside;
  }
  // Posts the command from the recorder (which does not hear it) inside a dispatch. Returns whether it was
  // marked handled by the time it reached the end of its channel (see WatchHandled).
  bool Post(std::unique_ptr<cBaseCommand> command) {
    auto* held = command.release();
    posted = held;
    postedHandled = false;
    Run([this, held] { PostCommand(std::unique_ptr<cBaseCommand>(held)); });
    posted = nullptr;
    return postedHandled;
  }
  // Puts a listener behind every subscriber so far, which notes the handled flag of what Post sends.
  void WatchHandled() { tail = std::make_unique<Tail>(*this); }

  void OnPlainCommand(cCommand* c) override {
    if (c->channel == ch_Internet && c->text == kMarker) {
      phase = Immediate;
      if (pending) pending();
      phase = Deferred;
      return;
    }
    Note(*c, c->text, wxString(), 0, 0);
  }
  void OnVariableCommand(cVarCommand* c) override { Note(*c, c->name, c->text, c->value, c->device); }
  void OnDeviceCommand(cDeviceCommand* c) override {
    Note(*c, c->action, wxString::Format("%d", c->GetDeviceAddress()), 0, 0);
  }
  void OnCurrentChannelCommand(cCurrentChannelCommand* c) override { Note(*c, "CC", wxString(), c->device, 0); }
  void OnWarningCommand(cWarningCommand* c) override { Note(*c, c->category, c->text, c->level, 0); }
  void OnStringCommand(cStringCommand* c) override { Note(*c, c->text, wxString(), 0, 0); }
  wxString GetProcessorName() const override { return "BusRecorder"; }

  // The lines of the commands on the given channels (all channels when empty), in order.
  std::vector<std::string> Lines(std::initializer_list<int> channels = {}) const {
    std::vector<std::string> lines;
    for (const RecordedCommand& c : log) {
      bool wanted = channels.size() == 0;
      for (int channel : channels) wanted = wanted || channel == c.channel;
      if (wanted) lines.push_back(c.Line());
    }
    return lines;
  }
  void Clear() { log.clear(); }

  std::vector<RecordedCommand> log;

 private:
  enum Phase { Outside, Immediate, Deferred };

  class Tail : public cCommandProcessor {
   public:
    explicit Tail(BusRecorder& owner) : owner(owner) {
      std::vector<int> all;
      for (int code = 0; code < kChannelCount; ++code) all.push_back(code);
      Subscribe(static_cast<int>(all.size()), all.data(), cc_None, false);
    }
    void OnPlainCommand(cCommand* c) override { See(c); }
    void OnVariableCommand(cVarCommand* c) override { See(c); }
    void OnDeviceCommand(cDeviceCommand* c) override { See(c); }
    void OnCurrentChannelCommand(cCurrentChannelCommand* c) override { See(c); }
    void OnWarningCommand(cWarningCommand* c) override { See(c); }

   private:
    void See(const cBaseCommand* c) {
      if (c != owner.posted) return;
      owner.postedHandled = c->handled;
      owner.posted = nullptr;  // its address may serve a later command
    }
    BusRecorder& owner;
  };

  static constexpr const char* kMarker = "\x01recorder";

  void Note(const cBaseCommand& c, const wxString& name, const wxString& text, int value, int device) {
    log.push_back({c.channel, c.kind, name, text, value, device, phase == Deferred});
  }

  std::function<void()> pending;
  Phase phase = Outside;
  const cBaseCommand* posted = nullptr;
  bool postedHandled = false;
  std::unique_ptr<Tail> tail;
};

// Every line of a replay list, as the recorder would log it.
inline std::vector<std::string> StateLines(const cCommandList& list) {
  std::vector<std::string> lines;
  for (const auto& command : list) {
    RecordedCommand r{command->channel, command->kind, wxString(), wxString()};
    if (auto* v = dynamic_cast<const cVarCommand*>(command.get())) {
      r.name = v->name;
      r.text = v->text;
      r.value = v->value;
      r.device = v->device;
    } else if (auto* d = dynamic_cast<const cDeviceCommand*>(command.get())) {
      r.name = d->action;
      r.text = wxString::Format("%d", d->GetDeviceAddress());
    } else if (auto* cc = dynamic_cast<const cCurrentChannelCommand*>(command.get())) {
      r.name = "CC";
      r.value = cc->device;
    } else if (auto* p = dynamic_cast<const cCommand*>(command.get())) {
      r.name = p->text;
    }
    lines.push_back(r.Line());
  }
  return lines;
}

}  // namespace qvtest
