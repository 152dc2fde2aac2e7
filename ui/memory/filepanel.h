// The memory panel of an instrument that stores its measurements in numbered files: its clock, the file
// count and the file being written, a new file, the memory erased after two questions, the file list page
// by page (ten files a page, newest first) and the chosen files downloaded into a cleared or a merged data
// set, with the clock of repeated measurements stopped for the download.
#pragma once
#include <vector>

#include "core/commandprocessor.h"
#include "ui/memory/downloadpanel.h"
#include "ui/memory/memorylogic.h"
#include "ui/updateable.h"

class cDeviceValueViewField;
class cStaticText;
class cSyncDeviceTimePanel;
class wxBitmapButton;
class wxButton;
class wxListBox;

class cFileDownloadPanel : public cDownloadPanel, public cCommandProcessor, public cUpdateable {
 public:
  cFileDownloadPanel(wxWindow* parent, int number);

  // Rebinds the fields and asks for the device's memory parameters at the next throttle boundary, also for
  // the device already shown.
  void SetDevice(int number) override;
  void SetUpdateActive(bool on) override { cUpdateable::SetUpdateActive(on); }
  // A throttled redraw asks the device for fresh memory parameters.
  void Update() override;

  void OnVariableCommand(cVarCommand* command) override;
  void OnStringCommand(cStringCommand* command) override;
  wxString GetProcessorName() const override { return "cFileDownloadPanel"; }

  const cFilePage& Page() const { return page; }
  bool RestartClock() const { return restartClock; }
  bool DownloadRunning() const { return downloadRunning; }
  cSyncDeviceTimePanel* TimePanel() const { return timePanel; }
  cDeviceValueViewField* FileCountField() const { return fileCount; }
  cDeviceValueViewField* FileNumberField() const { return fileNumber; }
  cStaticText* PageLine() const { return pageLine; }
  wxListBox* FileList() const { return files; }
  wxBitmapButton* PreviousButton() const { return previous; }
  wxBitmapButton* NextButton() const { return next; }
  wxButton* DownloadButton() const { return download; }
  wxButton* ClearButton() const { return clear; }
  wxButton* NewFileButton() const { return newFile; }

 private:
  void OnClearMemory(wxCommandEvent& event);
  void OnCreateNewFile(wxCommandEvent& event);
  void OnDownload(wxCommandEvent& event);
  void OnPreviousPage(wxCommandEvent& event);
  void OnNextPage(wxCommandEvent& event);
  void OnFileSelection(wxCommandEvent& event);
  void StartMemDownload(const std::vector<int>& positions);
  void PostPageRequest(int pageIndex);
  std::vector<int> SelectedRows() const;

  cFilePage page;
  bool restartClock = false;
  bool downloadRunning = false;
  cSyncDeviceTimePanel* timePanel = nullptr;
  cDeviceValueViewField* fileCount = nullptr;
  cDeviceValueViewField* fileNumber = nullptr;
  cStaticText* pageLine = nullptr;
  wxListBox* files = nullptr;
  wxBitmapButton* previous = nullptr;
  wxBitmapButton* next = nullptr;
  wxButton* download = nullptr;
  wxButton* clear = nullptr;
  wxButton* newFile = nullptr;
};

// The page arrows: 8 x 15 pixels on a transparent ground, black, or grey when disabled.
wxBitmap PageArrowBitmap(bool left, bool disabled);
