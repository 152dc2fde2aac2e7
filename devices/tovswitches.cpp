// SetSwitchSetting: the one road by which a requested switch change reaches a fluorometer. It decides by
// the name which command carries the change, sends it, stores and announces the new value and, for most
// switches, marks the next differing status report as a stale echo to be dropped.
#include "devices/tov.h"
#include "devices/tovfirmware.h"

namespace {

// What a switch change does, step by step: send the instrument's command, store the new value, post it on
// the Status channel, and mark the next differing status report as a stale echo to be dropped.
enum eSwitchSteps {
  ss_Direct,         // a register bit sent on every request: send, store, post the stored value; no echo
  ss_Always,         // send, store, post the stored value, echo; also when unchanged
  ss_SendFirst,      // when changed: send, store, post, echo
  ss_StoreFirst,     // when changed: store, send, post, echo
  ss_AnnounceFirst,  // when changed: store, post, echo, send
  ss_Pulse,          // only on, and not while a pulse is set: the pulse starts, store, post, echo
  ss_FoFm,           // only on, and only while no pulse is set: store, post, echo, the Fo/Fm run starts
};
struct cSwitchRow {
  const char* name;
  eSwitchSteps steps;
  void (cTov::*send)(bool);  // the command of the switch, for the steps that send one
  int firmware;              // ss_Direct: the first firmware that has the bit
  bool farRedOnly;           // ignored by a device without far red
};
const cSwitchRow kSwitches[] = {
    // clang-format off
  {"FOFM",         ss_FoFm,          nullptr,                        0,                   false},
  {"EPAR",         ss_Always,        &cTov::SendSwitchEPAR,          0,                   false},
  {"DAY",          ss_Direct,        nullptr,                        fwSettingsExtension, false},
  {"LC_FOFM",      ss_Direct,        nullptr,                        0,                   false},
  {"IC_FOFM",      ss_Direct,        nullptr,                        0,                   false},
  {"PUMP",         ss_Direct,        nullptr,                        fwPump,              false},
  {"SLO",          ss_Direct,        nullptr,                        fwSlowSwitch,        false},
  {"S",            ss_Pulse,         nullptr,                        0,                   false},
  {"M",            ss_SendFirst,     &cTov::SendSwitchM,             0,                   false},
  {"MLF",          ss_SendFirst,     &cTov::SendSwitchMLF,           0,                   false},
  {"MLB",          ss_SendFirst,     &cTov::SendSwitchMLB,           0,                   false},
  {"AUTO64HZ",     ss_SendFirst,     &cTov::SendSwitchAutoFrequency, 0,                   false},
  {"AUTO100KHZ",   ss_SendFirst,     &cTov::SendSwitchAutoFrequency, 0,                   false},
  {"D",            ss_SendFirst,     &cTov::SendSwitchD,             0,                   false},
  {"PM",           ss_SendFirst,     &cTov::SendSwitchPM,            0,                   false},
  {"MPA",          ss_StoreFirst,    &cTov::SendSwitchMPA,           0,                   false},
  {"FR",           ss_SendFirst,     &cTov::SendSwitchFR,            0,                   true},
  {"A",            ss_SendFirst,     &cTov::SendSwitchA,             0,                   false},
  {"AY",           ss_StoreFirst,    &cTov::SendSwitchAY,            0,                   false},
  {"BEEP",         ss_AnnounceFirst, &cTov::SendSwitchBEEP,          0,                   false},
  {"SPEC_SATHOOK", ss_AnnounceFirst, &cTov::SendSwitchSPEC_SATHOOK,  0,                   false},
  {"ACTHAL",       ss_AnnounceFirst, &cTov::SendSwitchACTHAL,        0,                   false},
  {"SATACTLED",    ss_AnnounceFirst, &cTov::SendSwitchSATACTLED,     0,                   false},
  {"FOM",          ss_StoreFirst,    &cTov::SendSwitchFOM,           0,                   false},
    // clang-format on
};

// The curve switches: the start the switch sends, whether it runs the light curve (else the induction
// curve) and whether recovery steps follow it.
struct cCurveSwitch {
  const char* name;
  void (cTov::*start)();
  bool light;
  bool recovery;
};
const cCurveSwitch kCurveSwitches[] = {
    // clang-format off
  {"LC",  &cTov::StartLightCurve,                 true,  false},
  {"LCR", &cTov::StartLightCurveWithRecovery,     true,  true},
  {"IC",  &cTov::StartInductionCurve,             false, false},
  {"ICR", &cTov::StartInductionCurveWithRecovery, false, true},
    // clang-format on
};

template <class Row, size_t n>
const Row* FindByName(const Row (&rows)[n], const wxString& name) {
  for (const Row& row : rows)
    if (name == row.name) return &row;
  return nullptr;
}

bool InStoreIgnoringCase(const wxArrayString& names, const wxString& name) {
  for (const wxString& stored : names)
    if (stored.IsSameAs(name, false)) return true;
  return false;
}

}  // namespace

