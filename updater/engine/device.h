// The update program's device objects: one per found device, knowing its type, address, port, reported
// version and mode, the bootloader kind of its model and the image carried for it.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

namespace fwupdate {

enum DeviceMode { Bootloader = 0, UncryptedBootloader = 1, Normal = 2, NormalAt255 = 3, Invalid = 4 };

// One row per model: what differs between the models is read here, not branched on.
struct cModelRow {
  int type;
  const char* name;
  const char* id;      // device ID in the version answer; null for none
  int mcuKind;         // bootloader kind and page format; 0 for none
  bool versionListed;  // shown on the firmware-versions page
};

const cModelRow* ModelRow(int type);
// The hex digits of an answer at a position as a number; -1 when the answer is too short.
int HexField(const std::string& text, std::size_t at, std::size_t count);
wxString GetTypeName(int type);
int DeviceTypeFromId(const std::string& id);
bool IsVersionListed(int type);

class cDevice {
 public:
  cDevice(int type, int version, int port, int address, const std::uint8_t* image, unsigned imageLength);
  virtual ~cDevice() = default;

  virtual std::string GetBootloaderCommand() const { return "P"; }
  virtual void ReadDetails();
  virtual bool HasDetails() const { return false; }
  virtual bool UpdateFirmware();
  virtual bool CanChangeAddress() const { return false; }
  virtual bool AfterUpdate(int oldVersion);
  // The commands that the firmware needs after an update from the old to the new version; none for most.
  virtual std::vector<std::string> SettingsAfterUpdate(int oldVersion, int newVersion) const;

  int Type() const { return type; }
  int Address() const { return address; }
  int Port() const { return port; }
  int Version() const { return version; }
  int Mode() const { return mode; }
  int McuKind() const { return mcuKind; }
  unsigned ImageLength() const { return imageLength; }
  void SetAddress(int value) { address = value; }
  void SetMode(int value) { mode = value; }
  void SetVersion(int value) { version = value; }

  wxString TypeName() const { return GetTypeName(type); }
  wxString PortName() const;
  wxString Describe() const;
  // The address at which the bootloader answers: the own one for kinds 12 and 14, else 255.
  int BootAddress() const;
  bool HasImage() const;
  // The image holds one page at least after its head, and whole pages of the device's kind.
  bool ImageFillsPages() const;
  int ImageMcuKind() const;
  int ImageDeviceType() const;
  int ImageVersion() const;
  bool IsVersionSupported() const;
  wxString GetModel();
  wxString GetModelNumber();
  wxString GetSerialNumber();
  wxString GetComment();
  void ReportResult(int result) const;

  bool EnterBootloader();
  // Back in the firmware at the own address. A device whose bootloader answered at 255 without its own address
  // being known is the one device of its type that answers where nothing answered before "E", while nothing
  // answers at 255 any more; it takes that address.
  bool LeaveBootloader();
  bool ChangeAddress(int newAddress);
  bool WriteFactorySettings();
  bool ClearFactorySettings();

  bool WriteFirmwarePages128();
  bool WriteFirmwarePagesKind2();
  bool WriteFirmwarePagesKind12();

 protected:
  // Reads the four detail fields of 20 bytes, each two hex digits a byte, from the answer to the command.
  // order names the field that each of the four becomes.
  enum DetailField { kModel, kModelNumber, kSerialNumber, kComment };
  void ReadDetailFields(const std::string& command, std::size_t minLength, std::size_t first,
                        const DetailField (&order)[4]);
  // The length check, the bar's first step and the erase or init command; the page count, or -1.
  int BeginPageWrite(int first, int pageSize, const wxString& step, int address, const std::string& command,
                     const wxString& failed) const;
  // Kinds 1 and 2: the erase, pages and last page; they differ in page size and numbering.
  bool WriteErasedPages(int pageSize, int numberOffset, int lastNumber);
  // The info page of kinds 12 and 14, with the seconds of the clock.
  std::string InfoPage() const;
  const std::uint8_t* ImageBytes() const { return image; }
  int mcuKind = 0;

