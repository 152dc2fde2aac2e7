/*
 * Shows the start-up window, runs the device search from its constructor and hands over to the
 * program's real window. The search reports back through OnSearchFinished, whose text is either a
 * progress line or one of three end words. Completion, offline work and ending the process are the
 * ways out; the first two set ended and destroy this window. abortSearch holds the function that
 * stops a running search, and it is emptied before it is called so that it can run only once.
 * Reports can arrive before the starter has returned, which the starting and abortAfterStart flags
 * handle.
 */
#include "app/searchframe.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

#include "app/appdatafolder.h"
#include "app/autostartbatch.h"
#include "app/channeldialog.h"
#include "app/mainframe.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "comm/tovsearch.h"
#include "core/channels.h"
#include "core/commands.h"
#include "core/tools/traceline.h"
#include "devices/devices.h"

// No real scale is negative, so the first paint with this value always builds the scaled bitmaps.
// It is shared by all frames of this class.
double cTovSearchFrame::lastScale = -1.0;

namespace {

const wxColour kTextColour(255, 180, 130);
const char* const kTeachingModels[] = {"Bramel-TOV/II", "Bramel-TOV/III", "Bramel-TOV", "Tarvik-TOV"};

// Any pictures will do: a dark gradient for the background and a lighter one for the panel.
wxImage Gradient(int width, int height, unsigned char base) {
  wxImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // x + y stays below width + height, so the added part is at most 59: base 40 gives 40 to 99
      // and base 90 gives 90 to 149. A base above 196 would overflow the byte.
      const auto shade = static_cast<unsigned char>(base + (x + y) * 60 / (width + height));
      image.SetRGB(x, y, shade / 3, shade / 2, shade);
    }
  }
  return image;
}

std::function<void()> StartDeviceSearch(cDevices& devices, cTovSearchInfoReceiver& receiver, const wxArrayInt& ports,
                                        bool configMode, const wxArrayString& usbModels) {
  // The model list chooses the kind of search: when it has entries, ports and configMode are not
  // used.
  cTovSearch* search = usbModels.empty() ? new cTovSearch(&devices, &receiver, ports, configMode)
                                         : new cTovSearch(&devices, &receiver, usbModels);
  // The returned function owns the search in effect: calling it deletes the search, dropping it
  // does not. It must not be called twice.
  return [search] {
    delete search;
  };
}

}  // namespace

