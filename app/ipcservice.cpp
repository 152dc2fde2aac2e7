/*
 * Connects client programs on a local socket with the batch engine, the variable store and the
 * command bus. StartIpcService checks the path and makes the server, which makes a connection for
 * each accepted topic. A connection turns client calls into a batch step, a variable read or a
 * command line; in the other direction, OnVariableCommand sends changed variables to a client that
 * asked for them. Connections use the hooks of their server, so they must end before it does.
 */
#include "app/ipcservice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <wx/log.h>

#include "app/searchframe.h"
#include "core/commandnametable.h"
#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "core/variablestore.h"
#include "core/varcommand.h"

namespace {

// Must stay equal to the size of requestBuffer in the class, since OnRequest cuts its answer by
// this number before copying.
constexpr size_t kRequestBufferSize = 100;

// The texts quote socket paths and what a client sent: bounded as every message is.
void TraceIpc(const wxString& text) {
  WriteTraceLine(("IPC: " + BoundOutsideText(text, kShownMessageLimit)).utf8_string());
}

// The executed or poked bytes as text: narrow text is Windows-1252, whatever the locale says. A trailing NUL
// is the sender's terminator, not part of the text.
wxString IpcText(const void* data, size_t size, wxIPCFormat format) {
  const char* bytes = static_cast<const char*>(data);
  if (format == wxIPC_UNICODETEXT) {
    // The division drops an incomplete last character: with a four-byte wchar_t, 10 bytes give two
    // characters.
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes), size / sizeof(wchar_t));
    if (!wide.empty() && wide.back() == L'\0') wide.pop_back();
    return wxString(wide);
  }
  // The size is tested first, so empty data is not read. One NUL at most is taken off.
  if (size > 0 && bytes[size - 1] == '\0') --size;
  std::string narrow(bytes, size);
  if (format == wxIPC_UTF8TEXT) return wxString::FromUTF8(narrow);
  return BytesToText(narrow);
}

wxString RequestText(const wxString& item, const cIpcServiceHooks& hooks) {
  if (item == "AppVersion") return kSoftwareVersion;
  if (item == "Mode") return hooks.offline && hooks.offline() ? "Offline" : "Online";
  // A secret name reads as empty text instead of its value.
  if (cCommandNameTable::IsSecret(item)) return {};
  return GetVariableStore()->GetVariableText(item, -1);
}

// Advised text: Windows-1252 bytes, or empty when the code page lacks a character of it.
std::string AdviseBytes(const wxString& text) {
  std::string bytes;
  for (wxUniChar c : text) {
    uint8_t byte = 0;
    // One character without a byte empties the whole text, so a client does not get a value with
    // characters missing.
    if (!CodePageByte(static_cast<wchar_t>(c.GetValue()), byte)) return {};
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

// Something other than a socket at the path is somebody's file: it is never removed for the service.
bool OccupiedByOtherFile(const wxString& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link counts as another file even when it leads
  // to a socket. A path that does not exist makes lstat fail and counts as free.
  return lstat(path.fn_str(), &info) == 0 && !S_ISSOCK(info.st_mode);
}

}  // namespace

cIpcServer::cIpcServer(cIpcServiceHooks hooks) : hooks(std::move(hooks)) {}

// Done in the body, while hooks still exists, because the connections hold a reference to this
// server.
cIpcServer::~cIpcServer() { EndConversations(); }

cIpcConversation* cIpcServer::OnAcceptConnection(const wxString& topic) {
  if (topic == "STDIO") return nullptr;
  return new cIpcConnection(*this);
}

cIpcConnection::cIpcConnection(cIpcServer& owner) : owner(owner) { Subscribe({}, cc_Variable, true); }

cIpcConnection::~cIpcConnection() {
  // Cleared before unsubscribing, so a variable command that still arrives finds no name to
  // advise.
  advised.clear();
  Unsubscribe();
}

bool cIpcConnection::OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format) {
  return OnExec(topic, IpcText(data, size, format));
}

bool cIpcConnection::OnExec(const wxString&, const wxString& text) {
  if (!owner.Hooks().makeBatch) return true;
  std::unique_ptr<cOneShotBatch> batch = owner.Hooks().makeBatch();
  wxArrayString lines;
  // The text goes in as a single entry, even if it contains line breaks.
  lines.Add(text);
  batch->SetSourceLines(lines);
  wxString failure;
  if (batch->Step(failure)) return true;
  TraceIpc("execute failed: " + failure);
  return false;
}

const void* cIpcConnection::OnRequest(const wxString&, const wxString& item, size_t* size, wxIPCFormat) {
  // Leaves one place for the NUL: an answer of 150 characters is cut to 99. This relies on
  // TextToBytes giving at most one byte per character.
  const std::string bytes = TextToBytes(RequestText(item, owner.Hooks()).Left(kRequestBufferSize - 1));
  std::memcpy(requestBuffer, bytes.data(), bytes.size());
  requestBuffer[bytes.size()] = '\0';
  *size = bytes.size() + 1;
  // The buffer is a member, so the pointer stays valid after the return, until the next request on
  // this connection overwrites it.
  return requestBuffer;
}

bool cIpcConnection::OnPoke(const wxString&, const wxString& item, const void* data, size_t size,
                            wxIPCFormat format) {
  ParseCommandLine(item + "=" + IpcText(data, size, format), eCommandLineSource::Ipc);
  return true;
}

bool cIpcConnection::OnStartAdvise(const wxString&, const wxString& item) {
  // A set, so asking twice for a name has no further effect and one stop ends it.
  advised.insert(item);
  return true;
}

bool cIpcConnection::OnStopAdvise(const wxString&, const wxString& item) {
  advised.erase(item);
  return true;
}

void cIpcConnection::OnVariableCommand(cVarCommand* command) {
  // OnStartAdvise accepts any name, so secret names have to be held back here. Only variables of
  // device -1, the global ones, are sent.
  if (command->device != -1 || !advised.count(command->name) || cCommandNameTable::IsSecret(command->name)) return;
  // A time-format variable's text is "m:ss"; its advised value is the integer.
  const wxString text = command->integerValued ? FormatFixedPoint(command->value, 0, true) : command->text;
  const std::string bytes = AdviseBytes(text);
  // The extra byte sends the terminating NUL; a text that AdviseBytes could not convert goes out
  // as that NUL alone.
  Advise(command->name, bytes.c_str(), bytes.size() + 1, wxIPC_TEXT);
}

std::unique_ptr<cIpcServer> StartIpcService(const wxString& socketPath, cIpcServiceHooks hooks) {
  if (socketPath.empty()) {
    TraceIpc("no private runtime folder; running without the service");
    return nullptr;
  }
  // Asked before anything is set up at the path. After this test and the next one, what may still
  // be there is a socket on which nobody answers.
  if (IpcServiceAnswers(socketPath)) {
    TraceIpc("another instance serves " + socketPath + "; running without the service");
    return nullptr;
  }
  if (OccupiedByOtherFile(socketPath)) {
    TraceIpc(socketPath + " is not a socket; running without the service");
    return nullptr;
  }
  auto server = std::make_unique<cIpcServer>(std::move(hooks));
  if (!server->Listen(socketPath)) return nullptr;
  TraceIpc("serving at " + socketPath);
  return server;
}
