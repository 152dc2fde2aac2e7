// The leaf clip of the second-generation fluorometers (kind 4, id "02"): whether it is attached and its two
// error flags, as status values and warnings. It brings no settings; its calibration answers are dropped.
#pragma once
#include "devices/sensor.h"

class cLeafclip : public cSensor {
 public:
  cLeafclip(const std::string& idText, cDevice* device);

  void SetFlag(int value) override { requestFlag = value != 0; }
  // "LCC" := flags AND 0x80 (128, not 1), then bit 0 ADC error and bit 1 thermocouple error.
  void CheckErrorFlags(unsigned char flags) override;
  void ParseCalibrationReply(const std::string& data) override;

 private:
  bool errorBits[2] = {};  // as the last flag byte had them
};
