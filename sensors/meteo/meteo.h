// The weather station on the addressed bus: polled "O" about once a second, each answer a live record of
// air temperature, wind speed and wind direction, the temperature also posted as a value. It has no
// settings, switches or memory, and never writes to the instrument.
#pragma once
#include <cstdint>
#include <memory>
#include <wx/string.h>

#include "core/globaltimer.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/replyshapes.h"

inline constexpr int kMeteoModel = 14;

class cMeteo : public cDevice, public cGlobalTimer {
 public:
  cMeteo(int portIndex, int deviceNumber, const wxString& comment, bool cwOmitted);
  ~cMeteo() override;

  int DeviceCategory() const override { return 3; }
  wxString ModelName() const override { return "Meteorol. Station"; }
  void Virtualize() override;
  // Found again: the poll cycle starts anew.
  void BuildSettingsList() override;
  // A failed poll loses the station; an "O" answer is filed and arms the next poll.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // The countdown to the next poll.
  void OnSlowTick() override;

  int PollCountdown() const { return pollCountdown; }

 private:
  int pollCountdown = 1;  // 0: no poll pending
  // The length of the answers this station sends, which its polls' jobs check each answer against; the jobs
  // share it, so that a job still queued when the station goes keeps it alive.
  std::shared_ptr<cReplyShapes> replyShapes;
};

cDevice* MakeMeteo(const cModelArguments& arguments);
