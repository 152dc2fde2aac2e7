// Porometer, UserDevice, Device, Gilson and Comm: raw bus jobs, user devices, the liquid handler and the serial port.
#include <array>
#include <memory>
#include <optional>

#include "comm/comproc.h"
#include "comm/ports/comport.h"
#include "core/channels.h"
#include "core/sourcedcommand.h"
#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "devices/devices.h"
#include "engine/commands/commandtable.h"
#include "engine/commands/devicecommands.h"
#include "engine/gilson/gilson.h"
#include "engine/run/batchengine.h"
#include "sensors/userdevice.h"

namespace {

constexpr int kUserDeviceType = 32;

// --- Checks ---------------------------------------------------------------------------------------------

// The fixed parameter lists: 'n' a numeric, 's' a string, one letter per parameter; the message rejects any
// other list.
struct cDeviceParameterRule {
  // The full "Namespace.Command", matched with its exact case against cCommandCall::Name().
  const char* name;
  const char* kinds;
  const char* message;
};

// clang-format off
const cDeviceParameterRule deviceParameterRules[] = {
    {"Porometer.Store",                       "",    "Porometer.Store command does not take any parameters"},
    {"UserDevice.Create",                     "n",   "UserDevice.Create takes one numeric argument as device id"},
    {"Device.CreateNewFile",                  "n",   "Device.CreateNewFile takes one numeric argument"},
    {"Device.SendBusComJob",                  "ns",  "Device.SendBusComJob takes one numeric/variable and one string "
                                                     "parameter"},
    {"Device.SendSecondaryBusComJob",         "nns", "Device.SendSecondaryBusComJob takes two numeric/variable and one "
                                                     "string parameter"},
    {"Device.DisableCommunicationTimeout",    "",    "Device.DisableCommunicationTimeout does not take parameters"},
    {"Device.ActivateSequentialMeasurements", "",    "Device.SequentialMeasure does not take parameters"},
    {"Device.AutoGain",                       "",    "Device.AutoGain does not take parameters"},
};
// clang-format on

bool DeviceKindsFit(const std::vector<int32_t>& kinds, const std::string& wanted) {
  // The counts are compared first, so the loop can index both lists together. "ns" accepts a
  // number or numeric variable followed by a text or string variable; a letter other than 'n' is
  // taken as a string.
  if (kinds.size() != wanted.size()) return false;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (!(wanted[i] == 'n' ? IsNumeric(kinds[i]) : IsString(kinds[i]))) return false;
  return true;
}

// One check serves all commands with a fixed list and finds its rule by the full name. A row in
// deviceRows that uses it also needs a rule of the same spelling, or the command is rejected as
// unknown.
int32_t CheckDeviceRule(const cCommandCall& call) {
  const wxString name = call.Name();
  for (const cDeviceParameterRule& rule : deviceParameterRules)
    if (name == rule.name) return DeviceKindsFit(call.kinds, rule.kinds) ? call.Accept() : call.Fail(rule.message);
  return call.Fail("Unknown command " + BoundOutsideText(name));
}

// A wrong count and a wrong kind read alike but for the final point.
int32_t CheckAddMeasure(const cCommandCall& call) {
  const wxString message = "UserDevice.AddMeasure takes five numeric arguments, one device id and four data items";
  if (call.kinds.size() != 5) return call.Fail(message);
  for (int32_t kind : call.kinds)
    if (!IsNumeric(kind)) return call.Fail(message + ".");
  return call.Accept();
}

// --- Parameters -----------------------------------------------------------------------------------------

// The unchecked namespaces may be given fewer parameters, or other kinds, than they read: those do not act.
std::optional<int> DeviceIntAt(const cCommandCall& call, size_t index) {
  // Tests the count before the kind, so a missing or textual parameter gives nothing instead of a
  // number to act on.
  if (index >= call.values.size() || !IsNumeric(call.kinds[index])) return std::nullopt;
  return ValueToInt(call.values[index]);
}

// Numbers are not converted: Comm.Write with a number as its parameter writes nothing.
std::optional<wxString> DeviceTextAt(const cCommandCall& call, size_t index) {
  if (index >= call.values.size() || !IsString(call.kinds[index])) return std::nullopt;
  return ValueToText(call.values[index]);
}

// Whole numbers of the bus texts: "- 5" for -5.
wxString BusWhole(int value) { return FormatFixedPoint(value, 0, true); }

// Carries the engine's source, so that a device sends a raw job only for the engine's own programs and
// never for a line that an outside client had run.
void PostDeviceText(cCommandCall& call, const wxString& text) {
  call.engine.PostCommand(std::make_unique<cSourcedCommand>(ch_Unknown, text, call.engine.GetCommandSource()));
}

// --- Porometer, UserDevice, Device ----------------------------------------------------------------------

void PoroStore(cCommandCall& call) { PostDeviceText(call, "PORO_STORE"); }

// The check has settled the kind of the parameter but not that it has a value, so the id is tested
// again here. Without a device collection the command does nothing.
void CreateUserDevice(cCommandCall& call) {
  const std::optional<int> id = DeviceIntAt(call, 0);
  if (!id || cDevices::Instance == nullptr) return;
  cDevices::Instance->CreateDevice(-1, *id, kUserDeviceType, 0, true, "Batch created", 0);
}

void AddUserMeasure(cCommandCall& call) {
  const std::optional<int> id = DeviceIntAt(call, 0);
  if (!id) return;
  // An id for which no user device is found drops the measurement silently.
  cUserDevice* device = cUserDevice::Target(*id);
  if (device == nullptr) return;
  std::array<double, 4> items{};
  // Index 0 is the device id, so the data items are values 1 to 4; CheckAddMeasure has already
  // required exactly five parameters.
  for (size_t i = 0; i < items.size(); ++i) items[i] = ValueToDouble(call.values[i + 1]);
  device->DeliverMeasure(items);
}

void CreateNewFile(cCommandCall& call) {
  const std::optional<int> device = DeviceIntAt(call, 0);
  if (!device) return;
  // Goes to the memory device channel as a variable command with the device number as its value,
  // and not through PostDeviceText.
  call.engine.PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "CreateNewFile", 1, *device));
}

