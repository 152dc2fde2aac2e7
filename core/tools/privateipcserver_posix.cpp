/*
 * Runs the server side of the IPC protocol on a Unix-domain socket, driven by socket events.
 * Listen sets up the socket and turns its events on last; each accepted client becomes a cPeer,
 * whose received bytes gather in its input until HandleMessages can cut whole messages off the
 * front and pass them to the peer's conversation. Answers go back through Send. The lists of peers
 * and conversations are shared state: Drop ends a connection from the client's side and Forget
 * from the conversation's side, and each calls the other to cut the remaining links.
 */
#include "core/tools/privateipcserver.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <wx/log.h>

#include "core/tools/closeonexec.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/ipcprotocol.h"
#include "core/tools/traceline.h"

namespace {

constexpr int kServerEventId = 1;
constexpr int kPeerEventId = 2;

void TraceRefusal(const wxString& path, const char* why) {
  WriteTraceLine("IPC: " + path.utf8_string() + ": " + why + "; running without the service");
}

// The library's encoding: little-endian 32-bit counts, texts as UTF-8 behind their byte count.
void PutCount(std::string& out, size_t count) {
  // Lowest byte first: a count of 300 (0x12C) goes out as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
}
void PutText(std::string& out, const wxString& text) {
  const std::string bytes = text.utf8_string();
  PutCount(out, bytes.size());
  out += bytes;
}
void PutData(std::string& out, wxIPCFormat format, const void* data, size_t size) {
  out.push_back(static_cast<char>(format));
  PutCount(out, size);
  out.append(static_cast<const char*>(data), size);
}

// Reads one message from the front of the bytes received so far.
class cMessageReader {
 public:
  enum eState { Whole, Partial, TooLarge };
  // The reader keeps a reference to the received bytes and copies out what it reads, so the values
  // outlast the removal of the message from the input.
  explicit cMessageReader(const std::string& bytes) : bytes(bytes) {}

