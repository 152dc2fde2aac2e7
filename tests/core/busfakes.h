// Fakes shared by the command-bus tests: a device collection, devices, a counting record, a processor that
// records every call, and a fixture that gives each case its own store, router and name table.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commandnametable.h"
#include "core/commandprocessor.h"
#include "core/commandrouter.h"
#include "core/dataentry.h"
#include "core/devicecollection.h"
#include "core/varcommand.h"
#include "core/variablestore.h"

namespace bustest {

class FakeDevice : public cDeviceBase {
 public:
  int DeviceCategory() const override { return category; }
  wxString ModelName() const override { return modelName; }
  bool HasMemory() const override { return memoryKind != 0; }
  int MemoryKind() const override { return memoryKind; }
  bool HasAlgaeSettings() const override { return algae; }
  wxString FormatDeviceRecord() const override { return "D;" + modelName; }
  bool HasSensorModules() const override { return sensors > 0; }

  int category = 0;
  wxString modelName = "VELL-TOV-II";
  int memoryKind = 0;
  bool algae = false;
  int sensors = 0;
};

// Devices by number, in the order they were added; a virtual one stands for an unconnected channel.
class FakeDeviceCollection : public cDeviceCollection {
 public:
  FakeDeviceCollection() : previous(GetDeviceCollection()) { SetDeviceCollection(this); }
  ~FakeDeviceCollection() override { SetDeviceCollection(previous); }

  void Add(int number, bool isVirtual = false) { devices.push_back({number, isVirtual}); }
  int DeviceIndex(int number) const override {
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i].number == number) return static_cast<int>(i);
    return -1;
  }
  bool IsVirtualDevice(int number) const override {
    int index = DeviceIndex(number);
    return index < 0 || devices[index].isVirtual;
  }
  void SelectAdjacentDevice(bool) override {}

 private:
  struct Device {
    int number;
    bool isVirtual;
  };
  std::vector<Device> devices;
  cDeviceCollection* previous;
};

// Counts the records alive, so that a test sees which command deleted which record.
class CountingEntry : public cDataEntry {
 public:
  CountingEntry() { ++alive; }
  ~CountingEntry() override { --alive; }
  static inline int alive = 0;
};

// Records "<who> <handler> <channel> <what>" for every call, and runs an optional action per handler.
class RecordingProcessor : public cCommandProcessor {
 public:
  RecordingProcessor(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

  void OnPlainCommand(cCommand* c) override {
    Note("Plain", c->channel, c->text.utf8_string());
    Act(c);
  }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    Note("DataDelivery", c->channel, "");
    Act(c);
  }
  void OnStringDeliveryCommand(cStringDeliveryCommand* c) override {
    Note("StringDelivery", c->channel, "");
    Act(c);
  }
  void OnCurrentChannelCommand(cCurrentChannelCommand* c) override {
    Note("CurrentChannel", c->channel, std::to_string(c->device));
    Act(c);
  }
  void OnVariableCommand(cVarCommand* c) override {
    Note("Variable", c->channel, (c->name + "=" + c->text).utf8_string());
    Act(c);
  }
  void OnDeviceCommand(cDeviceCommand* c) override {
    Note("Device", c->channel, c->action.utf8_string());
    Act(c);
  }
  void OnWarningCommand(cWarningCommand* c) override {
    Note("Warning", c->channel, (c->category + ":" + c->text).utf8_string());
    Act(c);
  }
  void OnSidebarCommand(cSidebarCommand* c) override {
    Note("Sidebar", c->channel, "");
    Act(c);
  }
  void OnStringCommand(cStringCommand* c) override {
    Note("String", c->channel, c->text.utf8_string());
    Act(c);
  }
  cCommandList GetStateCommands() override {
    cCommandList list;
    if (state) state(list);
    return list;
  }
  wxString GetProcessorName() const override { return name; }

  std::function<void(cBaseCommand*)> action;  // runs after each call is recorded
  std::function<void(cCommandList&)> state;   // fills the state commands

 private:
  // what in UTF-8, so that a text beyond ASCII is logged as it is, not lost to the locale's conversion.
  void Note(const char* handler, int channel, const std::string& what) {
    log.push_back(name + " " + handler + " " + std::to_string(channel) + (what.empty() ? "" : " ") + what);
  }
  void Act(cBaseCommand* c) {
    if (action) action(c);
  }

  std::string name;
  std::vector<std::string>& log;
};

// Every case starts with an empty store, a fresh router and a fresh name table, and no devices.
class BusTest : public ::testing::Test {
 protected:
  BusTest() {
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    table = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(table.get());
  }
  ~BusTest() override {
    processors.clear();
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  // A processor owned by the fixture, subscribed to the codes (and channel 0) without replay.
  RecordingProcessor& Make(const std::string& name, std::initializer_list<int> codes = {}, int kind = cc_None,
                           bool subscribe = true) {
    processors.push_back(std::make_unique<RecordingProcessor>(name, log));
    if (subscribe) processors.back()->Subscribe(codes, kind, false);
    return *processors.back();
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> table;
  FakeDeviceCollection devices;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<RecordingProcessor>> processors;
};

}  // namespace bustest
