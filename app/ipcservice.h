// The local IPC service: other programs of the same user run batch text (execute), set variables and send
// command lines (poke), read the version, the mode and global variables (request) and follow global
// variables (advise). It speaks the window library's IPC protocol over a Unix-domain socket that only the user
// may reach (IpcSocketPath), never over TCP, so its lines pass the command-line check as IPC lines.
#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/commandprocessor.h"
#include "core/tools/privateipcserver.h"

class cIpcConnection;

// The batch engine as an execute needs it: one program, stepped once, then destroyed.
class cOneShotBatch {
 public:
  virtual ~cOneShotBatch() = default;
  virtual void SetSourceLines(const wxArrayString& lines) = 0;
  // Compiles the program and runs it until it ends or reaches the first statement that waits. False, with the
  // error in failure, when it did not compile or run, or a command it ran said that it failed.
  virtual bool Step(wxString& failure) = 0;
};

struct cIpcServiceHooks {
  // A one-shot engine per execute; empty: executes do nothing.
  std::function<std::unique_ptr<cOneShotBatch>()> makeBatch;
  // The device collection works offline (its mode 1).
  std::function<bool()> offline;
};

class cIpcServer : public cPrivateIpcServer {
 public:
  explicit cIpcServer(cIpcServiceHooks hooks);
  // Disconnects every connection, the last first; the socket file goes with the server.
  ~cIpcServer() override;

  const cIpcServiceHooks& Hooks() const { return hooks; }
  size_t ConnectionCount() const { return ConversationCount(); }

 protected:
  // Every topic but "STDIO" gets a connection of its own.
  cIpcConversation* OnAcceptConnection(const wxString& topic) override;

 private:
  cIpcServiceHooks hooks;
};

class cIpcConnection : public cIpcConversation, public cCommandProcessor {
 public:
  explicit cIpcConnection(cIpcServer& owner);
  ~cIpcConnection() override;

  bool OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format) override;
  // False when the text failed as far as the step went, and the trace says why. The window library's protocol
  // carries no answer to an execute (its client's call returns once the bytes are sent), so the client is
  // not told: a message it did not ask for would be read as the answer to its next request.
  bool OnExec(const wxString& topic, const wxString& text);
  const void* OnRequest(const wxString& topic, const wxString& item, size_t* size, wxIPCFormat format) override;
  bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
              wxIPCFormat format) override;
  bool OnStartAdvise(const wxString& topic, const wxString& item) override;
  bool OnStopAdvise(const wxString& topic, const wxString& item) override;

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "IpcConnection"; }

 private:
  cIpcServer& owner;
  std::set<wxString> advised;
  char requestBuffer[100] = {};
};

// The service at socketPath, or none: without a path, when another instance answers there (said on the
// standard output), when something other than a stale socket occupies the path, or when it cannot listen
// there privately (cPrivateIpcServer::Listen).
std::unique_ptr<cIpcServer> StartIpcService(const wxString& socketPath, cIpcServiceHooks hooks);
