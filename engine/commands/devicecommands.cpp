// Porometer, UserDevice, Device, Gilson and Comm: raw bus jobs, user devices, the liquid handler and the serial port.
#include "engine/commands/commandtable.h"

std::span<const cCommandRow> DeviceCommandRows() { return {}; }
