// The second-generation bus fluorometers that keep their measurements in numbered files: cDownloadVell2Tov
// adds the file store to cBasicVell2Tov through cFileDownloadHelper, and the models on it add little.
// The instrument reports its memory with "MI", lists its files page by page with "ML" and hands out datasets
// with "MR"; bit 7 of byte 21 of the status reply "O" says that its file list changed.
// Its files: downloadtov.cpp (the class, the memory commands and replies), datasets.cpp (datasets to records,
// curve and chart marks, progress), spectrum.cpp (the spectrometer record), models.cpp (the models on the
// base, their network settings and logger upload, and their makers), karsel2tov.cpp (the depth model) and
// fenrotov.cpp (the algae reference sets).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/filedownloadhelper.h"
#include "models/bus2/vell2tov.h"

struct cModelArguments;
class cSatMeasure;

// Curve kinds of the low four bits of a stored pulse's status byte; every other value is no curve.
enum : int {
  fdCurveNone = 1,
  fdLightCurveFirst = 3,
  fdLightCurveLast = 4,
  fdInductionCurveFirst = 5,
  fdInductionCurveLast = 6,
};

class cDownloadVell2Tov : public cBasicVell2Tov, public cFileDownloadHelper {
 public:
  // Built only for the models on it; the models build the settings list.
  cDownloadVell2Tov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                    const wxString& comment, int spare, bool cwOmitted);

  // --- Device operations (downloadtov.cpp) ---------------------------------------------------------------
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // A running download ends (at once when no "MR" is pending) and the file list is forgotten.
  void Virtualize() override;
  // Adds the memory-info poll and the chart resolution 500.
  void BuildSettingsList() override;
  // "ProgressWindowAborted" ends a running download after its pending "MR".
  void OnPlainCommand(cCommand* command) override;
  // Channel 17 for this device: "SendMemParameters", "GetPageDetails", "CreateNewFile", "MemDownload",
  // "MemDownloadAll".
  void OnVariableCommand(cVarCommand* command) override;
  bool HasMemory() const override { return true; }
  int MemoryKind() const override { return 2; }
  // Also the live "XS" reply.

  // --- State read by the tests ---------------------------------------------------------------------------
  int64_t LastRecordTime() const { return lastRecordTime; }
  int StoredCurveKind() const { return curveKind; }
  int StoredFo() const { return storedFo; }
  int StoredFm() const { return storedFm; }

 protected:
  // --- The download engine's hooks: requests and lists (downloadtov.cpp) --------------------------------
  void AnnounceFileCount() override;
  void ShowFileList(const wxArrayString& lines) override;
  void RequestFileList(int page) override;
  wxString GetModelName() const override { return ModelName(); }
  void RequestFileData(int address) override;
  void WarnIncompleteDownload(const wxString& text) override;
  bool StoredClockIsLocal() const override { return ClockUsesLocalTime(); }
  // The queue is filled and the progress window opened with its size; an empty selection is an error.
  void StartDownload(const std::vector<int>& indices);
  void PollMemory(const std::string& command, int timeout = 0);
  // The logger upload of "SarnDABatchUpload:" for the models that take logger programs: every token one
  // echoed bus command, in order. True when the command was one (sent or refused).
  bool UploadLoggerProgram(cCommand* command);

  // --- Datasets to records (datasets.cpp) ----------------------------------------------------------------
  void OnFluorescenceDataset(const wxString& payload) override;
  void OnSpectrumDataset(const wxString& payload) override;
  void OnAlgaeDataset(const wxString& payload) override;
  void OnPorometerDataset(const wxString& payload) override;
  void StepProgress() override;
  void OnFileStarted(std::unique_ptr<cSync> header) override;
  void OnTextRecord(int64_t time, const wxString& text) override;
  void OnFileFinished() override;
  void OnDownloadFinished() override;
  // A stored time field (8 hex digits of seconds) as a record time by the instrument's clock.
  int64_t StoredTime(const wxString& text, size_t from) const;
  // The curve marks between the previous pulse and this one.
  void PostCurveMarks(int kind, int status, int64_t time);
  void PostSync(int64_t time, int kind, const wxString& description);
  // The entry to the data object, then one step of the progress window.
  void DeliverDownloadedEntry(std::unique_ptr<cDataEntry> entry);
  // The pulse's extra values in the order of the ids, which start as the extra result ids; a pH value of a
  // device without the pH module attaches it and adds its id.
  std::vector<int32_t> StoredExtraValues(const std::vector<int32_t>& fixed, int length, const wxString& body,
                                         std::vector<int32_t>& ids);
  void ResetFileState();

  // Per-file state of the download.
  int64_t lastRecordTime = 0;  // the last pulse, comment or file header of the current file; 0 for none
  int curveKind = fdCurveNone;  // of the last pulse
  int storedFo = NO_VALUE;      // of the last Fo/Fm determination of the current file
  int storedFm = NO_VALUE;
  bool fileHeaderSeen = false;  // a file's header came, so its end has marks to close
};

