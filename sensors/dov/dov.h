// The Dov output module on the addressed bus: four DALI lighting channels, each on or off with a brightness,
// and four digital outputs on or off. All eight are read ("LR") when the settings list is built; a change in
// the settings switches ("LS") or dims ("LV") its channel and is not read back. No timer, no poll.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <wx/string.h>

#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/otherletters.h"
#include "devices/replyshapes.h"

inline constexpr int kDovModel = 16;

class cDov : public cDevice {
 public:
  cDov(int portIndex, bool isVirtual, int deviceNumber, const wxString& comment, bool cwOmitted);

  // A failed read loses the module; an "LR" answer sets its channel's settings; a read answered with other
  // letters goes out again.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  int DeviceCategory() const override { return 4; }
  // DALION1-4, DIGION1-4, DALIVAL1-4, and the reads of the eight channels.
  void BuildSettingsList() override;
  // DALIONn and DIGIONn as "LS".
  void ApplyStatusValue(const wxString& name, int value) override;
  // DALIVALn as "LV".
  void SetNumericSetting(const wxString& name, int value) override;
  wxString ModelName() const override { return "DOV"; }

 private:
  void QueueRead(const std::string& command);

  cOtherLettersRetry otherLetters;
  // The length of the channel replies this module sends, which its reads' jobs check each reply against; the
  // jobs share it, so that a job still queued when the module goes keeps it alive.
  std::shared_ptr<cReplyShapes> replyShapes;
};

// The module's level (55-255) of a brightness in tenths of a percent (200-1000), and back.
int DovLevel(int tenths);
int DovTenths(int level);

cDevice* MakeDov(const cModelArguments& arguments);
