// The fixed texts by which the update program names itself and finds the main program.
#pragma once

namespace fwupdate {

constexpr const char* kProgramVersion = "3.40";
constexpr const char* kWindowTitle = "TOV Firmware-Update - V. 3.40";
constexpr const char* kApplicationName = "tov-firmware-update";
constexpr const char* kMainProgramService = "Quorvantel";
constexpr const char* kOwnService = "Quorvantel firmwareupdate";
// The lock that the main program holds, beside its other runs, for as long as it runs.
constexpr const char* kMainProgramPresenceLock = "Quorvantel-3.runs";
constexpr const char* kProblemCaption = "TOV Firmware-Update problem";

}  // namespace fwupdate