// Model 26, with the extended hardware.
class cVell2Tov : public cDownloadVell2Tov {
 public:
  cVell2Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
            bool cwOmitted);
  wxString ModelName() const override { return "VELL-TOV-II"; }
  bool SupportsCIEightAndNine() const override { return firmwareVersion > 168; }
  bool ReportsMeasureNumber() const override { return true; }
};

// Model 31: its online values leave out the sensor-module and auxiliary ids.
class cTeskorTov : public cDownloadVell2Tov {
 public:
  cTeskorTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
             bool cwOmitted);
  std::vector<int> GetValueIds() const override;
  wxString ModelName() const override { return "SORV-TOV"; }
};

// Model 40, built by the factory, which builds its settings list.
class cTarvikTov : public cDownloadVell2Tov {
 public:
  using cDownloadVell2Tov::cDownloadVell2Tov;
  wxString ModelName() const override { return "TARVIK-TOV"; }
};

// Model 29 (types 29, 30, 33 and 34): its clock keeps UTC; it takes logger programs.
class cLunTov : public cDownloadVell2Tov {
 public:
  using cDownloadVell2Tov::cDownloadVell2Tov;
  wxString ModelName() const override { return "LUN-TOV"; }
  bool ClockUsesLocalTime() const override { return false; }
  void OnPlainCommand(cCommand* command) override;
};

// Model 36 with a file store (type 39): network and upload settings, logger programs, a UTC clock.
class cGorveTovS : public cDownloadVell2Tov {
 public:
  using cDownloadVell2Tov::cDownloadVell2Tov;
  wxString ModelName() const override { return "WOLDE-TOV"; }
  bool ClockUsesLocalTime() const override { return false; }
  bool HasDeviceVariable(const wxString& name) const override { return name == "Pseudo_Wifi"; }
  void OnPlainCommand(cCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  // "KZ" with the four fields, each padded with zero bytes; false (nothing sent) when a value is too long.
  bool SendNetworkSettings();
  const std::string& NetworkSetting(int field) const { return network[size_t(field)]; }

 private:
  std::string network[4];  // SSID, WiFi password, upload account, upload password
};

// Model 27 with a depth sensor: the live depth of "O", the depth of every result, the offset "DEPTHO" ("Id2")
// and "DEPTHOZ", which takes the current depth as the new zero (karsel2tov.cpp).
class cKarsel2Tov : public cDownloadVell2Tov {
 public:
  cKarsel2Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
              int spare, bool cwOmitted);
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  void SetNumericSetting(const wxString& name, int value) override;
  void OnPlainCommand(cCommand* command) override;
  wxString ModelName() const override { return "KARSEL-TOV-II"; }
  int DepthReading() const { return depthReading; }

 private:
  void SendDepthOffset(int value);
  void ZeroDepth();

  int depthReading = NO_VALUE;  // of the last status reply, in tenths of a metre
};

// Model 37, the water fluorometer that keeps three algae reference sets (CYANO, GREEN, BROWN): read with "XC"
// and "XCNR", written with "XCS", "XCC0n", "KF002301" and "XCNW", reset with "B66" (fenrotov.cpp).
class cFenroTov : public cDownloadVell2Tov {
 public:
  cFenroTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
            bool cwOmitted);
  // The last one gone shows the sensor values that the model hides again.
  ~cFenroTov() override;
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void BuildSettingsList() override;
  std::vector<int> GetValueIdsReduced() const override;
  void SetNumericSetting(const wxString& name, int value) override;
  bool HasDeviceVariable(const wxString& name) const override { return name == "Pseudo_Autogain"; }
  // The main window builds its control and sensor pages hidden and offers them in the View menu.
  bool HasAlgaeSettings() const override { return true; }
  // "ALGAE_REF_RESET".
  void OnPlainCommand(cCommand* command) override;
  // Reference spectra and comments for this device.
  void OnVariableCommand(cVarCommand* command) override;
  wxString ModelName() const override { return "FENRO-TOV-II"; }
  cCommandList GetStateCommands() override;
  void StartupQueries() override;
  bool ReportsMeasureNumber() const override { return true; }
  bool HasMlcolSettings() const override { return true; }
  const wxString& ReferenceComment(int group) const { return comments[size_t(group)]; }

 private:
  // A spectrum or comment of the settings page reaches this instrument only: for its number, or for every
  // device while it is current.
  bool ForThisDevice(const cVarCommand& command) const;
  void WriteReferenceSpectrum(const wxString& group, const cVarCommand& command);
  void WriteReferenceComment(const wxString& group, const wxString& text);
  void DecodeReferenceComments(const wxString& answer);
  void PostComments();
  cCommandList CommentCommands() const;
  void Echoed(const std::string& command);

  wxString comments[3];  // CYANO, GREEN, BROWN
};

// Makers for the factory (registered by RegisterDownloadModels, downloadmodels.h).
cDevice* MakeVell2Tov(const cModelArguments& arguments);
cDevice* MakeTeskorTov(const cModelArguments& arguments);
cDevice* MakeTarvikTov(const cModelArguments& arguments);
cDevice* MakeLunTov(const cModelArguments& arguments);
cDevice* MakeGorveTovS(const cModelArguments& arguments);
cDevice* MakeKarsel2Tov(const cModelArguments& arguments);
cDevice* MakeFenroTov(const cModelArguments& arguments);

