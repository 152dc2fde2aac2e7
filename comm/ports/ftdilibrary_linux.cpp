/*
 * Loads the D2XX shared library once and fills the function pointers that the USB ports call.
 */
#include "comm/ports/ftdilibrary.h"

#include <wx/dynlib.h>
#include <wx/log.h>

// Keeps the library loaded for as long as the object that holds pointers into it.
struct FtdiLibrary::Handle {
  wxDynamicLibrary library;
};

namespace {

template <typename Fn>
bool Find(wxDynamicLibrary& library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(library.GetSymbol(name));
  return fn != nullptr;
}

}  // namespace

const FtdiLibrary& FtdiLibrary::Instance() {
  static FtdiLibrary instance;
  return instance;
}

// By soname through the system's library search path only: no folder of ours is searched.
FtdiLibrary::FtdiLibrary() : library(std::make_unique<Handle>()) {
  wxLogNull quiet;
  wxDynamicLibrary& lib = library->library;
  if (!lib.Load(soname, wxDL_NOW | wxDL_VERBATIM | wxDL_QUIET)) return;
  bool all = true;
  // A failed lookup does not stop the rest, so single pointers may be set while loaded is false;
  // check loaded before calling through them.
  all &= Find(lib, "FT_Open", FT_Open);
  all &= Find(lib, "FT_Close", FT_Close);
  all &= Find(lib, "FT_SetBaudRate", FT_SetBaudRate);
  all &= Find(lib, "FT_Read", FT_Read);
  all &= Find(lib, "FT_Write", FT_Write);
  all &= Find(lib, "FT_GetQueueStatus", FT_GetQueueStatus);
  all &= Find(lib, "FT_GetDeviceInfo", FT_GetDeviceInfo);
  loaded = all;
}

// Defined here because unique_ptr needs the complete Handle to delete it.
FtdiLibrary::~FtdiLibrary() = default;
