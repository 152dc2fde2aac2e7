// The run of the update program from the end of its start-up checks to its results: the two windows, the
// scan-and-update that the update window starts, and the end of the update phase.
#pragma once
#include <functional>

namespace fwupdate {

class cMainFrame;
class cUpdateFrame;

// What the application holds of the run: the update window for as long as it exists.
struct cUpdateRun {
  cUpdateFrame* updateFrame = nullptr;  // not owned
};

// Ends the update phase: shows the results in the expert window, or destroys it after a cancel; the update
// window goes either way. Nothing once the run holds no update window.
void FinishUpdate(cUpdateRun& run, cMainFrame& frame);

// The exit code of a run that the user stopped in the middle: whoever started the program must not read
// success from it.
constexpr int kExitStopped = 1;
// Closes the ports and ends the process at once with the code; tests put a function of their own in its place.
void EndProcess(int code);
void SetProcessEnd(std::function<void(int code)> end);

}  // namespace fwupdate
