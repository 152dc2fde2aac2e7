// The sensor-configuration item "KS" of the "S" reply: one typed block per attached sensor module or
// configuration group, which attaches the sensor and fills its settings. The block 0x80 carries the network
// and upload passwords: they are kept in memory and posted for the settings page, never traced.
#include "core/tools/bytecodec.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/hexreader.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "devices/bustov/bustov.h"

namespace {

// Only the first device in the run that reports such a module becomes the current channel.
bool pmMadeCurrent = false;
// Kept apart from the flag above, so each of the two module kinds can move the current channel
// once.
bool porometerMadeCurrent = false;

struct TextField {
  const char* name;
  int length;  // hex digits
  // A pointer to member lets one loop fill four different strings of the device.
  std::string cBusTov::*member;
};

}  // namespace

// Walks blocks of two type digits, two length digits and the data, the length counting hex digits.
// For example, "11040001" is type 0x11 with the 4 digits "0001", so ODUNIT becomes 1 and the next
// block starts at 8.
void cBusTov::ParseSensorConfiguration(const wxString& item) {
  size_t p = 0;
  while (p < item.length()) {
    int type = ParseHexUnsigned(item.Mid(p, 2));
    const int32_t length = ParseHexUnsigned(item.Mid(p + 2, 2));
    // Without a usable length the start of the next block is unknown, so the walk ends; blocks
    // already handled keep their effect.
    if (!BlockLengthReadable(item, p, length)) return;
    wxString data = item.Mid(p + 4, length);
    auto word = [&](int index) {
      return static_cast<int>(ParseHexUnsigned(data.Mid(4 * index, 4)));
    };
    auto signedWord = [&](int index) {
      return static_cast<int>(ParseHexSigned(data.Mid(4 * index, 4)));
    };
    switch (type) {
      case 0x50:
        AddSensor(7);
        // Autorange is bit 2 of the first word: 0x0004 gives 1, 0x0003 gives 0.
        SetStatusValue("SPEC_AUTORANGE", (word(0) >> 2) & 0x01, true, false, deviceNumber);
        SetVariable("SPEC_INTTIME", word(1), true, false);
        SetVariable("SPEC_AVG", word(2), true, false);
        SetVariable("SPEC_MODE", word(3), true, false);
        break;
      case 0x11:
        AddSensor(5);
        SetVariable("ODUNIT", word(0), true, false);
        break;
      case 0x21:
        AddSensor(8);
        SetVariable("PMG", word(0), true, false);
        // Settings replies come repeatedly; the flag keeps later ones from taking the channel back
        // after another has been chosen.
        if (!pmMadeCurrent) {
          pmMadeCurrent = true;
          SetCurrentChannel(deviceNumber, false);
        }
        break;
      case 0x20:
        AddSensor(9);
        // The first name carries no number, so the four words go to FTPARCALIB, FTPAR2CALIB,
        // FTPAR3CALIB and FTPAR4CALIB.
        for (int i = 0; i < 4; ++i)
          SetVariable(i == 0 ? wxString("FTPARCALIB") : wxString::Format("FTPAR%dCALIB", i + 1), signedWord(i), true,
                      false);
        break;
      case 0x23: {
        // One byte of flags: 0x25 sets bits 0, 2 and 5, which turns on cyano, brown and the
        // saturation-pulse option and leaves green off.
        int bits = ParseHexUnsigned(data.Mid(0, 2));
        SetVariable("ALGAE_REF_CYANO_ACTIVE", bits & 0x01, true, false);
        SetVariable("ALGAE_REF_GREEN_ACTIVE", (bits >> 1) & 0x01, true, false);
        SetVariable("ALGAE_REF_BROWN_ACTIVE", (bits >> 2) & 0x01, true, false);
        SetVariable("ALGAE_INCLUDE_SAT_PULSE", (bits >> 5) & 0x01, true, false);
        break;
      }
      case 0x80: {
        const TextField fields[] = {{"WIFI_SSID", 64, &cBusTov::networkName},
                                    {"WIFI_PW", 64, &cBusTov::networkPassword},
                                    {"UPLOAD_ACCOUNT", 32, &cBusTov::uploadAccount},
                                    {"UPLOAD_PASSWORD", 32, &cBusTov::uploadPassword}};
        size_t at = 0;
        for (const TextField& field : fields) {
          // The fields start at digits 0, 64, 128 and 160. The position advances by the full field
          // width, whatever the trimming removes. The member keeps the raw bytes, while the posted
          // command carries them converted to text.
          std::string bytes = TrimTrailingNuls(HexToBytesRaw(TextToBytes(data.Mid(at, field.length))));
          at += field.length;
          this->*field.member = bytes;
          PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, field.name, BytesToText(bytes), -1));
        }
        break;
      }
      case 0x30: {
        AddSensor(11);
        // The reader moves on one word per call, so the reads below must stay in the order of the
        // block. The cast to 16 bits makes a word such as 0xFFFF read as -1.
        cHexReader reader(data);
        for (const char* name : {"PORO_FLOW_SP", "PORO_EMISSIVITY", "PORO_LEAFAREA"})
          SetVariable(name, static_cast<int16_t>(reader.ReadWord()), true, false);
        int flags = reader.ReadWord();
        SetVariable("PORO_STABILITY_ACTIVE", flags & 0x01, true, false);
        SetVariable("PORO_GPS_ACTIVE", (flags >> 1) & 0x01, true, false);
        for (const char* name : {"PORO_CO2AMBIENT", "PORO_PRESSUREREF", "PORO_STABILITY_INTERVAL",
                                 "PORO_STABILITY_DELTA", "PORO_STABILITY_TIMEOUT"})
          SetVariable(name, static_cast<int16_t>(reader.ReadWord()), true, false);
        // The tenth word is not used, but it must be read so that the interval comes from the
        // eleventh.
        reader.ReadWord();
        if (HasFeature(fwPorometerInterval))
          SetVariable("PORO_YIELDPLUSPORO_INTERVAL", static_cast<int16_t>(reader.ReadWord()), true, false);
        if (!porometerMadeCurrent) {
          porometerMadeCurrent = true;
          SetCurrentChannel(deviceNumber, false);
        }
        break;
      }
      // An unknown block is skipped by its length and the walk goes on; the trace names its type
      // in decimal, without its data.
      default: WriteTraceLine("Unknown KS sensor type " + std::to_string(type)); break;
    }
    p += 4 + size_t(length);
  }
}
