/*
 * Drives one USB adapter through the function pointers of the shared FtdiLibrary. A non-null
 * ftHandle marks an opened device; the methods that reach the library check it first, so a port
 * whose constructor gave up stays inert. Outgoing bytes pass through backlog, which calls
 * WriteSome to hand them to the device.
 */
#include "comm/ports/ftdicomport.h"

#include "comm/ports/ftdilibrary.h"

#include <cstring>
#include <vector>

cFtdiComPort::cFtdiComPort(int index) : cPhysicalComPort(index) {
  if (index < 200 || index > 299) return;
  const FtdiLibrary& ft = FtdiLibrary::Instance();
  if (!ft.loaded) return;
  FtHandle handle = nullptr;
  // Index 200 opens device 0, index 207 device 7.
  if (ft.FT_Open(index - 200, &handle) != FT_OK) return;
  if (ft.FT_SetBaudRate(handle, 19200) != FT_OK) {
    // ftHandle is not set yet, so the destructor would not close this handle.
    ft.FT_Close(handle);
    return;
  }
  ftHandle = handle;
  open = true;
}

cFtdiComPort::~cFtdiComPort() {
  if (ftHandle) FtdiLibrary::Instance().FT_Close(ftHandle);
}

void cFtdiComPort::SetBaudRate(std::uint32_t baud) {
  if (ftHandle) FtdiLibrary::Instance().FT_SetBaudRate(ftHandle, baud);
}

std::string cFtdiComPort::Read() {
  if (!ftHandle) return {};
  const FtdiLibrary& ft = FtdiLibrary::Instance();
  std::uint32_t queued = 0;
  if (ft.FT_GetQueueStatus(ftHandle, &queued) != FT_OK || queued == 0) return {};
  std::string buffer(queued, '\0');
  std::uint32_t got = 0;
  if (ft.FT_Read(ftHandle, buffer.data(), queued, &got) != FT_OK) return {};
  // The string was sized for the queued count; a shorter read must lose its zero padding.
  buffer.resize(std::min(got, queued));
  return buffer;
}

// A failing status means the adapter is gone: what is kept can never be delivered.
long cFtdiComPort::WriteSome(const char* data, std::size_t size) {
  if (!ftHandle) return -1;
  std::vector<char> copy(data, data + size);  // the library's buffer argument is not const
  std::uint32_t written = 0;
  if (FtdiLibrary::Instance().FT_Write(ftHandle, copy.data(), static_cast<std::uint32_t>(size), &written) != FT_OK)
    return -1;
  // A short count is no failure: 10 of 16 returns 10, while -1 is kept for a port that can take
  // nothing more.
  return static_cast<long>(std::min<std::size_t>(written, size));
}

void cFtdiComPort::Write(const std::string& bytes) {
  backlog.Write(bytes, [this](const char* d, std::size_t n) { return WriteSome(d, n); });
}

void cFtdiComPort::Flush() {
  backlog.Flush([this](const char* d, std::size_t n) { return WriteSome(d, n); });
}

std::string cFtdiComPort::Description() const {
  if (!ftHandle) return {};
  std::uint32_t type = 0, id = 0;
  char serial[256] = {};
  char description[256] = {};
  if (FtdiLibrary::Instance().FT_GetDeviceInfo(ftHandle, &type, &id, serial, description, nullptr) != FT_OK) return {};
  // Guarantees an end for the conversion to a string, even if all 256 characters were filled.
  description[sizeof description - 1] = '\0';
  return description;
}

std::string cFtdiComPort::Location() const { return "USB device " + std::to_string(portNumber - 200); }
