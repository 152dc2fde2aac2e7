// How the update run reads one bus address when a device has to be told apart from the others: the version
// question asked as leaving the bootloader asks it, where an answer that fails its check is asked again and
// still means that something is there.
#pragma once
#include <string>

namespace fwupdate {

// What a reading heard at its address: nothing, bytes that never made a version answer of the address, or one.
enum class cHeard { kNothing, kUnreadable, kVersion };

struct cReading {
  cHeard heard = cHeard::kNothing;
  std::string answer;  // the version answer, address digits first; empty unless heard is kVersion
  // A version answer of another address that came late, while this one was asked: that address holds a device.
  int lateFrom = -1;
  std::string lateAnswer;
  bool Heard() const { return heard != cHeard::kNothing; }
};

// How long a reading waits where nothing answers: its tries, each given up after its polls when not a byte has
// come. Silence costs every try of every empty address of a bus, so callers choose it by what a miss costs.
struct cSilence {
  int tries;
  int polls;
};

// The readings of the run, by what a miss of each costs.
// The scan's quick probe, the two tries of 3 polls; 255 gets a third, since a bootloader missed there
// would be left waiting while the run reports every device updated.
inline constexpr cSilence scanSilence{2, 3};
inline constexpr cSilence bootAddressSilence{3, 3};
// A bus with a bootloader waiting at 255: each address gets the scan's first try before the image is written and
// its second in the look just before the bootloader is left, so that a device busy for a while is heard in one;
// the second waits 2 polls for a first byte, as a slower answer is still heard as a late one.
inline constexpr cSilence firstOfTwoTries{1, 3};
inline constexpr cSilence secondOfTwoTries{1, 2};
// A bus never scanned (a port of one device) is looked at with both tries at once.
inline constexpr cSilence wholeLook{2, 3};
// After "E": the device that left is missed only when two tries at its address go unanswered.
inline constexpr cSilence searchSilence{2, 2};
// 255 after "E": a first quick question, then leaving the bootloader's own three tries of 5 polls.
inline constexpr cSilence bootloaderGoneQuick{1, 2};
inline constexpr cSilence bootloaderGone{3, 5};

// "V" at the address: each try waits 5 polls for an answer once its first byte has come, and a reading makes up
// to 3 tries. An answer that fails its check is asked again with every try left, whatever the silence allows;
// when none passes, the address still holds something (kUnreadable). A late answer from another address counts
// for neither, and is handed on. Nothing is sent to a port that is not open.
cReading ReadAddress(int port, int address, cSilence silence);

}  // namespace fwupdate
