// A peer program with an IPC service of its own for the DDE tests: "ipcpeer PATH LOG" listens at PATH (a
// 0600 socket), writes "listening" on its standard output, writes one line to LOG for each connection,
// request and execute it serves, and ends when its standard input ends. Items are answered with their bytes
// exactly as given below, terminator or not; any other item fails.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/sckipc.h>

namespace {

const std::map<wxString, std::string> kItems = {
    {"Level", std::string("42.5\0", 5)},
    {"Bare", "7"},
    {"Empty", ""},
    {"Degrees", std::string("-3\xB0\0", 4)},
};

std::ofstream served;

void Log(const std::string& line) { served << line << std::endl; }

class cPeerConnection : public wxTCPConnection {
 public:
  const void* OnRequest(const wxString& topic, const wxString& item, size_t* size, wxIPCFormat) override {
    Log("request " + topic.utf8_string() + " " + item.utf8_string());
    const auto found = kItems.find(item);
    if (found == kItems.end()) return nullptr;
    answer = found->second;
    *size = answer.size();
    return answer.data();
  }
  bool OnExec(const wxString& topic, const wxString& text) override {
    Log("execute " + topic.utf8_string() + " " + text.utf8_string());
    return true;
  }

 private:
  std::string answer;
};

class cPeerServer : public wxTCPServer {
 public:
  wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
    Log("connect " + topic.utf8_string());
    return new cPeerConnection;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  wxInitializer wx;
  if (!wx.IsOk()) return 2;
  served.open(argv[2]);
  wxAppConsole& app = *wxAppConsole::GetInstance();
  std::unique_ptr<wxEventLoopBase> loop(app.GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  cPeerServer server;
  if (!server.Create(wxString::FromUTF8(argv[1])) || chmod(argv[1], 0600) != 0) return 1;
  std::cout << "listening" << std::endl;
  for (;;) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 0) > 0) {
      char byte;
      if (read(0, &byte, 1) <= 0) return 0;
    }
    loop->DispatchTimeout(20);
    app.ProcessPendingEvents();
  }
}
