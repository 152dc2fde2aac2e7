// The oxygen optode of the bus fluorometers (kind 0, id "01"): its measuring interval and calibration
// settings, their read-back with the optode's phase shift, and its error flags as status values and warnings.
#pragma once
#include "devices/sensor.h"

class cOxySensor : public cSensor {
 public:
  cOxySensor(const std::string& idText, cDevice* device);

  void SetFlag(int value) override { requestFlag = value != 0; }
  // "NOOXY" from bit 7 (1 when clear), then bits 0-3: signal low, background, low and high reference.
  void CheckErrorFlags(unsigned char flags) override;
  // Phase shift, then temperature (tenths dropped), pressure, salinity, humidity and the three sources and
  // the output format, 4 hex digits each.
  void ParseCalibrationReply(const std::string& data) override;

 private:
  bool errorBits[4] = {};  // as the last flag byte had them
};
