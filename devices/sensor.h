// One probe plugged into a bus fluorometer: the settings and status variables it brings to its device, its
// calibration variable, and how it reads its calibration data and error flags.
#pragma once
#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/commandprocessor.h"
#include "core/variabledefinition.h"

class cDevice;

// Constructed unsubscribed: the processor base only sends the warnings a sensor posts.
class cSensor : public cCommandProcessor {
 public:
  // kind 0-12; the id text is the probe's two-character id on the instrument, empty for some kinds.
  cSensor(int kind, const std::string& idText, cDevice* device, const wxString& calibrationVariable);

  // A flag that comes from the bus as the value of the calibration variable.
  virtual void SetFlag(int value) = 0;
  // The instrument's error-flag byte for this probe.
  virtual void CheckErrorFlags(unsigned char flags);
  // The calibration data that the instrument returned for this probe.
  virtual void ParseCalibrationReply(const std::string& data);

  // Brings the settings and then the status variables to the owning device; a device skips names it has.
  void RegisterVariables();

  int Kind() const { return kind; }
  const std::string& IdText() const { return idText; }
  const wxString& CalibrationVariable() const { return calibrationVariable; }
  cDevice* Device() const { return device; }
  bool RequestFlag() const { return requestFlag; }
  // What RegisterVariables brings, in its order.
  const cVariableDefinitionArray& Definitions() const { return definitions; }
  const wxArrayString& StatusNames() const { return statusNames; }

  // One watched bit of an error-flag byte: its status variable, and the texts that follow the owning
  // device's model name in the warning when the bit becomes set and when it clears.
  struct cErrorBit {
    int bit;
    const char* statusName;
    const char* setText;
    const char* clearText;
  };

 protected:
  // The scheme of every class that watches error flags: the presence status variable takes its value on
  // every call; each watched bit that differs from its stored state is stored, set as its status variable
  // and reported (level 2 when it became set, 0 when it cleared), in the order of the rows. An unchanged
  // bit says nothing, so a bit that stays clear from the start never reports "ok".
  void ReportErrorFlags(unsigned char flags, const wxString& presenceName, int presenceValue, const cErrorBit* bits,
                        bool* stored, int count);

  cVariableDefinitionArray definitions;
  wxArrayString statusNames;
  // While set, the device asks the instrument for this probe's calibration data with every status poll.
  bool requestFlag = false;

 private:
  int kind;
  std::string idText;
  cDevice* device;  // not owned
  wxString calibrationVariable;
};
