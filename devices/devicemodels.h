// The model table of the device factory: for every model type the class it makes, how the factory passes
// the caller's arguments to the constructor, and the steps around it. The constructor column is filled by
// the model classes as they are built; a row without a constructor creates nothing, like an unknown type.
#pragma once
#include <wx/string.h>

class cDevice;

// The constructor arguments once the factory has applied the row's argument form.
struct cModelArguments {
  int modelNumber;  // for the rows that call a base constructor with a model number
  int firmwareVersion;
  bool isVirtual;
  int portIndex;
  int deviceNumber;
  wxString comment;
  int spare;
  bool cwOmitted;
};

using cModelMaker = cDevice* (*)(const cModelArguments& arguments);
// Sets the flag of the second-generation family that makes its settings list offer "EPARSEL".
using cEparselSetter = void (*)(cDevice* device);

// How a row hands the caller's arguments on.
enum eModelArgs : int {
  ma_Standard,   // firmware, virtual, port, number, comment, spare, CW omitted false
  ma_SpareZero,  // standard with spare 0
  ma_LoggerCw,   // standard with CW omitted = the collection's logger-first flag
  ma_Logger,     // firmware, virtual, port, comment; number 0
  ma_Sensor,     // port, virtual, comment, number, firmware; CW omitted false
  ma_Station,    // port, number, comment; firmware 0
  ma_Classic,    // the row's type as model number, firmware, virtual, port, number; empty comment, spare 0
  ma_Based,      // a base constructor with the row's model number and the standard arguments
  ma_NoComment,  // standard with an empty comment and spare 0
  ma_User,       // port -1, always virtual, number, comment; firmware 0
};

// Steps of a row besides its constructor.
enum : unsigned {
  ms_NoCurrentStep = 1u << 0,        // never made the current channel by creation
  ms_OnlyNumberZero = 1u << 1,       // any other number is an unknown type
  ms_SettingsWhenReal = 1u << 2,     // the factory builds the settings list when the call is not virtual
  ms_Eparsel = 1u << 3,              // sets the EPARSEL flag, before that list
  ms_ClockBeforeAnnounce = 1u << 4,  // the clock flag is cleared before "AddChannel"
  ms_SetsLoggerFirst = 1u << 5,      // sets the logger-first flag when it is the only device
  ms_TraceAnnounce = 1u << 6,        // writes the row's trace just before "AddChannel"
  ms_TraceBuild = 1u << 7,           // writes the row's trace before the object is built
};

struct cModelRow {
  int type;
  const char* code;
  const char* className;
  eModelArgs args;
  int modelNumber;      // the number the object stores; passed on by ma_Based and ma_Classic rows
  bool clearsClock;     // clears the collection's clock-by-collection flag
  int firmwareMinimum;  // refused below it when the call is not virtual; 0 for no check
  unsigned steps;
  cModelMaker maker;
  cEparselSetter eparsel;
};

// The row of a model type, null for types without one (10, 11, 15, 41, negative and above 41).
const cModelRow* FindModelRow(int type);
// Every row in type order.
const cModelRow* ModelRows(int& count);
// The constructor of a row: a replacement installed for it, else the one registered for its type, else the
// table's own (null while the model is not built).
cModelMaker ModelMaker(const cModelRow& row);
// The EPARSEL setter of a row: the one registered for its type, else the table's own.
cEparselSetter ModelEparsel(const cModelRow& row);
// The model classes outside this library (the sensor and model folders) make themselves known at start-up:
// the constructor of a type and, for the second generation, its EPARSEL setter.
void RegisterModelMaker(int type, cModelMaker maker, cEparselSetter eparsel = nullptr);
// Replaces the constructor of a type; null restores the table's. For test models.
void SetModelMakerOverride(int type, cModelMaker maker);
void ClearModelMakerOverrides();