cTovSearchFrame::cTovSearchFrame(cMainFrame& mainFrame, cDevices& devices, cShellPrompts& prompts,
                                 const wxArrayInt& ports, bool configMode, cSearchStarter starter, cEnds ends)
    : wxFrame(nullptr, 0, "Quorvantel 3", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      mainFrame(mainFrame),
      devices(devices),
      prompts(prompts),
      ends(std::move(ends)) {
  // With this style the paint handler draws the whole background itself; the empty erase handler
  // below keeps the system from clearing it first, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* title = new wxStaticText(this, wxID_ANY, "Quorvantel-3");
  wxFont font = title->GetFont();
  font.SetFamily(wxFONTFAMILY_DECORATIVE);
  font.SetPointSize(font.GetPointSize() * 6);
  title->SetFont(font);
  title->SetForegroundColour(kTextColour);
  title->SetSize(title->GetBestSize());
  sizer->Add(title, 0, wxALIGN_CENTER | wxALL, 10);
  sizer->Add(10, 50);
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
  auto* panelSizer = new wxBoxSizer(wxVERTICAL);
  auto* version = new wxStaticText(panel, wxID_ANY,
                                   wxString("Software Version: ") + kSoftwareVersion + " - rev. " +
                                       wxString::Format("%d", kSoftwareRevision) + ", " + kSoftwareDate);
  version->SetForegroundColour(kTextColour);
  panelSizer->Add(version, 0, wxALL, 10);
  for (auto& label : progress) {
    // The blanks reserve width for later messages, since AddProgressText changes the labels
    // without a new layout.
    label = new wxStaticText(panel, wxID_ANY, wxString(' ', 189));
    label->SetForegroundColour(kTextColour);
    panelSizer->Add(label, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  }
  panel->SetBackgroundColour(wxColour(40, 60, 90));
  panel->SetSizerAndFit(panelSizer);
  sizer->Add(panel, 0, wxALL, 10);
  sizer->Add(10, 150);
  sizer->AddStretchSpacer(1);
  auto* offline = new wxButton(this, idOfflineMode, "Offline-Mode");
  sizer->Add(offline, 0, wxALL, 5);
  SetSizerAndFit(sizer);
  offline->SetFocus();
  // The pictures must exist before the first paint, because OnPaint divides by their size.
  background = Gradient(640, 480, 40);
  panelPicture = Gradient(480, 360, 90);
  backgroundBitmap = wxBitmap(background);
  panelBitmap = wxBitmap(panelPicture);

  Bind(wxEVT_PAINT, &cTovSearchFrame::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  Bind(wxEVT_SIZE, &cTovSearchFrame::OnSize, this);
  Bind(wxEVT_BUTTON, &cTovSearchFrame::OnOfflineButton, this, idOfflineMode);
  Bind(wxEVT_CLOSE_WINDOW, &cTovSearchFrame::OnClose, this);

  // Lives until the constructor ends and so covers the whole starter call.
  auto progressDialog = std::make_unique<wxProgressDialog>("Quorvantel-3", "Scanning connections", 100, this,
                                                           wxPD_APP_MODAL | wxPD_AUTO_HIDE);
  progressDialog->Pulse();
  wxArrayString usbModels;
  // The models are offered only when appMode is not 1 and there is no network mode; otherwise the
  // list stays empty and the starter searches the ports.
  if (!(StartupOptions::appMode == 1 || StartupOptions::networkMode)) {
    for (const char* model : kTeachingModels) usbModels.Add(model);
  }
  if (!starter) {
    starter = [&devices](cTovSearchInfoReceiver& receiver, const wxArrayInt& p, bool c, const wxArrayString& models) {
      return StartDeviceSearch(devices, receiver, p, c, models);
    };
  }
  // Reports that come in while this is set find abortSearch still empty, as the starter has not
  // returned it yet.
  starting = true;
  abortSearch = starter(*this, ports, configMode, usbModels);
  starting = false;
  // Offline work was chosen during the starter call: only now is there a function to stop the
  // search with.
  if (abortAfterStart) {
    abortAfterStart = false;
    auto abort = std::move(abortSearch);
    abortSearch = nullptr;
    if (abort) abort();
  }
  // The search may already have ended inside the starter; showing the window then would bring back
  // one that is being destroyed.
  if (!ended) Show();
}

cTovSearchFrame::~cTovSearchFrame() {
  // A search that still runs must not report to a window that is gone.
  if (abortSearch) {
    auto abort = std::move(abortSearch);
    abortSearch = nullptr;
    abort();
  }
}

std::array<wxString, cTovSearchFrame::kProgressLines> cTovSearchFrame::ProgressTexts() const {
  std::array<wxString, kProgressLines> texts;
  for (std::size_t i = 0; i < kProgressLines; ++i) texts[i] = progress[i]->GetLabel();
  return texts;
}

void cTovSearchFrame::AddProgressText(const wxString& text) {
  // Each line takes the text of the one below, so the oldest at the top drops out and the last is
  // free for the new text.
  for (std::size_t i = 0; i + 1 < kProgressLines; ++i) progress[i]->SetLabel(progress[i + 1]->GetLabel());
  progress[kProgressLines - 1]->SetLabel(text);
  Refresh();
  // Paints at once, without waiting for the event loop to come round.
  Update();
}

// True asks the search to try again and is returned only for that answer to the retry question.
// Text other than the three end words is shown as progress.
bool cTovSearchFrame::OnSearchFinished(const wxString& text) {
  WriteTraceLine(("TovSearchFrame: " + text).utf8_string());
  if (text == "COMPLETED") {
    // Dropped, not called: with the default starter the call would delete the search that is
    // making this report.
    abortSearch = nullptr;
    OnCompleted();
    return false;
  }
  if (text == "FORCEOFFLINE") {
    abortSearch = nullptr;
    EndOffline();
    return false;
  }
  if (text != "FAILED") {
    AddProgressText(text);
    return false;
  }
  switch (prompts.AskRetrySearch(this)) {
    case cShellPrompts::retrySearch: return true;
    // A supplied endProcess function may return, so the result still has to be given.
    case cShellPrompts::endProgram: EndProcess(); return false;
    case cShellPrompts::workOffline: break;
  }
  // Asked from inside the starter, the search is not yet ours to delete; it goes once the starter is back.
  if (starting) {
    abortAfterStart = true;
  } else {
    abortSearch = nullptr;
  }
  EndOffline();
  return false;
}

void cTovSearchFrame::OnCompleted() {
  cGlobalTimerHelper* timer = cGlobalTimerHelper::Instance();
  // The global timer rests during the whole handover, including the recovery question, and starts
  // again at the end.
  if (timer) timer->Stop();
  wxFrame* shown = &mainFrame;
  // In appMode 1 the main window itself is shown; in other modes a teaching window, if there is a
  // function to make one.
  if (StartupOptions::appMode != 1) {
    if (ends.makeTeachingWindow) {
      shown = ends.makeTeachingWindow(mainFrame);
    } else {
      WriteTraceLine("TovSearchFrame: no teaching window yet, the main window is shown");
    }
  }
  shown->Show();
  wxTheApp->SetTopWindow(shown);
  mainFrame.BuildPluginMenu();
  // Uses this window for its warnings, so it has to come before Destroy.
  PostAutostartBatch();
  ended = true;
  // The autosave question is modal: its event loop deletes this window, so nothing of it is used after.
  cMainFrame& main = mainFrame;
  cDevices& collection = devices;
  Destroy();
  main.OfferAutosaveRecovery();
  // Autosave begins after the recovery question is answered, and not at all when the devices are
  // offline.
  if (!DevicesOffline(collection)) main.StartAutosave();
  if (timer) timer->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
}

void cTovSearchFrame::PostAutostartBatch() {
  // Problems are reported through the callback as warnings; an empty command means there is
  // nothing to post.
  const wxString command = AutostartCommand(StartupOptions::autostartBatchFile, wxGetCwd(), AppDataFolder(),
                                            [this](const wxString& why) { SendWarning(why, 3); });
  if (!command.empty()) PostCommand(std::make_unique<cCommand>(ch_Unknown, command), false, false);
}

// The main window is shown whatever the appMode, and autosave is not started. A search that can be
// stopped must be dealt with by the caller beforehand.
void cTovSearchFrame::EndOffline() {
  devices.GoOffline();
  if (ends.releaseInstanceChecker) ends.releaseInstanceChecker();
  mainFrame.Show();
  wxTheApp->SetTopWindow(&mainFrame);
  mainFrame.OfferAutosaveRecovery();
  ended = true;
  Destroy();
}

void cTovSearchFrame::OnOfflineButton(wxCommandEvent&) {
  // A click can still arrive between Destroy and the actual deletion of the window.
  if (ended) return;
  if (abortSearch) {
    auto abort = std::move(abortSearch);
    abortSearch = nullptr;
    abort();
  }
  EndOffline();
}

bool cTovSearchFrame::ConfigureFoundDevices(std::vector<cFoundDevice>* found) {
  cTovSearchConfigurationDialog dialog(this, found);
  // Cancel ends the program instead of going back to the search, so the result is true in every
  // case.
  if (dialog.ShowModal() == wxID_CANCEL) EndProcess();
  return true;
}

// Closing this window ends the whole program; the event is not passed on, so the default handler
// does not destroy the window.
void cTovSearchFrame::OnClose(wxCloseEvent&) { EndProcess(); }

void cTovSearchFrame::EndProcess() {
  if (ends.endProcess) {
    ends.endProcess();
    return;
  }
  EndProcessNow();
}

void cTovSearchFrame::OnSize(wxSizeEvent& event) {
  // A new size changes the scale of the picture, so everything is repainted, not just the
  // uncovered strip. Skip lets the default handler lay out the sizer.
  Refresh(true);
  event.Skip();
}

void cTovSearchFrame::OnPaint(wxPaintEvent&) {
  // Must be created on every paint event, even if nothing is drawn, or Windows keeps sending them.
  wxPaintDC dc(this);
  const wxSize client = GetClientSize();
  // The larger ratio makes the picture cover the window: at 1280 by 480 the ratios are 2 and 1, so
  // the 640 by 480 picture becomes 1280 by 960 and its lower half is cut off.
  const double scale = std::max(double(client.x) / background.GetWidth(), double(client.y) / background.GetHeight());
  // Scaling is slow, so it is done only when the scale has changed.
  if (scale != lastScale || !backgroundBitmap.IsOk()) {
    lastScale = scale;
    const int w = int(background.GetWidth() * scale);
    const int h = int(background.GetHeight() * scale);
    // A window shrunk to nothing gives size 0, which cannot be scaled to; the previous bitmaps are
    // kept.
    if (w > 0 && h > 0) {
      backgroundBitmap = wxBitmap(background.Scale(w, h, wxIMAGE_QUALITY_NORMAL));
      panelBitmap = wxBitmap(panelPicture.Scale(w, h, wxIMAGE_QUALITY_NORMAL));
    }
  }
  // The cut-out must lie inside the bitmap. Rounding down can leave the bitmap a pixel smaller
  // than the window, hence the minimum of both sizes.
  if (backgroundBitmap.IsOk())
    dc.DrawBitmap(
        backgroundBitmap.GetSubBitmap(wxRect(wxPoint(0, 0), wxSize(std::min(client.x, backgroundBitmap.GetWidth()),
                                                                   std::min(client.y, backgroundBitmap.GetHeight())))),
        0, 0);
}
