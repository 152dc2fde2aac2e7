/*
 * Shows the scan-and-update and runs it from its own event handler. A one-shot timer calls
 * StartUpdate, which blocks in ScanAndUpdate while the device list reports back through the
 * observer methods; those pump events so that the window stays alive. A confirmed close can
 * therefore arrive in the middle of the run, with the scan still on the call stack. FinishUpdate
 * ends the normal path and OnClose the stopped one, and both clear run->updateFrame. The
 * background pictures are rescaled on painting.
 */
#include "updater/updateframe.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>

#include "updater/engine/waits.h"
#include "updater/mainframe.h"
#include "updater/pictures/pictures.h"
#include "updater/programtexts.h"

namespace fwupdate {

namespace {

const wxColour& LabelColour() {
  // Built on first use, so no wxColour is constructed during static initialisation, before the
  // library has started.
  static const wxColour colour(255, 180, 130);
  return colour;
}

constexpr const char* kSearchQuestion =
    "Please make sure that the device(s) is/are\nproperly connected to the PC and no other\nsoftware (e.g. "
    "quorvantel) is using the connection.\nRetry Search?";
constexpr const char* kCloseQuestion =
    "Closing this application during firmware update process can damage your device.\nDo you really want to "
    "close now?";

}  // namespace

wxBEGIN_EVENT_TABLE(cUpdateFrame, wxFrame)
  EVT_TIMER(cUpdateFrame::kTimerId, cUpdateFrame::OnTimer)
  EVT_PAINT(cUpdateFrame::OnPaint)
  EVT_ERASE_BACKGROUND(cUpdateFrame::OnEraseBackground)
  EVT_SIZE(cUpdateFrame::OnSize)
  EVT_CLOSE(cUpdateFrame::OnClose)
wxEND_EVENT_TABLE()

cUpdateFrame::cUpdateFrame(cMainFrame* expert, cUpdateRun* run)
    : wxFrame(nullptr, 0, kWindowTitle, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      expert(expert),
      run(run) {
  SetIcon(ProgramIcon());
  GetDevices().AddProgressObserver(*this);
  // The labels copy from the bitmaps while they are built, so the pictures come first here.
  image1 = BackgroundPicture(1);
  image2 = BackgroundPicture(2);
  bitmap1 = wxBitmap(image1);
  bitmap2 = wxBitmap(image2);

  auto sizer = new wxBoxSizer(wxVERTICAL);
  for (const char* title : {"TOV", "Firmware-Update"}) {
    auto text = new cTransparentStaticText(this, 0, title, &bitmap1);
    wxFont font = text->GetFont();
    font.SetFamily(wxFONTFAMILY_DECORATIVE);
    font.SetPointSize(font.GetPointSize() * 3);
    text->SetFont(font);
    text->SetForegroundColour(LabelColour());
    // Sized only after the font is set, so that the label takes the extent of the enlarged text.
    text->SetClientSize(text->GetBestSize());
    sizer->Add(text, 0, wxALIGN_CENTER | wxALL, 10);
  }
  sizer->Add(10, 50);

  auto info = new cTransparentPanel(this, 0, &bitmap2, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
  auto infoSizer = new wxBoxSizer(wxVERTICAL);
  auto version = new cTransparentStaticText(info, wxID_ANY, wxString("Software Version: ") + kProgramVersion, &bitmap2);
  version->SetForegroundColour(LabelColour());
  infoSizer->Add(version, 0, wxALL, 10);
  for (auto& line : statusLines) {
    // The blanks give the lines a width when the panel is fitted below; the scan's messages
    // replace them later.
    line = new cTransparentStaticText(info, wxID_ANY, wxString(' ', 189), &bitmap2);
    line->SetForegroundColour(LabelColour());
    infoSizer->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  }
  info->SetSizerAndFit(infoSizer);
  sizer->Add(info, 0, wxALL, 10);
  sizer->Add(10, 50);
  sizer->AddStretchSpacer(1);

  auto bottom = new wxBoxSizer(wxVERTICAL);
  progressPanel = new cTransparentPanel(this, 0, &bitmap2, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
  auto progressSizer = new wxBoxSizer(wxHORIZONTAL);
  progressLabel = new cTransparentStaticText(progressPanel, wxID_ANY, wxEmptyString, &bitmap2);
  progressLabel->SetForegroundColour(LabelColour());
  progressSizer->Add(progressLabel, 1, wxEXPAND | wxALL, 5);
  progressPanel->SetSizer(progressSizer);
  bottom->Add(progressPanel, 0, wxEXPAND);
  progressGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(10, 10), wxGA_HORIZONTAL | wxGA_SMOOTH,
                              wxDefaultValidator, "gauge");
  activityGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(10, 10), wxGA_HORIZONTAL | wxGA_SMOOTH,
                              wxDefaultValidator, "gauge");
  bottom->Add(progressGauge, 0, wxEXPAND);
  bottom->Add(activityGauge, 0, wxEXPAND);
  sizer->Add(bottom, 0, wxEXPAND);
  SetSizerAndFit(sizer);

  // Hidden only after SetSizerAndFit, so the fitted window already has room for the label and
  // gauge that OnStart shows.
  progressGauge->Hide();
  progressLabel->Hide();
  Layout();

  // The hook holds no pointer to this window, only the application is asked to yield. The
  // destructor replaces it with an empty one.
  SetYieldHook([] {
    if (wxTheApp != nullptr) wxTheApp->Yield(true);
  });
  Show();
  timer.SetOwner(this, kTimerId);
  // Fires once. The blocking run thus starts from the event loop, after the constructor has
  // returned and the caller has had the chance to store the window in the run or to call
  // HoldStart.
  timer.StartOnce(50);
}

cUpdateFrame::~cUpdateFrame() {
  GetDevices().RemoveProgressObserver(*this);
  SetYieldHook({});
  timer.Stop();
}

wxString cUpdateFrame::StatusLine(int line) const {
  // Valid lines are 0 to 4; any other number gives an empty string.
  return line >= 0 && line < kStatusLines ? statusLines[static_cast<size_t>(line)]->GetLabel() : wxString();
}

wxString cUpdateFrame::ProgressLabel() const { return progressLabel->GetLabel(); }

bool cUpdateFrame::ProgressShown() const { return progressGauge->IsShown() && progressLabel->IsShown(); }

void cUpdateFrame::AddStatusLine(const wxString& text) {
  // Moves each text up one line, from the top down so that none is overwritten before it is
  // copied. With a, b, c, d, e shown, adding f drops a and leaves b, c, d, e, f.
  for (int line = 0; line + 1 < kStatusLines; ++line)
    statusLines[static_cast<size_t>(line)]->SetLabel(statusLines[static_cast<size_t>(line) + 1]->GetLabel());
  statusLines[kStatusLines - 1]->SetLabel(text);
}

void cUpdateFrame::ProcessEvents() {
  // Asked from inside a yield (a close answered No), a second pass would only be refused.
  if (wxTheApp != nullptr) wxTheApp->Yield(true);
}

void cUpdateFrame::OnNewDevice(int index) {
  // An index without a device adds no line, but the window is still repainted and events are
  // handled.
  if (cDevice* device = GetDevices().GetDevice(index)) AddStatusLine("Found " + device->TypeName());
  Refresh();
  ProcessEvents();
}

void cUpdateFrame::OnAddressChanged(int, cDevice&) {}

void cUpdateFrame::OnMessage(const wxString& text) {
  AddStatusLine(text);
  Refresh();
  ProcessEvents();
}

void cUpdateFrame::OnWarning(const wxString& text) {
  AddStatusLine("Warning: " + text);
  Refresh();
  ProcessEvents();
}

void cUpdateFrame::OnError(const wxString& text) {
  // The text is compared exactly, so it must match the engine's wording or the question never
  // appears. Yes asks the device list for another scan. Cancel sets the flag that makes
  // FinishUpdate destroy the expert window. No does neither, so the results are shown once the run
  // ends. In all three cases no status line is added.
  if (text == "No Devices found") {
    wxMessageDialog question(this, kSearchQuestion, "No device found", wxYES_NO | wxCANCEL);
    const int answer = question.ShowModal();
    if (answer == wxID_YES)
      GetDevices().RequestRescan();
    else if (answer == wxID_CANCEL)
      cancelled = true;
    return;
  }
  AddStatusLine("Error: " + text);
  Refresh();
  ProcessEvents();
}

void cUpdateFrame::OnStatus(const wxString& text) {
  // An empty text is a bare sign of activity: the last label stays and only the gauge moves.
  if (!text.empty()) progressLabel->SetLabel(text);
  activityGauge->Pulse();
  ProcessEvents();
}

void cUpdateFrame::OnStart() {
  progressGauge->SetValue(0);
  progressPanel->Show();
  progressLabel->Show();
  progressGauge->Show();
  Layout();
  ProcessEvents();
}

void cUpdateFrame::OnRange(int maximum) {
  progressGauge->SetRange(maximum);
  ProcessEvents();
}

void cUpdateFrame::OnProgress(int value, const wxString& text) {
  progressLabel->SetLabel(text);
  // Held within the gauge's range, which OnRange must have set first: with a range of 200, a value
  // of 250 shows as 200 and -1 as 0.
  progressGauge->SetValue(std::clamp(value, 0, progressGauge->GetRange()));
  ProcessEvents();
}

void cUpdateFrame::OnEnd() {
  progressPanel->Show();
  progressLabel->Hide();
  progressGauge->Hide();
  Layout();
  ProcessEvents();
}

void cUpdateFrame::StartUpdate() {
  // A close confirmed during the run takes this window along; nothing of it may be touched afterwards.
  wxWeakRef<cUpdateFrame> self(this);
  // Returns only when the whole run is over; until then closes and repaints are handled from
  // inside this call.
  GetDevices().ScanAndUpdate();
  // Destroy only schedules the deletion, so after a confirmed close the weak reference may still
  // be set. FinishUpdate then finds run->updateFrame null and does nothing.
  if (self && run != nullptr && expert != nullptr) FinishUpdate(*run, *expert);
}

void cUpdateFrame::OnTimer(wxTimerEvent&) { StartUpdate(); }

bool cUpdateFrame::ScaleToClient() {
  const wxSize client = GetClientSize();
  if (!image1.IsOk() || image1.GetWidth() == 0 || image1.GetHeight() == 0) return false;
  // The larger ratio makes the picture cover the client area in both directions. A 600 x 450
  // picture in a client of 900 x 450 gives 1.5 and 1.0, so it becomes 900 x 675 and its lower 225
  // rows are cut off.
  const double scale = std::max(static_cast<double>(client.GetWidth()) / image1.GetWidth(),
                                static_cast<double>(client.GetHeight()) / image1.GetHeight());
  // A resize that keeps the larger ratio needs no new bitmaps: from 900 x 450 to 900 x 600 the
  // scale stays 1.5. The starting value of -1 lets the first call through.
  if (scale == lastScale) return false;
  lastScale = scale;
  // Scaled from the kept original, so repeated resizing loses no quality. At least one pixel each
  // way, because a client area of zero gives a scale of 0.
  const int width = std::max(1, static_cast<int>(image1.GetWidth() * scale));
  const int height = std::max(1, static_cast<int>(image1.GetHeight() * scale));
  // Rebuilt in place: the labels and panels hold pointers to these two bitmaps.
  bitmap1 = wxBitmap(image1.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
  if (image2.IsOk()) bitmap2 = wxBitmap(image2.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
  ++rescales;
  return true;
}

void cUpdateFrame::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Must come before bitmap1 is selected into the memory DC below, since it may replace the
  // bitmap.
  ScaleToClient();
  const wxSize client = GetClientSize();
  if (bitmap1.IsOk()) {
    wxMemoryDC source(bitmap1);
    dc.Blit(0, 0, std::min(client.GetWidth(), bitmap1.GetWidth()), std::min(client.GetHeight(), bitmap1.GetHeight()),
            &source, 0, 0);
  }
}

void cUpdateFrame::OnSize(wxSizeEvent& event) {
  // The whole area is repainted because a new scale changes every part of the picture; skipping
  // the event leaves the sizer layout to the default handling.
  Refresh();
  event.Skip();
}

void cUpdateFrame::OnClose(wxCloseEvent& event) {
  wxMessageDialog question(this, kCloseQuestion, "Caution", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
  // When the close cannot be vetoed, the window goes whatever the answer is.
  if (question.ShowModal() != wxID_YES && event.CanVeto()) {
    event.Veto();
    return;
  }
  // Destroy, not Close: the expert window is still hidden and would veto a close request.
  if (expert != nullptr) expert->Destroy();
  Destroy();
  // Still valid after Destroy, which deletes a top-level window later. It has to precede
  // EndProcess, which normally does not return; where a function set by SetProcessEnd does return,
  // StartUpdate goes on and relies on this null.
  if (run != nullptr) run->updateFrame = nullptr;
  EndProcess(kExitStopped);
}

}  // namespace fwupdate
