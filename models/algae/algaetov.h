// The algae fluorometers on the second bus generation: a light panel (on/off, intensity and red, green, blue
// and white shares), a stirrer, a pump, eight control outputs, and oxygen, pH and auxiliary sensor inputs.
// cSorvTov holds the family's behaviour; cPilvoTov only names itself; cOmbrelTov adds an auxiliary channel
// and the device clock "AR".
//   the commands: the "LP" switch and the flag bits ("H"), numeric settings ("C", "I"), sensor
//   calibrations ("B80"-"B85")                                                                  commands.cpp
//   the replies: state "S", result "R", the online values, the failed exchange, the clock "AR"   replies.cpp
// Construction, settings list, value lists, the models and their makers: algaetov.cpp.
#pragma once
#include <cstdint>
#include <string>

#include "devices/bustov/bustov.h"

// Request ids of this family's polls besides the decoded ones of cBusTov.
enum : int {
  algaeIdClock = 5,  // "AR"
};

class cSorvTov : public cBusTov2 {
 public:
  cSorvTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
           const wxString& comment, int spare, bool cwOmitted, bool subscribe);

  // --- Device and fluorometer operations -----------------------------------------------------------------
  // A failed exchange loses the device; the model's fields of "S" and "R", then the bus fluorometer's.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // As every fluorometer: the bus's pass-through bookkeeping has nothing to forget here.
  void Virtualize() override;
  // The stirrer, pump, light-panel and control status variables and the light-panel and stirrer settings.
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  wxString ModelName() const override { return "SORV-TOV"; }
  // It keeps a clock of its own, which it drives alone as the only live device.
  bool CanDriveClock() const override { return true; }

  // --- Commands (commands.cpp) ---------------------------------------------------------------------------
  // The light panel "LP"; every other switch as on the bus fluorometer.
  void SetSwitchSetting(const wxString& name, int value) override;
  // A status flag changed from the bus: its bit of register 12 or 1a.
  void ApplyStatusValue(const wxString& name, int value) override;
  void SetNumericSetting(const wxString& name, int value) override;
  // Also the sensor calibrations asked for on the SettingsAdmin channel.
  void OnPlainCommand(cCommand* command) override;

  // --- Replies (replies.cpp) -----------------------------------------------------------------------------
  // Oxygen, pH and conductivity from the status item.
  void AddModelOnlineValues(const wxString& statusItem) override;

 protected:
  // A command acknowledged with the empty frame; its answer is not decoded.
  void SendAcknowledged(const std::string& command);
  // A failed exchange: the jobs cancelled and the device reported lost. False for an accepted one.
  bool LoseOnFailure(int status);
  void DecodeState(const wxString& answer);
  void DecodeResult(const wxString& answer);
};

class cPilvoTov : public cSorvTov {
 public:
  cPilvoTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
            bool cwOmitted);
  wxString ModelName() const override { return "PILVO-TOV"; }
};

class cOmbrelTov : public cSorvTov {
 public:
  cOmbrelTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
             bool cwOmitted);

  // The auxiliary value of "R" and the clock reply, then the family's decoding.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  std::vector<int> GetValueIds() const override;
  wxString ModelName() const override { return "OMBREL-TOV"; }
  // Also the device clock, once one has been read.
  cCommandList GetStateCommands() override;
  // Listed by the memory page as a stored-file device, though it takes none of the memory commands.
  bool HasMemory() const override { return true; }
  int MemoryKind() const override { return 2; }
  // The bus fluorometer's tick, then the clock poll 50 ticks after each clock reply.
  void OnSlowTick() override;
  // The family's online values, then the auxiliary channel.
  void AddModelOnlineValues(const wxString& statusItem) override;

  int ClockPollCounter() const { return clockPollCounter; }
  bool HasDeviceClock() const { return deviceClockValid; }
  int64_t DeviceClockMs() const { return deviceClockMs; }

 private:
  void DecodeClock(const wxString& answer);
  // "DeviceDate" and "DeviceTime" of the clock for the device number given, date or time first.
  cCommandList DeviceClockCommands(int device, bool dateFirst) const;

  int clockPollCounter = 48;  // slow ticks since the last clock reply; -1 while a poll is outstanding
  bool deviceClockValid = false;
  int64_t deviceClockMs = 0;  // the device's second count as ms; shown as UTC calendar time
};

// Makes the algae models known to the device factory; the program calls it once at start-up.
void RegisterAlgaeModels();
