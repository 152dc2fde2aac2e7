// The FTDI D2XX library, loaded at run time by its soname; absent is normal and means no USB ports.
#pragma once
#include <cstdint>
#include <memory>

using FtHandle = void*;
using FtStatus = std::uint32_t;
inline constexpr FtStatus FT_OK = 0;

// The seven entry points the USB ports use, as the library exports them.
using FtOpenFn = FtStatus (*)(int deviceNumber, FtHandle* handle);
using FtCloseFn = FtStatus (*)(FtHandle handle);
using FtSetBaudRateFn = FtStatus (*)(FtHandle handle, std::uint32_t baud);
using FtReadFn = FtStatus (*)(FtHandle handle, void* buffer, std::uint32_t toRead, std::uint32_t* got);
using FtWriteFn = FtStatus (*)(FtHandle handle, void* buffer, std::uint32_t toWrite, std::uint32_t* written);
using FtGetQueueStatusFn = FtStatus (*)(FtHandle handle, std::uint32_t* queued);
using FtGetDeviceInfoFn = FtStatus (*)(FtHandle handle, std::uint32_t* type, std::uint32_t* id, char* serial,
                                       char* description, void* reserved);

class FtdiLibrary {
 public:
  static constexpr const char* soname = "libftd2xx.so";

  // The process-wide library, loaded silently on first use; a failed load is not retried.
  static const FtdiLibrary& Instance();

  // True only when the library was found and exports all seven entry points.
  bool loaded = false;
  FtOpenFn FT_Open = nullptr;
  FtCloseFn FT_Close = nullptr;
  FtSetBaudRateFn FT_SetBaudRate = nullptr;
  FtReadFn FT_Read = nullptr;
  FtWriteFn FT_Write = nullptr;
  FtGetQueueStatusFn FT_GetQueueStatus = nullptr;
  FtGetDeviceInfoFn FT_GetDeviceInfo = nullptr;

  ~FtdiLibrary();
  FtdiLibrary(const FtdiLibrary&) = delete;
  FtdiLibrary& operator=(const FtdiLibrary&) = delete;

 private:
  FtdiLibrary();
  struct Handle;
  std::unique_ptr<Handle> library;
};
