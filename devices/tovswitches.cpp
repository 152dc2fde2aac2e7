// SetSwitchSetting: the one road by which a requested switch change reaches a fluorometer. It decides by
// the name which command carries the change, sends it, stores and announces the new value and, for most
// switches, marks the next differing status report as a stale echo to be dropped.
#include "devices/tov.h"
#include "devices/tovfirmware.h"

namespace {

// The register bits sent on every request, changed or not; they leave the echo flag alone.
struct cDirectSwitch {
  const char* name;
  int minimumFirmware;
};
const cDirectSwitch kDirectSwitches[] = {
    // clang-format off
  {"DAY",     fwSettingsExtension},
  {"LC_FOFM", 0},
  {"IC_FOFM", 0},
  {"PUMP",    fwPump},
  {"SLO",     fwSlowSwitch},
    // clang-format on
};

// When a setter runs against storing and announcing the new value.
enum eSetterOrder { soSetterFirst, soStoreFirst, soAnnounceFirst };
struct cSetterSwitch {
  const char* name;
  void (cTov::*send)(bool);
  eSetterOrder order;
};
const cSetterSwitch kSetterSwitches[] = {
    // clang-format off
  {"M",            &cTov::SendSwitchM,             soSetterFirst},
  {"MLF",          &cTov::SendSwitchMLF,           soSetterFirst},
  {"MLB",          &cTov::SendSwitchMLB,           soSetterFirst},
  {"AUTO64HZ",     &cTov::SendSwitchAutoFrequency, soSetterFirst},
  {"AUTO100KHZ",   &cTov::SendSwitchAutoFrequency, soSetterFirst},
  {"D",            &cTov::SendSwitchD,             soSetterFirst},
  {"PM",           &cTov::SendSwitchPM,            soSetterFirst},
  {"MPA",          &cTov::SendSwitchMPA,           soStoreFirst},
  {"FR",           &cTov::SendSwitchFR,            soSetterFirst},
  {"A",            &cTov::SendSwitchA,             soSetterFirst},
  {"AY",           &cTov::SendSwitchAY,            soStoreFirst},
  {"BEEP",         &cTov::SendSwitchBEEP,          soAnnounceFirst},
  {"SPEC_SATHOOK", &cTov::SendSwitchSPEC_SATHOOK,  soAnnounceFirst},
  {"ACTHAL",       &cTov::SendSwitchACTHAL,        soAnnounceFirst},
  {"SATACTLED",    &cTov::SendSwitchSATACTLED,     soAnnounceFirst},
  {"FOM",          &cTov::SendSwitchFOM,           soStoreFirst},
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

const cCurveSwitch* FindCurveSwitch(const wxString& name) {
  for (const cCurveSwitch& curve : kCurveSwitches)
    if (name == curve.name) return &curve;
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
  bool on = value != 0;
  auto store = [this](const wxString& n, int v) {
    int index = IndexOfSetting(n);
    if (index >= 0) switchValues[index] = v;
  };
  if (name == "FOFM") {
    if (value != 1 || SettingValue("S") != 0) return;
    store(name, 1);
    PostSwitch(name, 1);
    MarkSwitchEchoPending(name);
    StartFoFm();
    watchdogCount = 0;
    return;
  }
  if (name == "EPAR") {
    SendSwitchEPAR(on);
    store(name, value);
    PostSwitch(name, SettingValue(name));
    MarkSwitchEchoPending(name);
    return;
  }
  for (const cDirectSwitch& direct : kDirectSwitches) {
    if (name != direct.name) continue;
    if (firmwareVersion < direct.minimumFirmware) return;
    SendDirectSwitch(name, on);
    store(name, value);
    PostSwitch(name, SettingValue(name));
    return;
  }
  if (name == "S") {
    if (value != 1 || SettingValue("S") == 1) return;
    StartSaturationPulse();
    store(name, 1);
    PostSwitch(name, 1);
    MarkSwitchEchoPending(name);
    watchdogCount = 0;
    return;
  }
  for (const cSetterSwitch& setter : kSetterSwitches) {
    if (name != setter.name || (name == "FR" && !farRed)) continue;
    if (value == SettingValue(name)) return;
    switch (setter.order) {
      case soSetterFirst:
        (this->*setter.send)(on);
        store(name, value);
        PostSwitch(name, value);
        break;
      case soStoreFirst:
        store(name, value);
        (this->*setter.send)(on);
        PostSwitch(name, value);
        break;
      case soAnnounceFirst:
        store(name, value);
        PostSwitch(name, value);
        MarkSwitchEchoPending(name);
        (this->*setter.send)(on);
        return;
    }
    MarkSwitchEchoPending(name);
    return;
  }
  const cCurveSwitch* curve = FindCurveSwitch(name);
  if (!curve) return;
  bool light = curve->light;
  bool recovery = curve->recovery;
  if (value == SettingValue(name)) return;
  runningCurve.clear();
  if (on) {
    (this->*curve->start)();
    if (recovery) {
      store("MAINCURVERUNN", 1);
      PostSwitch("MAINCURVERUNN", 1);
    }
    store(name, 1);
    PostSwitch(name, 1);
    int steps = (light ? LightCurveStepCount() : InductionCurveStepCount()) + (recovery ? RecoveryStepCount() : 0);
    if (current) PostPlainCommand(wxString::Format("ProgressNumber=%d", steps), false);
  } else {
    StopCurve();
    store(name, 0);
    PostSwitch(name, 0);
    if (IndexOfSetting("MAINCURVERUNN") >= 0 && SettingValue("MAINCURVERUNN") != 0) {
      store("MAINCURVERUNN", 0);
      PostSwitch("MAINCURVERUNN", 0);
    }
    if (current) PostPlainCommand("ProgressNumber=0", false);
  }
  MarkSwitchEchoPending(name);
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
