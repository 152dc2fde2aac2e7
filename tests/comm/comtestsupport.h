// What the scheduler tests share: a receiver that records every outcome, and a reader of the device log.
#pragma once
#include "comm/comeventreceiver.h"
#include "core/tools/codepage.h"
#include "core/tools/devicelog.h"
#include "core/tools/folders.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

struct Outcome {
  int status;
  int requestId;
  std::string command;  // bytes, converted back from text for a text receiver
  std::string answer;
  wxString answerText;  // as OnComAnswer got it; empty for a raw receiver
  std::int64_t sendTime;
  int port;
  int tick;
};

class RecordingReceiver : public cComEventReceiver {
 public:
  explicit RecordingReceiver(bool slowly = false, bool raw = false, const int* tick = nullptr)
      : cComEventReceiver(slowly), raw(raw), tick(tick) {}

  void OnRawComAnswer(int status, int requestId, const std::string& command, const std::string& answer,
                      std::int64_t sendTime, int port) override {
    outcomes.push_back({status, requestId, command, answer, {}, sendTime, port, tick ? *tick : 0});
    if (onAnswer) onAnswer(outcomes.back());
  }
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t sendTime,
                   int port) override {
    outcomes.push_back(
        {status, requestId, TextToBytes(command), TextToBytes(answer), answer, sendTime, port, tick ? *tick : 0});
    if (onAnswer) onAnswer(outcomes.back());
  }
  bool WantsRawAnswer() const override { return raw; }

  std::vector<Outcome> outcomes;
  std::function<void(const Outcome&)> onAnswer;  // runs inside the delivery

 private:
  bool raw;
  const int* tick;
};

// Starts the device log and finds its file by a marker line; Lines gives what followed the marker, each
// without its time stamp and CR LF.
class DeviceLogReader {
 public:
  DeviceLogReader() {
    StartDeviceLog();
    marker = "MARK" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + std::to_string(++serial);
    WriteDeviceLog(marker);
    wxArrayString files;
    wxDir::GetAllFiles(GetDocumentsFolder(), &files, "QuorvantelDeviceLog-*.txt", wxDIR_FILES);
    for (const auto& f : files) {
      if (Contents(f.ToStdString()).find(marker) != std::string::npos) path = f.ToStdString();
    }
  }

  bool Found() const { return !path.empty(); }
  std::string All() const { return Contents(path); }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::string all = All();
    std::size_t at = all.find(marker);
    if (at == std::string::npos) return lines;
    std::istringstream in(all.substr(all.find('\n', at) + 1));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t digits = line.find_first_not_of("0123456789");
      lines.push_back(digits == std::string::npos ? std::string() : line.substr(digits));
    }
    return lines;
  }

  // The lines that begin with the given tag ("CS8", "CR8", "CE8").
  std::vector<std::string> Lines(const std::string& tag) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
      if (l.rfind(tag, 0) == 0) out.push_back(l);
    return out;
  }

 private:
  static std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static inline int serial = 0;
  std::string marker;
  std::string path;
};

}  // namespace qvtest