  bool Byte(uint8_t& value) {
    if (at + 1 > bytes.size()) return Short();
    value = static_cast<uint8_t>(bytes[at++]);
    return true;
  }
  // A count, then that many bytes; refused before they are waited for when the count is over the bound.
  bool Block(std::string& value) {
    if (at + 4 > bytes.size()) return Short();
    uint32_t count = 0;
    // The cast through uint8_t keeps a byte above 127 from spreading its sign into the higher bits
    // of the count.
    for (int i = 0; i < 4; ++i) count |= uint32_t(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    if (count > kMaxIpcMessage) {
      state = TooLarge;
      claimed = count;
      return false;
    }
    // With at 1 and a count of 5, ten bytes must be there: the code, four of count and five of
    // content. On success at becomes 10.
    if (at + 4 + count > bytes.size()) return Short();
    value.assign(bytes, at + 4, count);
    at += 4 + count;
    return true;
  }
  // Bytes that are not valid UTF-8 give an empty text, and the message still counts as read.
  bool Text(wxString& value) {
    std::string utf8;
    if (!Block(utf8)) return false;
    value = wxString::FromUTF8(utf8);
    return true;
  }

  eState state = Whole;
  // Bytes consumed so far; after a whole message this is its length, which HandleMessages removes
  // from the input.
  size_t at = 0;
  uint32_t claimed = 0;

 private:
  bool Short() {
    state = Partial;
    return false;
  }
  const std::string& bytes;
};

}  // namespace

struct cPrivateIpcServer::cPeer {
  wxSocketBase* socket = nullptr;
  std::string input;
  cIpcConversation* conversation = nullptr;  // none before the connect message
  bool dropped = false;                      // closed while its messages were being handled
};

// --- Conversations -----------------------------------------------------------------------------------------

cIpcConversation::~cIpcConversation() {
  // Forget clears server, so a conversation that was already detached by Disconnect or Drop is not
  // taken off the list a second time.
  if (server) server->Forget(this);
}

bool cIpcConversation::OnExecute(const wxString&, const void*, size_t, wxIPCFormat) { return false; }

const void* cIpcConversation::OnRequest(const wxString&, const wxString&, size_t*, wxIPCFormat) { return nullptr; }

bool cIpcConversation::OnPoke(const wxString&, const wxString&, const void*, size_t, wxIPCFormat) { return false; }

bool cIpcConversation::OnStartAdvise(const wxString&, const wxString&) { return false; }

bool cIpcConversation::OnStopAdvise(const wxString&, const wxString&) { return false; }

// Drop calls this as its last step, after Forget, and does not touch the conversation afterwards;
// an override that keeps the object takes over its deletion.
void cIpcConversation::OnDisconnect() { delete this; }

void cIpcConversation::Send(const std::string& bytes) {
  if (socket == nullptr) return;
  // Answers are small; a client that does not read them is given a few seconds, not minutes.
  socket->SetFlags(wxSOCKET_WAITALL);
  socket->SetTimeout(3);
  socket->Write(bytes.data(), static_cast<wxUint32>(bytes.size()));
}

// The message is the code, the item, the format byte and then the counted data. True says only
// that there was a connection to write to, not that the client received it.
bool cIpcConversation::Advise(const wxString& item, const void* data, size_t size, wxIPCFormat format) {
  if (socket == nullptr) return false;
  std::string message(1, static_cast<char>(ipcAdvise));
  PutText(message, item);
  PutData(message, format, data, size);
  Send(message);
  return true;
}

// Forget detaches the conversation from its peer before dropping that peer, so OnDisconnect is not
// called here and the object lives on, no longer on the server's list. A second call finds no
// socket and does nothing.
void cIpcConversation::Disconnect() {
  if (socket == nullptr) return;
  Send(std::string(1, static_cast<char>(ipcDisconnect)));
  if (server) server->Forget(this);
}

// --- The server --------------------------------------------------------------------------------------------

cPrivateIpcServer::cPrivateIpcServer() {
  Bind(wxEVT_SOCKET, &cPrivateIpcServer::OnServerEvent, this, kServerEventId);
  Bind(wxEVT_SOCKET, &cPrivateIpcServer::OnPeerEvent, this, kPeerEventId);
}

cPrivateIpcServer::~cPrivateIpcServer() {
  EndConversations();
  while (!peers.empty()) Drop(peers.back());
  if (listener) {
    listener->Notify(false);
    listener->Destroy();
    // A stopped instance that goes on after a newer one took the path over must leave the newer one's socket.
    struct stat info {};
    if (lstat(socketPath.fn_str(), &info) == 0 && info.st_dev == socketFile.st_dev &&
        info.st_ino == socketFile.st_ino)
      unlink(socketPath.fn_str());
  }
}

void cPrivateIpcServer::EndConversations() {
  while (!conversations.empty()) {
    // Disconnect takes the conversation off the list through Forget, which is what moves the loop
    // on, and clears its server pointer before the delete.
    cIpcConversation* last = conversations.back();
    last->Disconnect();
    delete last;
  }
}

std::string cPrivateIpcServer::BoundPath() const {
  if (listener == nullptr) return {};
  sockaddr_un address{};
  socklen_t size = sizeof(address);
  if (getsockname(listener->GetSocket(), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      address.sun_family != AF_UNIX || size <= offsetof(sockaddr_un, sun_path))
    return {};
  // The system may report a longer address than the buffer holds, so the size is capped first. The
  // name may also fill sun_path without a closing NUL, hence the bounded length.
  const size_t named = std::min<size_t>(size, sizeof(address)) - offsetof(sockaddr_un, sun_path);
  // An abstract address starts with a NUL and so reads as "".
  return std::string(address.sun_path, strnlen(address.sun_path, named));
}

bool cPrivateIpcServer::Listen(const wxString& path) {
  if (!FitsSocketAddress(path)) {
    TraceRefusal(path, "the path is too long for a socket");
    return false;
  }
  struct stat info {};
  // Binding fails on a name that exists, even when no process listens there any more. Only a
  // socket is removed; another kind of file stays and makes the listening fail.
  if (lstat(path.fn_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(path.fn_str());
  wxUNIXaddress address;
  address.Filename(path);
  {
    wxLogNull quiet;
    listener = new wxSocketServer(address, wxSOCKET_NOWAIT);
  }
  if (!listener->IsOk()) {
    listener->Destroy();
    listener = nullptr;
    TraceRefusal(path, "cannot listen");
    return false;
  }
  // The library makes its sockets without close-on-exec: a program started from here would hold the listener
  // and every client's connection, and a client would not see its connection end with the service.
  CloseOnExec(listener->GetSocket());
  // From here on a failure leaves listener set, so that the destructor closes it.
  socketPath = path;
  if (lstat(path.fn_str(), &socketFile) != 0 || !S_ISSOCK(socketFile.st_mode)) {
    TraceRefusal(path, "the socket file is not there");
    return false;
  }
  // The chmod below and the removal in the destructor work on the path, so they reach the right
  // socket only when it is really bound there.
  if (BoundPath() != std::string(path.fn_str())) {
    TraceRefusal(path, "the socket is bound to another address");
    return false;
  }
  if (chmod(path.fn_str(), 0600) != 0) {
    TraceRefusal(path, "the socket cannot be made private");
    return false;
  }
  // Events start only after every check has passed, so no client is accepted on a socket that
  // Listen refused.
  listener->SetEventHandler(*this, kServerEventId);
  listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
  listener->Notify(true);
  return true;
}

void cPrivateIpcServer::OnServerEvent(wxSocketEvent& event) {
  if (listener == nullptr || event.GetSocketEvent() != wxSOCKET_CONNECTION) return;
  // One event may stand for several waiting clients, so they are accepted until none is left;
  // Accept(false) returns null then instead of waiting.
  for (;;) {
    wxSocketBase* socket = listener->Accept(false);
    if (socket == nullptr) return;
    CloseOnExec(socket->GetSocket());
    auto* peer = new cPeer;
    peer->socket = socket;
    // Listed before its events are turned on, because PeerOf must find it when the first one
    // arrives.
    peers.push_back(peer);
    socket->SetFlags(wxSOCKET_NOWAIT);
    socket->SetEventHandler(*this, kPeerEventId);
    socket->SetClientData(peer);
    socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    socket->Notify(true);
  }
}

cPrivateIpcServer::cPeer* cPrivateIpcServer::PeerOf(wxSocketBase* socket) {
  for (cPeer* peer : peers)
    if (peer->socket == socket) return peer;
  return nullptr;
}

void cPrivateIpcServer::OnPeerEvent(wxSocketEvent& event) {
  cPeer* peer = PeerOf(event.GetSocket());
  if (peer == nullptr) return;  // dropped while the event waited
  if (event.GetSocketEvent() == wxSOCKET_LOST) {
    Drop(peer);
    return;
  }
  // A conversation may end the connection from inside its own handling (an execute that ends the program's
  // service): the peer then outlives its drop until the handling is done.
  busy = peer;
  bool keep = true;
  char buffer[65536];
  while (keep) {
    // Set anew on each round: an answer sent by HandleMessages leaves the socket in WAITALL mode,
    // in which this read would wait for a full buffer.
    peer->socket->SetFlags(wxSOCKET_NOWAIT);
    peer->socket->Read(buffer, sizeof buffer);
    const wxUint32 got = peer->socket->LastReadCount();
    if (got == 0) break;
    peer->input.append(buffer, got);
    keep = HandleMessages(*peer) && !peer->dropped;
    // A short read means that the socket is drained for now: 70000 waiting bytes come as 65536 and
    // then 4464, and the loop ends.
    if (got < sizeof buffer) break;
  }
  // Cleared before the Drop below, which deletes a peer only when it is not the busy one. A peer
  // dropped during the handling was left alive by Drop and is deleted here.
  busy = nullptr;
  if (peer->dropped)
    delete peer;
  else if (!keep)
    Drop(peer);
}

// Every round parses from the first byte of the input. An incomplete message therefore stays there
// untouched and is parsed again from its start when more bytes have come.
bool cPrivateIpcServer::HandleMessages(cPeer& peer) {
  for (;;) {
    cMessageReader in(peer.input);
    uint8_t code = 0;
    if (!in.Byte(code)) return true;
    std::string data;
    wxString item;
    uint8_t format = 0;
    cIpcConversation* conversation = peer.conversation;
    std::string answer;
    bool whole = false;
    bool known = true;
    // Until a topic is accepted, connect is the only message a client may send; its text is the
    // topic.
    if (conversation == nullptr) {
      known = code == ipcConnect;
      whole = known && in.Text(item);
    } else {
      switch (code) {
        case ipcExecute: whole = in.Byte(format) && in.Block(data); break;
        case ipcRequest: whole = in.Text(item) && in.Byte(format); break;
        case ipcPoke: whole = in.Text(item) && in.Byte(format) && in.Block(data); break;
        case ipcAdviseStart:
        case ipcAdviseStop: whole = in.Text(item); break;
        case ipcDisconnect: whole = true; break;
        default: known = false;
      }
    }
    if (!known) {
      WriteTraceLine("IPC: a message of unknown kind " + std::to_string(code) + "; the connection is closed");
      return false;
    }
    // Tested before whole, which is false here too: otherwise the peer would be kept waiting for
    // the rest of the refused message.
    if (in.state == cMessageReader::TooLarge) {
      WriteTraceLine("IPC: a message of " + std::to_string(in.claimed) + " bytes is refused (at most " +
                     std::to_string(kMaxIpcMessage) + "); the connection is closed");
      return false;
    }
    if (!whole) return true;  // the rest is still on its way
    peer.input.erase(0, in.at);
    if (conversation == nullptr) {
      cIpcConversation* accepted = OnAcceptConnection(item);
      if (accepted == nullptr) {
        peer.socket->SetFlags(wxSOCKET_WAITALL_WRITE);
        peer.socket->SetTimeout(3);
        const char fail = static_cast<char>(ipcFail);
        peer.socket->Write(&fail, 1);
        return false;
      }
      accepted->server = this;
      accepted->socket = peer.socket;
      accepted->topic = item;
      conversations.push_back(accepted);
      peer.conversation = accepted;
      // The connect code sent back tells the client that its topic was accepted.
      accepted->Send(std::string(1, static_cast<char>(ipcConnect)));
      continue;
    }
    const wxString& topic = conversation->topic;
    const auto ipcFormat = static_cast<wxIPCFormat>(format);
    switch (code) {
      // Execute and poke get no answer, whatever the conversation returns; request and the advise
      // messages do.
      case ipcExecute: conversation->OnExecute(topic, data.data(), data.size(), ipcFormat); break;
      case ipcPoke: conversation->OnPoke(topic, item, data.data(), data.size(), ipcFormat); break;
      case ipcRequest: {
        size_t size = 0;
        const void* reply = conversation->OnRequest(topic, item, &size, ipcFormat);
        if (reply == nullptr) {
          answer.push_back(static_cast<char>(ipcFail));
        } else {
          answer.push_back(static_cast<char>(ipcRequestReply));
          PutCount(answer, size);
          answer.append(static_cast<const char*>(reply), size);
        }
        break;
      }
      case ipcAdviseStart:
      case ipcAdviseStop: {
        const bool ok = code == ipcAdviseStart ? conversation->OnStartAdvise(topic, item)
                                               : conversation->OnStopAdvise(topic, item);
        // Success is answered with the client's own start or stop code.
        answer.push_back(static_cast<char>(ok ? code : ipcFail));
        break;
      }
      // The caller then drops the peer, which leads to OnDisconnect.
      case ipcDisconnect: return false;
      default: break;
    }
    // The execute may have ended the conversation (a batch line that closes the program, say).
    if (peer.dropped) return false;
    if (!answer.empty()) conversation->Send(answer);
  }
}

void cPrivateIpcServer::Drop(cPeer* peer) {
  if (peer->dropped) return;
  peer->dropped = true;
  // Off the list first, so that the Forget below finds no peer and does not come back here.
  peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end());
  peer->socket->SetClientData(nullptr);
  peer->socket->Notify(false);
  peer->socket->Destroy();
  cIpcConversation* conversation = std::exchange(peer->conversation, nullptr);
  if (peer != busy) delete peer;
  if (conversation != nullptr) {
    Forget(conversation);
    conversation->OnDisconnect();
  }
}

void cPrivateIpcServer::Forget(cIpcConversation* conversation) {
  conversations.erase(std::remove(conversations.begin(), conversations.end(), conversation), conversations.end());
  conversation->server = nullptr;
  conversation->socket = nullptr;
  for (cPeer* peer : peers) {
    if (peer->conversation != conversation) continue;
    peer->conversation = nullptr;
    Drop(peer);
    // Drop has changed the list being walked, so the loop must not go on.
    return;
  }
}