// The answer comes back tagged with the engine's instance number, so that only this engine takes it.
void SendBusComJob(cCommandCall& call) {
  const std::optional<int> address = DeviceIntAt(call, 0);
  const std::optional<wxString> text = DeviceTextAt(call, 1);
  if (!address || !text) return;
  // The text carries the address behind '#' in the first bracket, the engine's instance number in
  // the second and the job itself after the equals sign.
  PostDeviceText(call, "BatchSendBusComJob(#" + BusWhole(*address) + ")(" + BusWhole(call.engine.GetInstanceNumber()) +
                           ")=" + *text);
  // Puts the program's response variable back to 0 with each job, so that a 1 left from an earlier
  // job is not taken for this one's answer.
  call.engine.SetVariable("BusComJobResponseReceived", "0");
}

// Takes two addresses before the job text, which is why the text is read at index 2. Nothing is
// posted unless all three have a value.
void SendSecondaryBusComJob(cCommandCall& call) {
  const std::optional<int> address = DeviceIntAt(call, 0);
  const std::optional<int> secondary = DeviceIntAt(call, 1);
  const std::optional<wxString> text = DeviceTextAt(call, 2);
  if (!address || !secondary || !text) return;
  PostDeviceText(call, "BatchSendSecondaryBusComJob(#" + BusWhole(*address) + ")(#" + BusWhole(*secondary) + ")(" +
                           BusWhole(call.engine.GetInstanceNumber()) + ")=" + *text);
}

// Calls the communication processor directly; no command text is posted, so no source goes with
// it.
void DisableCommunicationTimeout(cCommandCall&) { GetComProc().DisableCommunicationTimeout(); }

void ActivateSequentialMeasurements(cCommandCall& call) { PostDeviceText(call, "ActivateSequentialMeasurements"); }

void AutoGain(cCommandCall& call) { PostDeviceText(call, "AutoGain"); }

// --- Gilson ---------------------------------------------------------------------------------------------

// The engine's driver; without one the command only writes its trace line.
cGilson* GilsonOrTrace(const cCommandCall& call) {
  // The cast gives null both when the engine has no driver and when its driver is of another type;
  // both cases are traced alike.
  auto* driver = dynamic_cast<cEngineGilson*>(call.engine.Driver());
  if (driver == nullptr) WriteTraceLine("Gilson not initialized");
  return driver != nullptr ? &driver->Gilson() : nullptr;
}

// Replaces the engine's driver with a new one on the given port. Without a port number the old
// driver stays as it is.
void InitGilson(cCommandCall& call) {
  const std::optional<int> port = DeviceIntAt(call, 0);
  if (!port) return;
  call.engine.SetDriver(nullptr);  // the old driver lets go of its port before the new one opens it
  auto driver = std::make_unique<cEngineGilson>(call.engine, *port);
  // Has to be read before the move below, which leaves the local pointer empty.
  const bool opened = driver->Gilson().HasOpenPort();
  // The driver is installed even when its port did not open, so later Gilson commands find it;
  // only the wait depends on the open port.
  call.engine.SetDriver(std::move(driver));
  if (opened) call.engine.WaitForDriver();
}

void GilsonGoXY(cCommandCall& call) {
  // Looked up before the parameters are tested, so a missing driver is traced even when a
  // coordinate is missing too.
  cGilson* gilson = GilsonOrTrace(call);
  const std::optional<int> x = DeviceIntAt(call, 0);
  const std::optional<int> y = DeviceIntAt(call, 1);
  if (gilson == nullptr || !x || !y) return;
  gilson->GoXY(*x, *y);
  // Reached only after a move has been handed to the driver; the early return above must not leave
  // the engine waiting.
  call.engine.WaitForDriver();
}

