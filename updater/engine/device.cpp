/*
 * Turns a version answer from the bus into a device object and supplies what the update run asks
 * of it: names, image header fields, state and details. CreateDevice cuts address, ID and version
 * out of the answer and builds the class for the ID's type; the constructors add the MCU kind from
 * modelRows and the embedded image. DetectMode reads the same answer for the device's state.
 * Details are fetched over the port manager on first use and then kept.
 */
#include "updater/engine/device.h"

#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "updater/engine/devicelist.h"
#include "updater/engine/firmwareimages.h"
#include "updater/engine/portmanager.h"

namespace fwupdate {
namespace {

// Rows are found by their type field, not by position. The kind must equal byte 2 of the image or
// UpdateFirmware refuses; it also picks the page writer and the bootloader's address.
constexpr cModelRow modelRows[] = {
    // type  name                  id    kind  listed
    // clang-format off
    {0,  "BramelTov/C",          "00", 0,  false},
    {1,  "SARN-HEAD",            "01", 0,  true},
    {2,  "SARN-HEAD-II",         "41", 1,  true},
    {3,  "WoldeTOV",             "10", 1,  false},
    {4,  "NembTOV",              "70", 1,  false},
    {5,  "SARN-DA",              "88", 2,  true},
    {6,  "unknown device",       nullptr, 0, false},
    {7,  "PEX-300",              "85", 0,  false},
    {8,  "PEX-485pH",            "86", 0,  false},
    {9,  "PEX-500",              "81", 1,  true},
    {10, "Meteorol. Station",    "82", 0,  false},
    {11, "unknown device",       nullptr, 0, false},
    {12, "DOV",                  "84", 0,  false},
    {13, "BRAMEL-TOV-II",        "40", 1,  true},
    {14, "TarvikTOV",            "51", 1,  false},
    {15, "VELL-TOV-II",          "05", 12, true},
    {16, "BRAMEL-TOV-III",       "0a", 12, true},
    {17, "SARN-HEAD-III",        "0d", 14, true},
    {18, "KARSEL-TOV-II",        "06", 12, true},
    {19, "GORVE-TOV",            "11", 14, true},
    {20, "FENRO-TOV-II",         "13", 12, true},
    // clang-format on
};
// Has no row in modelRows and no case in CreateDevice, so such a device is named "unknown device"
// and gets no object.
constexpr int unknownType = 21;

// The order in which device IDs are compared; "80" is known but gives no type of its own.
struct cIdRow {
  const char* id;
  int type;
};
// A type may have two IDs: "10" and "50" both give 3. The comparison is exact, so "0a" gives 16
// but "0A" gives 21.
constexpr cIdRow idOrder[] = {
    // clang-format off
    {"00", 0},  {"01", 1},  {"05", 15}, {"06", 18}, {"0a", 16}, {"0d", 17}, {"11", 19}, {"13", 20},
    {"40", 13}, {"41", 2},  {"10", 3},  {"50", 3},  {"51", 14}, {"70", 4},  {"80", 21}, {"81", 9},
    {"82", 10}, {"84", 12}, {"85", 7},  {"86", 8},  {"88", 5},
    // clang-format on
};

cImage ImageOf(int type) { return EmbeddedImage(type); }

}  // namespace

// Gives -1 when the text ends before the field does. An answer with "05" at 0 and "46" at 5 yields
// address 5 and version 70.
int HexField(const std::string& text, std::size_t at, std::size_t count) {
  return text.size() >= at + count ? ParseHexUnsigned(BytesToText(text.substr(at, count))) : -1;
}

const cModelRow* ModelRow(int type) {
  for (const auto& row : modelRows)
    if (row.type == type) return &row;
  return nullptr;
}

wxString GetTypeName(int type) {
  const cModelRow* row = ModelRow(type);
  return row ? wxString::FromAscii(row->name) : wxString("unknown device");
}

int DeviceTypeFromId(const std::string& id) {
  if (id.size() != 2) return unknownType;
  for (const auto& row : idOrder)
    if (id == row.id) return row.type;
  return unknownType;
}

bool IsVersionListed(int type) {
  const cModelRow* row = ModelRow(type);
  return row && row->versionListed;
}

// A device at 255 starts as NormalAt255, from which EnterBootloader refuses to switch.
cDevice::cDevice(int type, int version, int port, int address, const std::uint8_t* image, unsigned imageLength)
    : image(image),
      imageLength(imageLength),
      type(type),
      address(address),
      port(port),
      version(version),
      mode(address == 255 ? NormalAt255 : Normal) {}

cBusTov::cBusTov(int type, int version, int port, int address)
    : cTov(type, version, port, address, ImageOf(type).data, ImageOf(type).length) {
  // The row is read without a null test, so the type needs one in modelRows; those CreateDevice
  // passes on have it.
  mcuKind = ModelRow(type)->mcuKind;
}

cPex::cPex(int type, int version, int port, int address)
    : cDevice(type, version, port, address, ImageOf(type).data, ImageOf(type).length) {
  mcuKind = ModelRow(type)->mcuKind;
}

cPlainDevice::cPlainDevice(int type, int version, int port, int address)
    : cDevice(type, version, port, address, ImageOf(type).data, ImageOf(type).length) {
  mcuKind = ModelRow(type)->mcuKind;
}

wxString cDevice::PortName() const { return BytesToText(GetPortManager().PortName(port)); }

wxString cDevice::Describe() const {
  return TypeName() + " (" + PortName() + ", Adr: " + FormatFixedPoint(address, 0, false) + ")";
}

// Kinds 12 and 14 keep their own address in the bootloader, so there only the content of an answer
// tells the two states apart.
int cDevice::BootAddress() const { return mcuKind == 12 || mcuKind == 14 ? address : 255; }

// The length is tested first, so the header bytes read here and in the functions below exist.
bool cDevice::HasImage() const { return imageLength > 16 && image && image[0] == 'F' && image[1] == 'W'; }

int cDevice::ImageMcuKind() const { return HasImage() ? image[2] : 0; }

int cDevice::ImageDeviceType() const { return HasImage() ? DeviceTypeFromId(ByteToHexRaw(image[4])) : unknownType; }

int cDevice::ImageVersion() const { return HasImage() ? image[5] : -1; }

// Without an image any version counts as supported; with one of version 70, a device at 71 does
// not.
bool cDevice::IsVersionSupported() const { return imageLength == 0 || version <= ImageVersion(); }

wxString cDevice::GetModel() {
  // A failed read leaves detailsRead false, so the next getter asks the device again.
  if (!detailsRead) ReadDetails();
  return model;
}
wxString cDevice::GetModelNumber() {
  if (!detailsRead) ReadDetails();
  return modelNumber;
}
wxString cDevice::GetSerialNumber() {
  if (!detailsRead) ReadDetails();
  return serialNumber;
}
wxString cDevice::GetComment() {
  if (!detailsRead) ReadDetails();
  return comment;
}

void cDevice::ReportResult(int result) const {
  static const char* const texts[] = {nullptr, ": Timeout", ": BadAnswer", ": Error"};
  if (result >= 1 && result <= 3) GetDevices().OnError(Describe() + texts[result]);
}

void cDevice::ReadDetails() {
  GetDevices().OnWarning(TypeName() + ": Device details not readable for this device");
  // Set although nothing was read, so that the warning comes once and not with every getter.
  detailsRead = true;
}

// Each of the four texts is 20 bytes in hex, 40 digits. With first = 3 they start at 3, 43, 83 and
// 123 and end before 163, the minLength cBusTov passes.
void cDevice::ReadDetailFields(const std::string& command, std::size_t minLength, std::size_t first,
                               const DetailField (&order)[4]) {
  // Indexed by order[k], so the sequence here must match the values of DetailField.
  wxString* const fields[] = {&model, &modelNumber, &serialNumber, &comment};
  std::string answer;
  const int result = GetPortManager().SendWithRetries(port, address, command, answer, 10, 3);
  if (result != kOk) {
    ReportResult(result);
    return;
  }
  // Past the end HexField would give -1, which becomes 0xFF and is dropped as padding: a cut
  // answer would look like empty fields.
  if (answer.size() < minLength) return;
  for (int k = 0; k < 4; ++k) {
    wxString text;
    for (int j = 0; j < 20; ++j) {
      const auto byte = static_cast<std::uint8_t>(HexField(answer, first + 40 * k + 2 * j, 2));
      if (byte != 0x00 && byte != 0xFF) text += CodePageChar(byte);
    }
    *fields[order[k]] = text.Trim(true);
  }
  detailsRead = true;
}

void cBusTov::ReadDetails() { ReadDetailFields("T", 163, 3, {kModelNumber, kSerialNumber, kModel, kComment}); }

void cPex::ReadDetails() { ReadDetailFields("TR", 164, 4, {kModel, kModelNumber, kSerialNumber, kComment}); }

// Returns null for types without a class. The answer needs at least three characters, or substr
// throws.
std::unique_ptr<cDevice> CreateDevice(int port, const std::string& answer) {
  const int address = HexField(answer, 0, 2);
  const int type = DeviceTypeFromId(answer.substr(3, 2));
  const int version = HexField(answer, 5, 2);
  switch (type) {
    case 0: return std::make_unique<cOldBramelTov>(type, version, port, address);
    case 1: return std::make_unique<cOldSarnTov>(type, version, port, address);
    case 2: return std::make_unique<cSarnTov>(type, version, port, address);
    case 3: return std::make_unique<cWoldeTov>(type, version, port, address);
    case 4: return std::make_unique<cNembTov>(type, version, port, address);
    case 5:
      if (address != 0 && address != 255) {
        GetDevices().OnError("Found SarnDA, but device does not have Address 0");
        return nullptr;
      }
      // Built with address 0 even when it answered at 255, so it starts in Normal mode.
      return std::make_unique<cSarnDA>(type, version, port, 0);
    case 7: return std::make_unique<cPex300>(type, version, port, address);
    case 8: return std::make_unique<cPex485pH>(type, version, port, address);
    case 9: return std::make_unique<cPex500>(type, version, port, address);
    case 10: return std::make_unique<cMeteo>(type, version, port, address);
    case 12: return std::make_unique<cDov>(type, version, port, address);
    case 13: return std::make_unique<cBramelTov>(type, version, port, address);
    case 14: return std::make_unique<cTarvikTov>(type, version, port, address);
    case 15: return std::make_unique<cVell2Tov>(type, version, port, address);
    case 16: return std::make_unique<cBramel3Tov>(type, version, port, address);
    case 17: return std::make_unique<cSarn3Tov>(type, version, port, address);
    case 18: return std::make_unique<cKarsel2Tov>(type, version, port, address);
    case 19: return std::make_unique<cGorveTov>(type, version, port, address);
    case 20: return std::make_unique<cFenroTov>(type, version, port, address);
    default: return nullptr;
  }
}

// Needs an answer of at least five characters, as substr(5, 2) throws on a shorter one.
int DetectMode(const std::string& answer) {
  const bool at255 = HexField(answer, 0, 2) == 255;
  if (answer.compare(3, 4, "0000") == 0) return at255 ? UncryptedBootloader : Invalid;
  const std::string version = answer.substr(5, 2);
  if (version == "01") return at255 ? Bootloader : Invalid;
  // Accepted at any address, which is how kinds 12 and 14 are recognised at their own. From
  // address 5, version "02" gives Bootloader, "01" Invalid and "46" Normal.
  if (version == "02" || version == "03") return Bootloader;
  return at255 ? NormalAt255 : Normal;
}

}  // namespace fwupdate
