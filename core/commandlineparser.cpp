// Command lines: a bare name ("LoadSettings"), or a name, "=" and a value, with an optional device form
// ("IntTime(#3)=12"). Nothing is trimmed: blanks are ordinary characters.
#include "core/commandnametable.h"
#include "core/commandprocessor.h"
#include "core/commandrouter.h"
#include "core/devicecollection.h"
#include "core/deviceform.h"
#include "core/sourcedcommand.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/texttools.h"
#include "core/varcommand.h"

namespace {

// The parts of one line; device stays -1 when the line names no device.
struct cSplitLine {
  wxString name;
  int device = -1;
  wxString value;
};

cSplitLine SplitCommandLine(const wxString& line) {
  cSplitLine split;
  size_t equals = line.find('=');
  // Without "=", the name ends at the first blank but the value is the whole line: "LoadSettings
  // now" gives the name "LoadSettings" and the value "LoadSettings now".
  if (equals == wxString::npos) {
    split.name = line.BeforeFirst(' ');
    split.value = line;
    return split;
  }
  wxString namePart = line.substr(0, equals);
  split.value = line.substr(equals + 1);
  // "IntTime(#3)=12" becomes name "IntTime", device 3 and value "12". Only the first "=" splits,
  // so later ones belong to the value.
  if (HasDeviceForm(namePart)) {
    cDeviceForm form = SplitDeviceForm(namePart);
    split.name = form.name;
    split.device = form.device;
  } else {
    split.name = namePart;
  }
  return split;
}

}  // namespace

int cCommandProcessor::LookupCommandChannel(const wxString& name) {
  const cCommandNameTable* table = GetCommandNameTable();
  // A name the table knows but does not mark as common is refused like an unknown one; value type
  // names are registered that way.
  if (!table->IsCommon(name)) {
    SendWarning(BoundOutsideText(name) + " is not a valid command", 0, false);
    return kNoChannel;
  }
  return table->GetChannel(name);
}

// The name is looked up first, then the source's check is asked, and only then is anything posted,
// so a refused line has no effect but its warning.
void cCommandProcessor::ParseCommandLine(const wxString& line, eCommandLineSource source) {
  cSplitLine split = SplitCommandLine(line);
  int channel = LookupCommandChannel(split.name);
  if (channel == kNoChannel) return;

  wxString refusal;
  if (!CheckCommandLine({source, line, split.name, split.device, channel}, refusal)) {
    SendRefusal(refusal);
    return;
  }

  switch (channel) {
    case ch_Setting:
      // The value "-" passes the checks but posts nothing.
      if (split.value != "-")
        PostCommand(std::make_unique<cVarCommand>(ch_Setting, split.name, split.value, split.device));
      return;
    case ch_Status:
      // A status travels as a parsed number, whereas a setting keeps its text.
      if (split.value != "-")
        PostCommand(std::make_unique<cVarCommand>(ch_Status, split.name, ParseDecimal(split.value), split.device));
      return;
    case ch_CCRequest: {
      // "#3" and "3" both select device 3. A device that is not in the collection only brings a
      // warning, and the current channel stays.
      wxString number = split.value.StartsWith("#") ? split.value.substr(1) : split.value;
      int device = ParseFixedPoint(number, 0);
      if (DeviceIndexOf(device) < 0)
        SendWarning("Device " + BoundOutsideText(split.value) + " does not exist", 0, false);
      else
        SetCurrentChannel(device, false);
      return;
    }
    default: break;
  }

  // Plain channels get the whole line and its source, variable channels the split parts. Kinds
  // without a case here post nothing.
  switch (GetCommandRouter()->ChannelKind(channel)) {
    case cc_Plain: PostCommand(std::make_unique<cSourcedCommand>(channel, line, source)); break;
    case cc_Variable: PostCommand(std::make_unique<cVarCommand>(channel, split.name, split.value, split.device)); break;
    case cc_Warning: PostCommand(std::make_unique<cWarningCommand>(split.name, BoundOutsideText(line), 0, false)); break;
    default: break;
  }
}