void GilsonGoZ(cCommandCall& call) {
  cGilson* gilson = GilsonOrTrace(call);
  const std::optional<int> z = DeviceIntAt(call, 0);
  // Follows the same rule as GilsonGoXY: without a driver or a height there is neither a move nor
  // a wait.
  if (gilson == nullptr || !z) return;
  gilson->GoZ(*z);
  call.engine.WaitForDriver();
}

// --- Comm -----------------------------------------------------------------------------------------------

cDevicePorts& EnginePorts(cCommandCall& call) {
  // The ports are created on first use and kept by the engine, so a port opened by one command is
  // still there for the next. The static_cast below holds only while this slot is filled with
  // nothing but cDevicePorts.
  std::unique_ptr<cCommandRunState>& state = call.engine.DeviceCommandState();
  if (!state) state = std::make_unique<cDevicePorts>();
  return static_cast<cDevicePorts&>(*state);
}

void CommOpen(cCommandCall& call) {
  const std::optional<int> index = DeviceIntAt(call, 0);
  const std::optional<int> baud = DeviceIntAt(call, 1);
  if (!index) return;
  cDevicePorts& ports = EnginePorts(call);
  ports.serial.reset();  // the old port lets go of its line before the new one opens it
  auto port = std::make_unique<cComPort>();
  // A failed open leaves the engine without a port, since the old one is already gone; later
  // writes then do nothing.
  if (!port->Open(*index)) return;
  // The baud rate is optional: if it is missing, zero or negative, the port keeps the rate it
  // opened with. The test also keeps negative numbers out of the unsigned cast.
  if (baud && *baud > 0) port->SetBaudRate(static_cast<std::uint32_t>(*baud));
  ports.serial = std::move(port);
}

// The ending is joined to the text before the conversion to bytes, so both go out in a single
// write. Without text or an open port nothing is sent, and no error is reported.
void WriteToPort(cCommandCall& call, const wxString& end) {
  const std::optional<wxString> text = DeviceTextAt(call, 0);
  if (!text) return;
  cComPort* port = EnginePorts(call).serial.get();
  if (port == nullptr) return;
  port->Write(TextToBytes(*text + end));
  port->Flush();
}

void CommWrite(cCommandCall& call) { WriteToPort(call, ""); }
// Ends the line with a carriage return alone, without a line feed.
void CommWriteLn(cCommandCall& call) { WriteToPort(call, "\r"); }

// clang-format off
const cCommandRow deviceRows[] = {
    {"Porometer",  "Store",                          CheckDeviceRule,     PoroStore},
    {"UserDevice", "Create",                         CheckDeviceRule,     CreateUserDevice},
    {"UserDevice", "AddMeasure",                     CheckAddMeasure,     AddUserMeasure},
    {"Device",     "CreateNewFile",                  CheckDeviceRule,     CreateNewFile},
    {"Device",     "SendBusComJob",                  CheckDeviceRule,     SendBusComJob},
    {"Device",     "SendSecondaryBusComJob",         CheckDeviceRule,     SendSecondaryBusComJob},
    {"Device",     "DisableCommunicationTimeout",    CheckDeviceRule,     DisableCommunicationTimeout},
    {"Device",     "ActivateSequentialMeasurements", CheckDeviceRule,     ActivateSequentialMeasurements},
    {"Device",     "AutoGain",                       CheckDeviceRule,     AutoGain},
    {"Gilson",     "Init",                           AcceptAnyParameters, InitGilson},
    {"Gilson",     "GoXY",                           AcceptAnyParameters, GilsonGoXY},
    {"Gilson",     "GoZ",                            AcceptAnyParameters, GilsonGoZ},
    {"Gilson",     "*",                              AcceptAnyParameters, nullptr},
    {"Comm",       "Open",                           AcceptAnyParameters, CommOpen},
    {"Comm",       "Write",                          AcceptAnyParameters, CommWrite},
    {"Comm",       "WriteLn",                        AcceptAnyParameters, CommWriteLn},
};
// clang-format on

}  // namespace

// The driver hands its own address to its gilson member, so it must not move in memory; InitGilson
// keeps it on the heap and passes on only the owning pointer.
cEngineGilson::cEngineGilson(cBatchEngine& engine, int portIndex) : engine(engine), gilson(portIndex, this) {}

void cEngineGilson::GilsonError(const wxString& text) { engine.SendError(text); }

// Defined here, where comport.h makes cComPort a complete type, as deleting the owned port
// requires.
cDevicePorts::~cDevicePorts() = default;

// The span only refers to the static table, so it stays valid for the whole run. Through the "*"
// row, Gilson commands without a row of their own pass the check and have no effect.
std::span<const cCommandRow> DeviceCommandRows() { return deviceRows; }