 private:
  // How the last LeaveBootloader ended: left, still answering at 255, nowhere found while the line worked,
  // nothing heard on the bus at all, several new devices, one new device that could not be read, or no look
  // at the bus before "E".
  enum LeaveEnd { kLeft, kStillInBootloader, kNotFound, kNothingHeard, kNotToldApart, kUnreadable, kBusNotHeard };
  // The addresses 0-31 of the port that are taken before "E": those heard in the scan and those that answer
  // the look at every other address, which lists the devices it finds; false when the bootloader at 255, the
  // line's witness, stayed silent for the line's wait.
  bool LookBeforeLeaving(std::set<int>& taken) const;
  // Takes the one device of this type that answers where nothing answered before; the addresses of all such
  // devices when there are several. The object changes only once nothing answers at 255 after the search.
  LeaveEnd SearchAfterLeaving(const std::set<int>& before);
  // The error line of a LeaveBootloader that failed, with what a last look at the device can still tell.
  wxString LeaveFailure();
  LeaveEnd leaveEnd = kLeft;
  std::vector<std::pair<int, int>> newDevices;  // address and version (-1: unreadable) of each new device found
  bool detailsRead = false;
  wxString comment, model, modelNumber, serialNumber;
  const std::uint8_t* image;
  unsigned imageLength;
  int type, address, port, version, mode;
};

class cTov : public cDevice {
 public:
  using cDevice::cDevice;
};

class cBusTov : public cTov {
 public:
  cBusTov(int type, int version, int port, int address);
  void ReadDetails() override;
  bool HasDetails() const override { return true; }
  bool CanChangeAddress() const override { return true; }
  bool AfterUpdate(int oldVersion) override;
  std::vector<std::string> SettingsAfterUpdate(int oldVersion, int newVersion) const override;
};

// Bus fluorometers whose bootloader is switched on with "PP".
class cBusTovPP : public cBusTov {
 public:
  using cBusTov::cBusTov;
  std::string GetBootloaderCommand() const override { return "PP"; }
};

#define QV_FW_MODEL(cls, base) \
  class cls : public base {    \
   public:                     \
    using base::base;          \
  };
QV_FW_MODEL(cSarnTov, cBusTov)
QV_FW_MODEL(cWoldeTov, cBusTov)
QV_FW_MODEL(cTarvikTov, cBusTov)
QV_FW_MODEL(cNembTov, cBusTov)
QV_FW_MODEL(cOldSarnTov, cBusTov)
QV_FW_MODEL(cKarsel2Tov, cBusTovPP)
QV_FW_MODEL(cBramel3Tov, cBusTovPP)
QV_FW_MODEL(cSarn3Tov, cBusTovPP)
QV_FW_MODEL(cGorveTov, cBusTovPP)
QV_FW_MODEL(cFenroTov, cBusTovPP)

class cBramelTov : public cBusTov {
 public:
  using cBusTov::cBusTov;
  bool CanChangeAddress() const override { return false; }
};
class cOldBramelTov : public cBusTov {
 public:
  using cBusTov::cBusTov;
  bool CanChangeAddress() const override { return false; }
};

// Carries porometer sub-modules, updated after the device itself.
class cVell2Tov : public cBusTovPP {
 public:
  using cBusTovPP::cBusTovPP;
  bool UpdateFirmware() override;
  bool UpdatePorometerFirmware();
};

class cPex : public cDevice {
 public:
  cPex(int type, int version, int port, int address);
  void ReadDetails() override;
  bool HasDetails() const override { return true; }
  bool CanChangeAddress() const override { return true; }
};
QV_FW_MODEL(cPex300, cPex)
QV_FW_MODEL(cPex485, cPex)
QV_FW_MODEL(cPex485pH, cPex485)
QV_FW_MODEL(cPex500, cPex)

class cPlainDevice : public cDevice {
 public:
  cPlainDevice(int type, int version, int port, int address);
};
QV_FW_MODEL(cSarnDA, cPlainDevice)
QV_FW_MODEL(cDov, cPlainDevice)
QV_FW_MODEL(cMeteo, cPlainDevice)
#undef QV_FW_MODEL

// The object for a version answer of 7 characters, or none for a type without a class.
std::unique_ptr<cDevice> CreateDevice(int port, const std::string& answer);
int DetectMode(const std::string& answer);

}  // namespace fwupdate
