// The light meter's identity texts "TR", its settings "SR" and its PAR profiles "XR": the identity and
// comment, the input assignment (written into the data set as a comment when it changes), the numeric and
// on/off settings, and each profile's description, calibration and unit.
#include <string>

#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/varcommand.h"
#include "sensors/pex500/pex500.h"

namespace {

// Decodes three answers of the meter into device fields and posts what listeners must know. The
// decoders cut fields at fixed character positions, two hex digits to a byte. Settings refer to
// profiles by number and quote the descriptions in parProfileDescr, which the profile decoder
// fills, so a comment carries the description held at the moment the settings answer is decoded.
// Inputs, leaf clip and descriptions are compared with the stored value first, and only a change
// is published.
constexpr int kIdentityBytes = 20;
constexpr int kLeafclipCalibrationSlot = 11;
// The comparison is strict, so 14 is the first firmware version whose unit byte is read.
constexpr int kUnitFirmwareAbove = 13;

enum eSettingStore { toVariable, toStatus };

// One row per setting: at is the position of the first of two hex digits in the answer, so BEEP
// with 28 is read from characters 28 and 29.
struct PexSettingField {
  const char* name;
  int at;
  bool isSigned;
  eSettingStore store;
};

// clang-format off
const PexSettingField kSettingFields[] = {
    {"TO",        12, true,  toVariable}, {"LCTO",      14, true,  toVariable}, {"TG",       18, true,  toVariable},
    {"LCTG",      20, true,  toVariable}, {"LCPO",      22, true,  toVariable}, {"LCPG",     24, true,  toVariable},
    {"DISPLAY",   34, false, toVariable}, {"AUTOOFF",   36, false, toStatus},   {"AUTORANGE", 56, false, toStatus},
    {"BEEP",      28, false, toStatus},   {"LED",       30, false, toStatus},   {"DAMP",     46, false, toStatus},
    {"BATT",      26, false, toVariable}, {"RANGE",     54, false, toVariable}, {"TEMPUNIT", 44, false, toVariable},
    {"CW",        38, false, toVariable}, {"SarnLCTG",  72, true,  toVariable}, {"SarnLCTO", 74, true,  toVariable},
    {"SarnLCPO",  16, true,  toVariable}, {"ASHG",      64, true,  toVariable}, {"ASHO",     66, true,  toVariable},
    {"ASTG",      68, true,  toVariable}, {"ASTO",      70, true,  toVariable},
};
// clang-format on

// Bytes up to the first 0, through the code page.
wxString AnswerText(const wxString& answer, size_t at, size_t bytes) {
  return BytesToText(HexToBytesUntilNul(TextToBytes(answer.Mid(at, 2 * bytes))));
}

const char* LeafclipName(int type) { return type == 0 ? "Monitoring LC" : type == 1 ? "Vell-TOV LC" : ""; }

}  // namespace

void cPex500::DecodeIdentity(const wxString& answer) {
  wxString texts[4];
  // Each text takes 40 hex digits, so the four start at 4, 44, 84 and 124.
  for (int i = 0; i < 4; ++i) texts[i] = AnswerText(answer, size_t(4 + 2 * kIdentityBytes * i), kIdentityBytes);
  // The fourth text, the comment, is left out of the trimming and keeps its spaces.
  for (int i = 0; i < 3; ++i) texts[i].Trim(true).Trim(false);
  SetIdentity(texts[0], texts[1], texts[2], true);
  comment = texts[3];
  PostForDeviceAndCurrent(
      [&](int device) { PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", comment, device)); });
}

void cPex500::DecodeSettings(const wxString& answer, int64_t answerTime) {
  wxString note;
  auto addPart = [&](const wxString& part) {
    // The first part brings the device number, later ones a semicolon: "#3 Input 1(PAR): b: ...;
    // Leafclip: Vell-TOV LC".
    note += note.empty() ? wxString::Format("#%d ", deviceNumber) + part : "; " + part;
  };
  for (int input = 1; input <= 2; ++input) {
    // Input 1 is read at 4 and input 2 at 6.
    const int p = ParseHexUnsigned(answer.Mid(size_t(2 + 2 * input), 2));
    int& stored = input == 1 ? par1Sensor : par2Sensor;
    if (p == stored) continue;
    // A change to 0 adds nothing to the comment but is still stored and published below.
    if (p != 0) {
      // Only profiles 1 to 10 have a letter and a description.
      const bool known = p >= 1 && p <= kPex500Profiles;
      // 96 + p gives the letter: profile 1 is "a", profile 10 is "j".
      addPart(wxString::Format("Input %d(PAR): ", input) + (known ? wxString(wxUniChar(96 + p)) : wxString("?")) +
              ": " + (known ? parProfileDescr[size_t(p - 1)] : wxString("?")));
    }
    stored = p;
    if (current) PostCommand(std::make_unique<cVarCommand>(ch_Setting, wxString::Format("PAR%dSENSOR", input), p, -1));
  }
  const int clip = ParseHexUnsigned(answer.Mid(8, 2));
  // leafclipType starts at -1, so the first type decoded counts as a change even when it is 0.
  if (clip != leafclipType) {
    addPart(wxString("Leafclip: ") + LeafclipName(clip));
    leafclipType = clip;
    if (current) PostCommand(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", clip, -1));
  }
  if (!note.empty()) PostComment(answerTime, note);

  for (const PexSettingField& field : kSettingFields) {
    const wxString digits = answer.Mid(size_t(field.at), 2);
    int value = field.isSigned ? ParseHexSigned(digits) : ParseHexUnsigned(digits);
    if (field.store == toStatus) {
      SetStatusValue(field.name, value, true, false, deviceNumber);
      continue;
    }
    if (wxString(field.name) == "CW") {
      // BuildSettingsList registers no cycle interval in this case, so there is no variable to
      // set.
      if (cwOmitted) continue;
      value *= 10;  // the meter counts tens of seconds
    }
    SetVariable(field.name, value, true, false);
  }
}

void cPex500::DecodeProfile(const wxString& answer) {
  const int n = ParseHexUnsigned(answer.Mid(4, 2));
  const int calibration = ParseHexUnsigned(answer.Mid(6, 6));
  // Must come before the range check, which would drop slot 11 because profiles end at 10.
  if (n == kLeafclipCalibrationSlot) {
    SetVariable("SarnLCPC", calibration, true, false);
    return;
  }
  // Keeps n - 1 inside the array of ten descriptions.
  if (n < 1 || n > kPex500Profiles) return;
  wxString description = AnswerText(answer, 12, 8);
  description.Trim(true);
  wxString& stored = parProfileDescr[size_t(n - 1)];
  if (description != stored) {
    stored = description;
    if (current)
      PostCommand(
          std::make_unique<cVarCommand>(ch_Setting, wxString::Format("PARPROFILE%d_DESCR", n), description, -1));
  }
  SetVariable(wxString::Format("PARPROFILE%d_CAL", n), calibration, true, false);
  if (firmwareVersion > kUnitFirmwareAbove)
    SetVariable(wxString::Format("PARUNIT%d", n), ParseHexUnsigned(answer.Mid(28, 2)), true, false);
}
