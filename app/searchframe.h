// The window shown while the program looks for instruments: the title, the version, the last five progress
// texts and the "Offline-Mode" button. It starts the device search, answers its questions, and when the search
// ends opens the main (or teaching) window, starts the autostart batch and the autosave, and goes.
#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <array>
#include <functional>

#include "comm/tovsearchinforeceiver.h"
#include "core/commandprocessor.h"
#include "core/globaltimer.h"

class cDevices;
class cMainFrame;
class cShellPrompts;
class wxStaticText;

class cTovSearchFrame : public wxFrame, public cTovSearchInfoReceiver, public cGlobalTimer, public cCommandProcessor {
 public:
  static constexpr int idOfflineMode = 1015;
  static constexpr std::size_t kProgressLines = 5;

  // Starts the search for the window and returns how to abort it; the search ends itself after a result
  // word, and the abort is called only while it runs.
  using cSearchStarter = std::function<std::function<void()>(cTovSearchInfoReceiver& receiver, const wxArrayInt& ports,
                                                             bool configMode, const wxArrayString& usbModels)>;
  // What the window's ends reach outside it.
  struct cEnds {
    std::function<void()> releaseInstanceChecker;
    std::function<void()> endProcess;                         // null: EndProcessNow
    std::function<wxFrame*(cMainFrame&)> makeTeachingWindow;  // null: the main window stands in for it
  };

  // starter null: the device search over the device collection.
  cTovSearchFrame(cMainFrame& mainFrame, cDevices& devices, cShellPrompts& prompts, const wxArrayInt& ports,
                  bool configMode, cSearchStarter starter = {}, cEnds ends = {});
  ~cTovSearchFrame() override;

  void OnSlowTick() override {}
  bool OnSearchFinished(const wxString& text) override;
  bool ConfigureFoundDevices(std::vector<cFoundDevice>* found) override;

  // The progress texts as shown, top to bottom.
  std::array<wxString, kProgressLines> ProgressTexts() const;
  wxString GetProcessorName() const override { return "TovSearchFrame"; }
  // The last scale factor the background was painted with, shared by every search window.
  static double LastScale() { return lastScale; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnOfflineButton(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void AddProgressText(const wxString& text);
  void OnCompleted();
  // The offline ends: the device collection offline, the checker released, the main window shown.
  void EndOffline();
  void PostAutostartBatch();
  void EndProcess();

  cMainFrame& mainFrame;
  cDevices& devices;
  cShellPrompts& prompts;
  cEnds ends;
  wxImage background;
  wxImage panelPicture;
  wxBitmap backgroundBitmap;
  wxBitmap panelBitmap;
  std::array<wxStaticText*, kProgressLines> progress{};
  std::function<void()> abortSearch;  // set while the search runs
  bool starting = false;              // inside the starter: the search cannot be deleted yet
  bool abortAfterStart = false;
  bool ended = false;

  static double lastScale;
};

// The version the search window and the main window show.
inline constexpr const char* kSoftwareVersion = "3.40";
inline constexpr int kSoftwareRevision = 1255;
inline constexpr const char* kSoftwareDate = "2026-03-19";
