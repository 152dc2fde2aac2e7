// A client of the local IPC service for the service's tests: it reads one order a line from its standard
// input and answers each with one line, so that a test can hold the server's side in between.
//   connect TOPIC          -> "connected" or "refused"
//   request ITEM           -> the answer's size and its bytes in hex, "5 332e343000"; "failed"
//   poke ITEM HEX          -> the data bytes given in hex (none for an empty poke); "ok" or "failed"
//   exec HEX               -> executes the bytes as narrow text; "ok" or "failed"
//   start ITEM, stop ITEM  -> starts or stops an advise loop; "ok" or "failed"
//   advise                 -> waits for the next advise: "ITEM HEX", or "none" after five seconds
//   quit
// Started as "--serve PATH" it is instead a server of any topic at PATH, another instance as the service sees
// it: it says "serving" and serves until its standard input ends.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/sckipc.h>
#include <wx/stopwatch.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string Hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(static_cast<const char*>(data)[i]);
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

std::string Bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::deque<std::string> advises;

class cClientConnection : public wxTCPConnection {
 public:
  bool OnAdvise(const wxString&, const wxString& item, const void* data, size_t size, wxIPCFormat) override {
    advises.push_back(item.utf8_string() + " " + Hex(data, size));
    return true;
  }
  bool OnDisconnect() override { return true; }
};

class cClient : public wxTCPClient {
 public:
  wxConnectionBase* OnMakeConnection() override { return new cClientConnection; }
};

class cAnyTopicServer : public wxTCPServer {
 public:
  wxConnectionBase* OnAcceptConnection(const wxString&) override { return new wxTCPConnection; }
};

int Serve(wxAppConsole& app, const wxString& path) {
  std::unique_ptr<wxEventLoopBase> loop(app.GetTraits()->CreateEventLoop());
  wxEventLoopActivator active(loop.get());
  cAnyTopicServer server;
  if (!server.Create(path)) return 1;
  std::cout << "serving" << std::endl;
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

class cClientApp : public wxAppConsole {
 public:
  // The socket path is the one argument: the library's own option parsing would refuse it.
  bool OnInit() override { return true; }
  int OnRun() override {
    if (argc < 2) return 2;
    if (argc == 3 && argv[1] == "--serve") return Serve(*this, argv[2]);
    const wxString path = argv[1];
    cClient client;
    std::unique_ptr<wxConnectionBase> connection;
    std::unique_ptr<wxEventLoopBase> loop(GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string order, item, hex;
      words >> order >> item >> hex;
      std::string answer = "failed";
      if (order == "quit") break;
      if (order == "connect") {
        connection.reset(client.MakeConnection("localhost", path, wxString::FromUTF8(item)));
        answer = connection ? "connected" : "refused";
      } else if (order == "advise") {
        wxStopWatch watch;
        while (advises.empty() && watch.Time() < 5000) {
          loop->DispatchTimeout(50);
          ProcessPendingEvents();
        }
        answer = "none";
        if (!advises.empty()) {
          answer = advises.front();
          advises.pop_front();
        }
      } else if (connection && order == "request") {
        size_t size = 0;
        const void* data = connection->Request(wxString::FromUTF8(item), &size, wxIPC_TEXT);
        if (data) answer = std::to_string(size) + " " + Hex(data, size);
      } else if (connection && order == "poke") {
        const std::string bytes = Bytes(hex);
        if (connection->Poke(wxString::FromUTF8(item), bytes.data(), bytes.size(), wxIPC_TEXT)) answer = "ok";
      } else if (connection && order == "exec") {
        const std::string bytes = Bytes(item);
        if (connection->Execute(bytes.data(), bytes.size(), wxIPC_TEXT)) answer = "ok";
      } else if (connection && order == "start") {
        if (connection->StartAdvise(wxString::FromUTF8(item))) answer = "ok";
      } else if (connection && order == "stop") {
        if (connection->StopAdvise(wxString::FromUTF8(item))) answer = "ok";
      }
      std::cout << answer << std::endl;
    }
    if (connection) connection->Disconnect();
    return 0;
  }
};

}  // namespace

wxIMPLEMENT_APP_CONSOLE(cClientApp);
