// The data object with the file operations that involve the user: opening a data file (native, the older
// text export or chart file) through a dialog, loading a named file, saving under a chosen name, clearing
// after the unsaved-data question, the record file, removing a chart record and arming a merge.
#pragma once
#include <string>
#include <wx/string.h>

#include "data/data.h"
#include "data/dataprompts.h"
#include "data/datafilereader.h"

class wxConfigBase;
class cLoadDevices;

class cWinData : public cData {
 public:
  // None of the three is owned. config null: the process's configuration object.
  cWinData(cDataPrompts& prompts, cLoadDevices& devices, cDataTimer& timer, wxConfigBase* config = nullptr);

  // True when a file was read.
  bool LoadWithDialog(wxWindow* parent);
  bool LoadFile(const wxString& path);
  // True when the data set was saved.
  bool SaveAs(wxWindow* parent);
  // False when nothing was cleared (cancelled).
  bool ClearWithQuestion(wxWindow* parent, bool force);
  bool AskClearData(wxWindow* window, bool withoutQuestion) override {
    return ClearWithQuestion(window, withoutQuestion);
  }
  void WarnDeviceTypeConflict(int deviceNumber, int fileType, int connectedType) override;

  // The question before the program ends; true when closing may go on (saved, or the data given up).
  bool AskSaveBeforeExit(wxWindow* parent) {
    return AskUnsavedData(parent, "Exit",
                          "The current data has not been saved.\nDo you want to save before leaving Quorvantel-3?");
  }

  bool StartRecordFile(wxWindow* parent, const wxString& folder);
  bool SelectRecordFileDirectory(wxWindow* parent);

  // chartType 0 (the saturation-pulse chart) only; chartNumber counts the chart starts from 0.
  void RemoveChartRecord(wxWindow* parent, int chartNumber, int chartType);
  // True when the merge is armed.
  bool MergeMeasures(wxWindow* parent);

 private:
  // Yes saves (asking again when that fails), No goes on, Cancel ends with false.
  bool AskUnsavedData(wxWindow* parent, const wxString& caption, const wxString& text);
  bool ReadNative(const wxString& path, const cFieldTable& table, cLoadProgress* progress);
  void PostLoaded(const wxString& path);
  wxConfigBase& Config() const;

  cDataPrompts& prompts;
  cLoadDevices& loadDevices;
  cDataTimer& timer;
  wxConfigBase* config;
};

// The text of a data file, UTF-8 (with or without byte-order mark) when it is valid UTF-8, else Windows-1252,
// cut into lines at CR LF, LF or CR.
wxArrayString DataFileLines(const std::string& bytes);
// The test of a first line for the native format: more than 4 fields after splitting at ";" (empty ones
// dropped), the first two not blank, the third "D" or "V".
bool IsNativeDataLine(const wxString& line);
// The first line of the older text export.
bool IsTextExportHeader(const wxString& line);
