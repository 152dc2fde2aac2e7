// The window that the user sees while the update program works: the program's name on a background picture,
// the last five messages of the scan and update, and a progress area. It starts the scan-and-update 50 ms after
// it shows and guards against being closed while devices are written.
#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <array>

#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"
#include "updater/engine/devicelist.h"
#include "updater/updaterun.h"

namespace fwupdate {

class cUpdateFrame : public wxFrame, public cProgressObserver {
 public:
  static constexpr int kStatusLines = 5;
  static constexpr int kTimerId = 2;

  cUpdateFrame(cMainFrame* expert, cUpdateRun* run);
  ~cUpdateFrame() override;

  void OnNewDevice(int index) override;
  void OnAddressChanged(int oldAddress, cDevice& device) override;
  void OnMessage(const wxString& text) override;
  void OnWarning(const wxString& text) override;
  void OnError(const wxString& text) override;
  void OnStatus(const wxString& text) override;
  void OnStart() override;
  void OnRange(int maximum) override;
  void OnProgress(int value, const wxString& text) override;
  void OnEnd() override;

  // Runs the scan-and-update, then ends the update phase.
  virtual void StartUpdate();
  // Keeps the timer from starting the run, for a window that is only shown notifications.
  void HoldStart() { timer.Stop(); }

  bool Cancelled() const { return cancelled; }
  // The newest text stands in the last line.
  wxString StatusLine(int line) const;
  wxString ProgressLabel() const;
  const wxGauge& ProgressGauge() const { return *progressGauge; }
  const wxGauge& ActivityGauge() const { return *activityGauge; }
  bool ProgressShown() const;
  const wxBitmap& Picture(int number) const { return number == 1 ? bitmap1 : bitmap2; }
  // The scale that covers the client area with picture 1, both bitmaps rebuilt when it changed; answers
  // whether they were.
  bool ScaleToClient();
  int Rescales() const { return rescales; }

 private:
  void AddStatusLine(const wxString& text);
  // Lets the window repaint, move its gauges and take a close while the scan blocks the event loop.
  void ProcessEvents();
  void OnTimer(wxTimerEvent&);
  void OnPaint(wxPaintEvent&);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);

  wxImage image1;
  wxBitmap bitmap1;
  wxImage image2;
  wxBitmap bitmap2;
  std::array<cTransparentStaticText*, kStatusLines> statusLines{};
  cMainFrame* expert;  // not owned
  cUpdateRun* run;     // not owned
  bool cancelled = false;
  wxTimer timer;
  wxGauge* activityGauge = nullptr;
  wxGauge* progressGauge = nullptr;
  cTransparentStaticText* progressLabel = nullptr;
  cTransparentPanel* progressPanel = nullptr;
  // Kept per window, not for the whole program, so that a second window's first paint scales too.
  double lastScale = -1.0;
  int rescales = 0;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace fwupdate
