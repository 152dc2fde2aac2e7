// What the update engine's tests share: a recording observer, the test image set, short waits, and the
// simulator serving named ptys that become the process's serial ports.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "comm/ports/serialnodes.h"
#include "core/tools/hexformat.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "updater/engine/devicelist.h"
#include "updater/engine/firmwareimages.h"
#include "updater/engine/portmanager.h"
#include "updater/engine/waits.h"

namespace fwtestbed {

// Every notification as one line: "M text", "W text", "E text", "S text", "P value text", "new i", "start",
// "range n", "end", "address old->new".
struct Recorder : fwupdate::cProgressObserver {
  std::vector<std::string> lines;
  void OnNewDevice(int index) override { lines.push_back("new " + std::to_string(index)); }
  void OnAddressChanged(int oldAddress, fwupdate::cDevice& device) override {
    lines.push_back("address " + std::to_string(oldAddress) + "->" + std::to_string(device.Address()));
  }
  void OnMessage(const wxString& text) override { lines.push_back("M " + text.ToStdString()); }
  void OnWarning(const wxString& text) override { lines.push_back("W " + text.ToStdString()); }
  void OnError(const wxString& text) override { lines.push_back("E " + text.ToStdString()); }
  void OnStatus(const wxString& text) override {
    if (!text.empty()) lines.push_back("S " + text.ToStdString());
  }
  void OnStart() override { lines.push_back("start"); }
  void OnRange(int maximum) override { lines.push_back("range " + std::to_string(maximum)); }
  void OnProgress(int value, const wxString& text) override {
    lines.push_back("P " + std::to_string(value) + " " + text.ToStdString());
  }
  void OnEnd() override { lines.push_back("end"); }
  // The lines that begin with one of the prefixes, in order.
  std::vector<std::string> Only(const std::string& prefixes) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (prefixes.find(line.substr(0, 1)) != std::string::npos && line.size() > 1 && line[1] == ' ')
        out.push_back(line);
    return out;
  }
  bool Has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  int CountOf(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }
};

// The folder of the test images, written once per test process into a folder of its own: ctest runs the tests
// of this program as processes side by side, and one writing the images while another reads them would hand
// the simulator a file cut short. Removed when the process ends.
inline std::string ImageDir() {
  struct cOwnFolder {
    std::string path;
    cOwnFolder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "qv-fwimages-XXXXXX").string();
      if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
      qvtest::RunPython("tests/updater/engine/make_images.py", {path});
    }
    ~cOwnFolder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const cOwnFolder folder;
  return folder.path;
}

inline std::string ImagePath(const std::string& name) { return ImageDir() + "/" + name + ".bin"; }

