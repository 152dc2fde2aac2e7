// The binding contract that every control bound to a bus variable keeps, as one table of cases that each
// control class runs through an adapter: which device and which name it takes, its value on subscribing,
// two controls of one name, and that receiving never posts anything.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "tests/core/busfakes.h"
#include "tests/devices/support/busrecorder.h"

namespace qvtest {

// One control under test, as the table sees it; destroying it destroys the control.
class cBoundControl {
 public:
  virtual ~cBoundControl() = default;
  // What the control shows or holds now, in the adapter's words.
  virtual std::string Shown() const = 0;
};

// How the table builds and reads one control class.
struct cBindingClass {
  std::string className;
  int channel;       // where its values arrive
  bool deviceBound;  // binds device 3 instead of the global variable
  // The name it binds when it cannot be given one (a value type's name, a fixed name); empty when it can.
  wxString fixedName;
  std::function<std::unique_ptr<cBoundControl>(wxWindow* parent, const wxString& name, int device)> make;
  // What the control shows after a matching command with this integer value.
  std::function<std::string(int value)> shownFor;
};

// A bus of its own for every case: store, router, name table, and devices 2 and 3.
class cBindingBus {
 public:
  cBindingBus() {
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    table = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(table.get());
    devices.Add(2);
    devices.Add(3);
    recorder = std::make_unique<BusRecorder>();
  }
  ~cBindingBus() {
    recorder.reset();
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> table;
  bustest::FakeDeviceCollection devices;
  std::unique_ptr<BusRecorder> recorder;  // hears every channel; the posts of the table are its own
};

// Reports the value for the bound name among its state commands, as a device does before a control exists.
class cStateReporter : public cCommandProcessor {
 public:
  cStateReporter(int channel, const wxString& name, int value, int device)
      : channel(channel), name(name), value(value), device(device) {
    SubscribeDefault();
  }
  cCommandList GetStateCommands() override {
    cCommandList list;
    list.push_back(std::make_unique<cVarCommand>(channel, name, value, device));
    return list;
  }

 private:
  int channel;
  wxString name;
  int value;
  int device;
};

namespace binding {

enum eDevice { own, other, deviceTwo };
// The posted name as a change of the bound one.
enum eName { exact, lowerCase, upperCase, oneMore, oneLess, leadingBlank, trailingBlank };

struct cCase {
  const char* what;
  eName name;
  eDevice device;
  bool shown;
};

inline const cCase kCases[] = {
    {"the exact name of its own device", exact, own, true},
    {"the other binding (global against device 3)", exact, other, false},
    {"device 2", exact, deviceTwo, false},
    {"the name in lower case", lowerCase, own, false},
    {"the name in upper case", upperCase, own, false},
    {"one more character at the end", oneMore, own, false},
    {"one character less", oneLess, own, false},
    {"a leading blank", leadingBlank, own, false},
    {"a trailing blank", trailingBlank, own, false},
};

inline wxString Variant(const wxString& bound, eName change) {
  switch (change) {
    case exact: return bound;
    case lowerCase: return bound.Lower() == bound ? bound.Upper() : bound.Lower();
    case upperCase: return bound.Upper() == bound ? bound.Lower() : bound.Upper();
    case oneMore: return bound + "x";
    case oneLess: return bound.Left(bound.length() - 1);
    case leadingBlank: return " " + bound;
    case trailingBlank: return bound + " ";
  }
  return bound;
}

inline std::vector<std::string> Posts(const cBindingBus& bus) { return bus.recorder->Lines(); }

}  // namespace binding

// Runs every case of the contract on the class; each case on a bus of its own.
inline void RunBindingContract(const cBindingClass& subject, wxWindow* parent) {
  using namespace binding;
  SCOPED_TRACE(subject.className);
  const int ownDevice = subject.deviceBound ? 3 : -1;
  const int otherDevice = subject.deviceBound ? -1 : 3;
  const wxString bound = subject.fixedName.empty() ? wxString("Ftx") : subject.fixedName;
  auto deviceOf = [&](eDevice d) {
    return d == own ? ownDevice : d == other ? otherDevice : 2;
  };
  auto post = [&](cBindingBus& bus, const wxString& name, int value, int device) {
    bus.recorder->Post(std::make_unique<cVarCommand>(subject.channel, name, value, device));
  };

  for (const cCase& c : kCases) {
    SCOPED_TRACE(c.what);
    cBindingBus bus;
    auto control = subject.make(parent, bound, ownDevice);
    const std::string before = control->Shown();
    post(bus, Variant(bound, c.name), 2, deviceOf(c.device));
    EXPECT_EQ(control->Shown(), c.shown ? subject.shownFor(2) : before);
    EXPECT_EQ(Posts(bus), std::vector<std::string>{}) << "a received value must never be posted on";
  }

  if (subject.fixedName.empty()) {
    SCOPED_TRACE("an empty bound name");
    cBindingBus bus;
    auto control = subject.make(parent, wxString(), ownDevice);
    const std::string before = control->Shown();
    post(bus, bound, 2, ownDevice);
    post(bus, " ", 2, ownDevice);
    bus.recorder->Post(std::make_unique<cCommand>(ch_Unknown, "=1"));
    EXPECT_EQ(control->Shown(), before);
    EXPECT_EQ(Posts(bus), std::vector<std::string>{});
  }

  {
    SCOPED_TRACE("replay: the value reported before the control existed");
    cBindingBus bus;
    cStateReporter otherDeviceValue(subject.channel, bound, 1, otherDevice);
    cStateReporter ownValue(subject.channel, bound, 2, ownDevice);
    auto control = subject.make(parent, bound, ownDevice);
    EXPECT_EQ(control->Shown(), subject.shownFor(2));
    EXPECT_EQ(Posts(bus), std::vector<std::string>{});
  }

  {
    SCOPED_TRACE("two controls bound to one name");
    cBindingBus bus;
    auto first = subject.make(parent, bound, ownDevice);
    auto second = subject.make(parent, bound, ownDevice);
    for (int value : {1, 2}) {
      post(bus, bound, value, ownDevice);
      EXPECT_EQ(first->Shown(), subject.shownFor(value)) << "value " << value;
      EXPECT_EQ(second->Shown(), subject.shownFor(value)) << "value " << value;
    }
    EXPECT_EQ(Posts(bus), std::vector<std::string>{});
  }
}

}  // namespace qvtest
