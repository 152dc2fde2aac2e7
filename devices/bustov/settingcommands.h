// The bus commands that carry a fluorometer's numeric settings and switches, built from the setting's name,
// its value and what the instrument can do; the device objects send them as echoed jobs.
#pragma once
#include <string>
#include <wx/string.h>

// What decides whether and how a numeric setting is sent.
struct cBusSettingTarget {
  int firmware = 0;
  bool farRed = false;            // "FRI", "FRW"
  bool gCapable = false;          // "G"
  bool cwOmitted = false;         // no standard "CW"
  bool hasFzRegister = true;      // "FZ"
  bool ciEightAndNine = false;    // "CI" 8 and 9 sent as they are
  bool secondGeneration = false;  // "LG", "TG" as words, "GA"
};

// One echoed job: the full form carries a tag (the register or the sensor index), is not notified and has
// request id -1; the short form has no tag, is notified and has request id -1. An empty text sends nothing.
struct cBusSettingCommand {
  std::string text;
  std::string tag;
  bool shortForm = false;
};

cBusSettingCommand BusNumericSettingCommand(const wxString& name, int value, const cBusSettingTarget& target);

// The register or flag-word command that switches a bit of the instrument; empty for a name without one.
// "FOFM" has only its start command.
std::string BusSwitchCommand(const wxString& name, bool on);
