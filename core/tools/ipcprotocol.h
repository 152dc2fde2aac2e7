// The window library's IPC message codes, which the private service and the start-up probe speak themselves: a
// conversation opens with ipcConnect and the topic, and the server answers ipcConnect or ipcFail;
// ipcDisconnect ends it.
#pragma once
#include <cstdint>

enum eIpcCode : uint8_t {
  ipcExecute = 1,
  ipcRequest = 2,
  ipcPoke = 3,
  ipcAdviseStart = 4,
  ipcAdvise = 6,
  ipcAdviseStop = 7,
  ipcRequestReply = 8,
  ipcFail = 9,
  ipcConnect = 10,
  ipcDisconnect = 11,
};
