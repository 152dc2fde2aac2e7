// A logger compiler that holds its compile until the test opens a gate, so that a test decides what happens
// while a logger check runs. It is made on the GUI thread and compiles on the check's thread; each one answers
// an error on one line with a text of its own.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/run/loggercompiler.h"

namespace enginetest {

class cCompileGate {
 public:
  static constexpr std::chrono::seconds kLongest{10};

  cCompileGate() = default;
  // No compile may still wait on a gate that goes.
  ~cCompileGate() {
    Open();
    WaitGone(made);
  }
  cCompileGate(const cCompileGate&) = delete;
  cCompileGate& operator=(const cCompileGate&) = delete;

  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  // False when the gate stayed shut for the whole wait.
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLongest, [this] { return open; });
  }
  // Until count compilers of this gate are gone: the outcome of each is then posted to the GUI thread.
  bool WaitGone(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLongest, [&] { return gone >= count; });
  }
  void NoteGone() {
    std::lock_guard<std::mutex> lock(mutex);
    ++gone;
    changed.notify_all();
  }

  int made = 0;  // on the GUI thread only

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int gone = 0;
};

class cGatedCompiler : public cLoggerCompiler {
 public:
  // The n-th compiler of the gate answers "check n" at line.
  cGatedCompiler(cCompileGate& gate, int line) : gate(gate), line(line), text("check " + std::to_string(++gate.made)) {}
  ~cGatedCompiler() override { gate.NoteGone(); }
  int Compile() override {
    gate.WaitOpen();
    return 0;
  }
  int ErrorLine() const override { return line; }
  wxString ErrorText() const override { return wxString::FromUTF8(text); }
  size_t InstructionCount() const override { return 1; }
  size_t StringCount() const override { return 0; }
  std::vector<cLineWarning> Warnings() const override { return {}; }
  std::vector<wxString> Listing() const override { return {}; }
  std::vector<wxString> UploadCommands() const override { return {}; }

 private:
  cCompileGate& gate;
  const int line;
  const std::string text;
};

}  // namespace enginetest