inline const std::vector<std::uint8_t>& ImageBytes(const std::string& name) {
  static std::map<std::string, std::vector<std::uint8_t>> loaded;
  auto& bytes = loaded[name];
  if (bytes.empty()) {
    std::ifstream in(ImagePath(name), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  return bytes;
}

inline fwupdate::cImage ImageOf(const std::string& name) {
  const auto& bytes = ImageBytes(name);
  return {bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

// The full set; overrides give a type another image ("short_1_3") or none ("").
inline void InstallImages(const std::map<int, std::string>& overrides = {}) {
  // clang-format off
  std::map<int, std::string> names{{2, "type02"},  {3, "type03"},  {4, "type04"},  {5, "type05"},
                                   {9, "type09"},  {13, "type13"}, {14, "type14"}, {15, "type15"},
                                   {16, "type16"}, {17, "type17"}, {18, "type18"}, {19, "type19"},
                                   // clang-format on
                                   {20, "type20"},
                                   {fwupdate::porometerImageKey, "porometer"}};
  for (const auto& [type, name] : overrides) names[type] = name;
  std::vector<fwupdate::cImageEntry> set;
  for (const auto& [type, name] : names)
    if (!name.empty()) set.push_back({type, ImageOf(name)});
  fwupdate::InstallImages(set);
}

// Waits shortened: a poll keeps a few milliseconds so that the simulator can answer on a busy machine (an
// answer that comes ends the wait at once, and so does the bench once it knows none is coming); the long waits of the
// bootloader switch become 1 ms. Each long wait asked for is counted by its length.
struct ShortWaits {
  static constexpr std::chrono::microseconds poll{12000};
  std::map<int, int> asked;
  ShortWaits() {
    fwupdate::SetPollLength(poll);
    fwupdate::SetSleeper([this](int ms) {
      ++asked[ms];
      ::usleep(1000);
    });
  }
  ~ShortWaits() {
    fwupdate::SetSleeper({});
    fwupdate::SetPollLength({});
  }
};

// One device of a page format with its image: the rows of the write tests.
struct Format {
  const char* name;
  int type;
  const char* code;
  int address;
  int mcu;
  const char* image;
  int pages;
};

// A bus instrument of the firmware model, as one JSON row.
inline std::string Device(const std::string& name, int address, const std::string& code, int firmware, int mcu,
                          const std::string& image, const std::string& extra = "") {
  std::ostringstream row;
  row << R"({"name": ")" << name << R"(", "model": "firmware_device", "address": )" << address << R"(, "code": ")"
      << code << R"(", "firmware": )" << firmware << R"(, "mcu": )" << mcu << R"(, "image": ")"
      << (image.empty() ? "" : ImagePath(image)) << R"(", "porometer_image": ")" << ImagePath("porometer") << "\""
      << (extra.empty() ? "" : ", " + extra) << "}";
  return row.str();
}

// Four 20-byte fields as hex, after a head of the given length.
inline std::string DetailAnswer(const std::string& head, const std::vector<std::string>& fields, std::size_t length) {
  std::string text = head;
  for (const auto& field : fields) {
    std::string raw = field;
    raw.resize(20, '\0');
    text += BytesToHexRaw(raw);
  }
  text.resize(length - 2, '0');  // the address digits come in front
  return text;
}

// A bus instrument with scripted answers and faults.
inline std::string Scripted(int address, const std::string& answers, const std::string& faults = "") {
  return R"({"name": "s", "kind": "bus", "address": )" + std::to_string(address) + R"(, "answers": {)" + answers +
         R"(}, "faults": [)" + faults + "]}";
}

// One simulator serving named ptys, each with its instruments; the ptys become serial ports 0, 1, ... in
// the order given, and the port manager and the device list start afresh. Quiet leaves the RX and TX lines
// out of the simulator's log.
// The simulator reports after each read what it has taken and written ("SYNC <line> <requests> <bytes>"):
// once it has taken every frame the program wrote to a line and written nothing since the frame before, no
// answer is coming, and the bench ends the program's wait for it at once. A reply that the simulator sends
// later (a delayed or split reply, a dropped line, bytes while idle) turns that off for the rest of the bench;
// a line that the simulator dropped answers nothing any more.
class Bench : public fwupdate::cFarEndWatch {
 public:
  // Without the watch the waits run as the program has them, and the simulator reports nothing per read (its
  // log is not read while the program waits).
  // lineOptions: JSON members given to every line, such as its noise.
  explicit Bench(const std::vector<std::pair<std::string, std::vector<std::string>>>& lines,
                 const std::string& file = "fwlines", bool quiet = true, bool watchFarEnd = true,
                 const std::string& lineOptions = "") {
    std::string json = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      json += (i ? ", " : "") + std::string(R"({"name": ")") + lines[i].first + R"(", "kind": "pty", )" +
              (lineOptions.empty() ? "" : lineOptions + ", ") + R"("instruments": [)";
      for (std::size_t j = 0; j < lines[i].second.size(); ++j) json += (j ? ", " : "") + lines[i].second[j];
      json += "]}";
    }
    json += "]";
    const std::string path = qvtest::TestHome() + "/" + file + ".json";
    std::ofstream(path) << json;
    std::vector<std::string> args{"--lines", path};
    if (watchFarEnd) args.insert(args.begin(), "--sync");
    if (quiet) args.insert(args.begin(), "--quiet");
    sim = std::make_unique<qvtest::SimProcess>(args);
    std::vector<std::string> nodes;
    for (const auto& line : sim->Banner()) {
      std::istringstream words(line);
      std::string word, name, kind, where;
      if (words >> word >> name >> kind >> where && word == "LINE") paths[name] = where;
    }
    for (const auto& [name, instruments] : lines) nodes.push_back(paths[name]);
    SetSerialDeviceNodes(nodes);
    fwupdate::GetPortManager().Rescan();
    fwupdate::GetDevices().Reset();
    fwupdate::GetDevices().AddProgressObserver(recorder);
    for (const auto& [name, where] : paths) lineAt[where] = name;
    if (watchFarEnd) fwupdate::SetFarEndWatch(this);
  }
  ~Bench() override {
    fwupdate::SetFarEndWatch(nullptr);
    fwupdate::GetDevices().Reset();
    SetSerialDeviceNodes({});
    fwupdate::GetPortManager().CloseAll();
  }
  bool Ready() const { return sim && sim->Ready(); }
  const std::string& Path(const std::string& name) { return paths[name]; }
  // The simulator's log lines so far that begin with the prefix.
  std::vector<std::string> Log(const std::string& prefix, int waitMs = 200) {
    std::string line;
    while (sim->ReadLogLine(line, waitMs)) all.push_back(line);
    std::vector<std::string> out;
    for (const auto& l : all)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  void FrameWritten(cComPort& com) override { ++written[com.Location()]; }

  bool WillNotAnswer(cComPort& com) override {
    std::string line;
    while (sim->ReadLogLine(line, 0)) all.push_back(line);
    for (; parsed < all.size(); ++parsed) {
      const std::string& l = all[parsed];
      for (const char* late : {"FAULT delay", "FAULT split", "FAULT drop", "FAULT idle_bytes"})
        if (l.rfind(late, 0) == 0) lateReplies = true;
      if (l.rfind("FAULT drop", 0) == 0) dropped = true;
      if (dropped && l == "DISCONNECTED") lineDead = true;
      std::istringstream words(l);
      std::string word, name;
      long requests = 0, bytes = 0;
      if (words >> word >> name >> requests >> bytes && word == "SYNC") syncs[name].emplace_back(requests, bytes);
    }
    const auto at = lineAt.find(com.Location());
    if (at == lineAt.end()) return false;
    // The simulator's line dropped as a cut cable: nothing answers on it again (told apart only on a bench of
    // one line).
    if (lineDead && lineAt.size() == 1) return true;
    if (lateReplies) return false;
    const long sent = written[com.Location()];
    long before = 0, after = -1;
    for (const auto& [requests, bytes] : syncs[at->second]) {
      if (requests < sent) before = bytes;
      if (requests >= sent && after < 0) after = bytes;
    }
    return after >= 0 && after == before;
  }

  Recorder recorder;

 private:
  std::map<std::string, std::string> lineAt;  // line name by device node
  std::map<std::string, long> written;        // frames written by device node
  std::map<std::string, std::vector<std::pair<long, long>>> syncs;
  std::size_t parsed = 0;
  bool lateReplies = false;
  bool dropped = false, lineDead = false;
  std::unique_ptr<qvtest::SimProcess> sim;
  std::map<std::string, std::string> paths;
  std::vector<std::string> all;
};

}  // namespace fwtestbed
