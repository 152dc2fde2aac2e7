#include "updater/updaterun.h"

#include <cstdio>
#include <cstdlib>

#include "updater/engine/portmanager.h"
#include "updater/mainframe.h"
#include "updater/updateframe.h"

namespace fwupdate {

namespace {

std::function<void(int)>& ProcessEnd() {
  static std::function<void(int)> end;
  return end;
}

}  // namespace

void FinishUpdate(cUpdateRun& run, cMainFrame& frame) {
  cUpdateFrame* update = run.updateFrame;
  if (update == nullptr) return;
  if (!update->Cancelled()) {
    frame.ShowResults();
    frame.Show();
    if (wxTheApp != nullptr) wxTheApp->SetTopWindow(&frame);
  } else {
    frame.Destroy();
  }
  update->Destroy();
  run.updateFrame = nullptr;
}

void EndProcess(int code) {
  if (ProcessEnd()) {
    ProcessEnd()(code);
    return;
  }
  // At once, from inside the handler that asked: the scan's frames below must never run on without windows.
  GetPortManager().CloseAll();
  std::fflush(stdout);
  std::_Exit(code);
}

void SetProcessEnd(std::function<void(int)> end) { ProcessEnd() = std::move(end); }

}  // namespace fwupdate