void cTov::SetSwitchSetting(const wxString& name, int value) {
  if (isVirtual || !InStoreIgnoringCase(switchNames, name)) return;
  if (const cCurveSwitch* curve = FindByName(kCurveSwitches, name)) {
    if (value != SettingValue(name)) SwitchCurve(name, value != 0, curve->start, curve->light, curve->recovery);
    return;
  }
  const cSwitchRow* row = FindByName(kSwitches, name);
  if (!row || (row->farRedOnly && !farRed)) return;
  const bool on = value != 0;
  auto send = [&] {
    (this->*row->send)(on);
  };
  const bool unchanged = value == SettingValue(name);
  switch (row->steps) {
    case ss_Direct:
      if (firmwareVersion < row->firmware) return;
      SendDirectSwitch(name, on);
      StoreSwitchQuietly(name, value);
      PostSwitch(name, SettingValue(name));
      return;
    case ss_Always:
      send();
      StoreSwitchQuietly(name, value);
      PostSwitch(name, SettingValue(name));
      break;
    case ss_Pulse:
      if (value != 1 || SettingValue("S") == 1) return;
      StartSaturationPulse();
      StoreSwitchQuietly(name, 1);
      PostSwitch(name, 1);
      MarkSwitchEchoPending(name);
      watchdogCount = 0;
      return;
    case ss_FoFm:
      if (value != 1 || SettingValue("S") != 0) return;
      StoreSwitchQuietly(name, 1);
      PostSwitch(name, 1);
      MarkSwitchEchoPending(name);
      StartFoFm();
      watchdogCount = 0;
      return;
    case ss_SendFirst:
      if (unchanged) return;
      send();
      StoreSwitchQuietly(name, value);
      PostSwitch(name, value);
      break;
    case ss_StoreFirst:
      if (unchanged) return;
      StoreSwitchQuietly(name, value);
      send();
      PostSwitch(name, value);
      break;
    case ss_AnnounceFirst:
      if (unchanged) return;
      StoreSwitchQuietly(name, value);
      PostSwitch(name, value);
      MarkSwitchEchoPending(name);
      send();
      return;
  }
  MarkSwitchEchoPending(name);
}

void cTov::SwitchCurve(const wxString& name, bool on, void (cTov::*start)(), bool light, bool recovery) {
  runningCurve.clear();
  if (on) {
    (this->*start)();
    if (recovery) {
      StoreSwitchQuietly("MAINCURVERUNN", 1);
      PostSwitch("MAINCURVERUNN", 1);
    }
    StoreSwitchQuietly(name, 1);
    PostSwitch(name, 1);
    const int steps =
        (light ? LightCurveStepCount() : InductionCurveStepCount()) + (recovery ? RecoveryStepCount() : 0);
    if (current) PostPlainCommand(wxString::Format("ProgressNumber=%d", steps), false);
  } else {
    StopCurve();
    StoreSwitchQuietly(name, 0);
    PostSwitch(name, 0);
    if (IndexOfSetting("MAINCURVERUNN") >= 0 && SettingValue("MAINCURVERUNN") != 0) {
      StoreSwitchQuietly("MAINCURVERUNN", 0);
      PostSwitch("MAINCURVERUNN", 0);
    }
    if (current) PostPlainCommand("ProgressNumber=0", false);
  }
  MarkSwitchEchoPending(name);
}

void cTov::StoreSwitchQuietly(const wxString& name, int value) {
  const int index = IndexOfSetting(name);
  if (index >= 0) switchValues[index] = value;
}

void cTov::SendSwitchM(bool) {}
void cTov::SendSwitchMLF(bool) {}
void cTov::SendSwitchA(bool) {}
void cTov::SendSwitchFR(bool) {}
void cTov::SendSwitchMLB(bool) {}
void cTov::SendSwitchD(bool) {}
void cTov::SendSwitchEPAR(bool) {}
void cTov::SendSwitchPM(bool) {}
void cTov::SendSwitchMPA(bool) {}
void cTov::SendSwitchAY(bool) {}
void cTov::StartLightCurve() {}
void cTov::StartLightCurveWithRecovery() {}
void cTov::StartInductionCurve() {}
void cTov::StartInductionCurveWithRecovery() {}
void cTov::SendSwitchBEEP(bool) {}
void cTov::SendSwitchSPEC_SATHOOK(bool) {}
void cTov::SendSwitchFOM(bool) {}
void cTov::SendSwitchACTHAL(bool) {}
void cTov::SendSwitchSATACTLED(bool) {}
void cTov::StopCurve() {}
void cTov::StartFoFm() {}
void cTov::SendSwitchAutoFrequency(bool) {}
void cTov::SendDirectSwitch(const wxString&, bool) {}
