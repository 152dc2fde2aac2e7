// cVariables on the real bus, name table and variable store: writes and steps become command lines and posts,
// reads come from the store, names resolve local, built-in, device, batch.
#include "batch/variables.h"

#include "core/sourcedcommand.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace variables_test {

using Log = std::vector<std::string>;

// Notes each notification together with what the scope holds at that moment, because peek is
// called from inside the callback. A test can therefore tell whether the listener was told before
// or after the value was stored.
class RecordingListener : public cVariableChangeListener {
 public:
  explicit RecordingListener(std::function<std::string(const wxString&)> peek) : peek(std::move(peek)) {}
  void OnVariableChanged(const wxString& name, const wxString& valueText) override {
    // An assignment of 1.5 announced while the old 0 is still in place gives "x=1.5 (stored 0)";
    // announced after storing, both numbers would agree.
    calls.push_back((name + "=" + valueText).utf8_string() + " (stored " + peek(name) + ")");
  }
  Log calls;
  std::function<std::string(const wxString&)> peek;
};

// Public, so that the rows' actions can reach the fixture.
class Variables : public bustest::BusTest {
 public:
  // Sets up the names the tests share: Temp as a user variable, Gain as a setting and Flash as a
  // status, with devices 2 and 3 present. The three kinds matter because a step is handled
  // differently for each of them.
  Variables() {
    devices.Add(2);
    devices.Add(3);
    table->Register("Temp", ch_UserVar, true);
    table->Register("Gain", ch_Setting, true);
    table->RegisterStatus("Flash");
    // The recorder writes its own line to the log first and then runs the action, which appends to
    // log.back(). The action must therefore not be run before that line exists, or it would extend
    // the entry of an earlier command.
    auto& recorder = Make("rec", {ch_Status, ch_Setting, ch_Info, ch_UserVar, ch_CCRequest});
    // Variable commands show their device, so that a row says which device it addresses; plain commands
    // show the source they carry.
    recorder.action = [this](cBaseCommand* c) {
      // A variable command that names no device carries -1, so a write to plain Temp ends in "#-1"
      // while Temp(#2) ends in "#2".
      if (auto var = dynamic_cast<cVarCommand*>(c)) log.back() += " #" + std::to_string(var->device);
      if (auto sourced = dynamic_cast<cSourcedCommand*>(c))
        log.back() += " from " + CommandLineSourceName(sourced->source).utf8_string();
    };
    // Checks are installed for batch and HTTP alone, so a line of another source leaves no "line"
    // entry in the log. Returning true lets the command go on to the bus; the check is here merely
    // to show that it was asked, with which source and which text.
    for (auto source : {eCommandLineSource::Batch, eCommandLineSource::Http})
      SetCommandLineCheck(source, [this](const cCommandLineRequest& r, wxString&) {
        log.push_back((CommandLineSourceName(r.source) + " line " + r.line).utf8_string());
        return true;
      });
  }
  // The checks capture this fixture, so empty ones take their place before it is gone; a check
  // left behind would write to the log of a destroyed object.
  ~Variables() override {
    for (auto source : {eCommandLineSource::Batch, eCommandLineSource::Http}) SetCommandLineCheck(source, {});
  }

  // Puts a value into the store as a device would post it.
  void Store(const char* name, const char* text, int device) {
    // Goes straight to the store, past the scope and its command lines. The channel is looked up
    // by name, so the name has to be registered first. Device -1 is the entry that a reference
    // without a channel reads.
    store.Update(cVarCommand(table->GetChannel(name), name, wxString(text), device));
  }
  // Builds the reference that a batch line writes as name(#channel). The channel is a value object
  // rather than a plain number, so it can also be a variable that is evaluated on use, as the row
  // with "n" shows.
  static cVTVarCh Channel(const char* name, cVariables* scope, int channel) {
    cVTVarCh var(name, scope);
    var.SetChannel(cValuePointer(new cVTChannel(channel)));
    return var;
  }
  cNumber Read(const cVTVarBase& var) { return scope.GetNumericValue(var); }
  std::string Text(const cVTVarBase& var) { return Read(var).Format().utf8_string(); }
  // Hands the declared object back so that a test can hold on to it; most callers need just the
  // declaration and look the value up through a fresh cVTVar of the same name.
  cValuePointer Declare(const char* name) {
    cValuePointer var(new cVTVar(name, &scope));
    scope.DeclareVariable(var);
    return var;
  }

  cVariables scope;
};

// Assignments become a command line, so the check's entry comes first and the recorder's post
// second. A step on a setting is posted as a plain ++ or -- command and leaves no check entry,
// whereas a step on a status is turned into an assignment line. By name, only a registered name or
// name(#digits) gets through; other forms are dropped without even a warning.
TEST_F(Variables, WritesAndStepsBecomeCommandLinesAndPosts) {
  // In the rows cNumber takes the digits and the number of decimals: (215, 1) is 21.5 and (-5, 2)
  // is -0.05. The rows share one fixture, so stored values and declared names carry over from one
  // row to the next.
  struct Row {
    const char* name;
    std::function<void(Variables&)> setup;
    std::function<void(Variables&)> act;
    Log expected;
  } rows[] = {
      {"write 21.5 to Temp of device 2",
       {},
       [](Variables& t) { t.scope.SetNumericValue(Channel("Temp", &t.scope, 2), cNumber(215, 1)); },
       {"batch line Temp(#2)=21.5", "rec Variable 28 Temp=21.5 #2"}},
      {"write no value to Temp of device 2",
       {},
       [](Variables& t) { t.scope.SetNumericValue(Channel("Temp", &t.scope, 2), cNumber::None(1)); },
       {"batch line Temp(#2)=-", "rec Variable 28 Temp=- #2"}},
      {"plain device variable",
       {},
       [](Variables& t) { t.scope.SetNumericValue(cVTVar("Temp", &t.scope), cNumber(-5, 2)); },
       {"batch line Temp=-0.05", "rec Variable 28 Temp=-0.05 #-1"}},
      {"channel without value: the line begins with =, which the parser refuses",
       [](Variables& t) {
         // With no value in n, the channel expression below has no device to name.
         t.Declare("n");
         t.scope.SetNumericValue(cVTVar("n", &t.scope), cNumber::None());
       },
       [](Variables& t) {
         // The channel is read from n at the time of the write. As the attempt ends in a warning,
         // neither the check nor a variable post appears in the log.
         cVTVarCh var("Temp", &t.scope);
         var.SetChannel(cValuePointer(new cVTVar("n", &t.scope)));
         t.scope.SetNumericValue(var, cNumber(1, 0));
       },
       {"rec Warning 24 AddWarning: is not a valid command"}},
      {"a line from outside keeps its own source",
       [](Variables& t) { t.scope.SetCommandSource(eCommandLineSource::Http); },
       [](Variables& t) { t.scope.SetNumericValue(Channel("Temp", &t.scope, 3), cNumber(1, 0)); },
       {"HTTP line Temp(#3)=1", "rec Variable 28 Temp=1 #3"}},
      {"inc on a setting",
       {},
       [](Variables& t) { t.scope.StepValue(Channel("Gain", &t.scope, 3), true); },
       {"rec Plain 0 ++Gain(#3) from batch"}},
      {"a step from outside keeps its own source",
       [](Variables& t) { t.scope.SetCommandSource(eCommandLineSource::Remote); },
       [](Variables& t) { t.scope.StepValue(Channel("Gain", &t.scope, 3), true); },
       {"rec Plain 0 ++Gain(#3) from remote"}},
      {"dec on a plain setting",
       {},
       [](Variables& t) { t.scope.StepValue(cVTVar("Gain", &t.scope), false); },
       {"rec Plain 0 --Gain from batch"}},
      {"inc on a status that is 0",
       [](Variables& t) { t.Store("Flash", "0", 2); },
       [](Variables& t) { t.scope.StepValue(Channel("Flash", &t.scope, 2), true); },
       {"batch line Flash(#2)=1", "rec Variable 10 Flash=1 #2"}},
      {"a status step from outside passes the check of its source",
       [](Variables& t) {
         // The stored value decides what a status step does, so it has to be there before the
         // step: up from 0 writes 1, down from 1 writes 0, and anything else writes nothing.
         t.Store("Flash", "0", 2);
         t.scope.SetCommandSource(eCommandLineSource::Http);
       },
       [](Variables& t) { t.scope.StepValue(Channel("Flash", &t.scope, 2), true); },
       {"HTTP line Flash(#2)=1", "rec Variable 10 Flash=1 #2"}},
      {"dec on a status that is 1",
       [](Variables& t) { t.Store("Flash", "1", 3); },
       [](Variables& t) { t.scope.StepValue(Channel("Flash", &t.scope, 3), false); },
       {"batch line Flash(#3)=0", "rec Variable 10 Flash=0 #3"}},
      {"inc on a plain status that is 0",
       [](Variables& t) { t.Store("Flash", "0", -1); },
       [](Variables& t) { t.scope.StepValue(cVTVar("Flash", &t.scope), true); },
       {"batch line Flash=1", "rec Variable 10 Flash=1 #-1"}},
      {"inc on a status that is 1",
       [](Variables& t) { t.Store("Flash", "1", 2); },
       [](Variables& t) { t.scope.StepValue(Channel("Flash", &t.scope, 2), true); },
       {}},
      {"inc and dec on a status that holds 2",
       [](Variables& t) { t.Store("Flash", "2", 2); },
       [](Variables& t) {
         // Neither direction may act, since 2 is not one of the two states that a step switches
         // between; stepping down must not give 1.
         t.scope.StepValue(Channel("Flash", &t.scope, 2), true);
         t.scope.StepValue(Channel("Flash", &t.scope, 2), false);
       },
       {}},
      {"inc on a user variable posts nothing",
       {},
       [](Variables& t) { t.scope.StepValue(Channel("Temp", &t.scope, 2), true); },
       {}},
      {"by name: Temp(#2) reaches device 2",
       {},
       [](Variables& t) { t.scope.SetValueByName("Temp(#2)", cNumber(215, 1)); },
       {"batch line Temp(#2)=21.5", "rec Variable 28 Temp=21.5 #2"}},
      {"by name: plain device variable",
       {},
       [](Variables& t) { t.scope.SetValueByName("Temp", cNumber(3, 0)); },
       {"batch line Temp=3", "rec Variable 28 Temp=3 #-1"}},
      {"by name: unregistered device form is dropped",
       {},
       [](Variables& t) { t.scope.SetValueByName("Bogus(#2)", cNumber(1, 0)); },
       {}},
      {"by name: a second command in the name is dropped",
       {},
       [](Variables& t) { t.scope.SetValueByName("Temp(#2)=5\nLoadSettings", cNumber(1, 0)); },
       {}},
      {"by name: no device digits", {}, [](Variables& t) { t.scope.SetValueByName("Temp(#x)", cNumber(1, 0)); }, {}},
      {"by name: trailing text", {}, [](Variables& t) { t.scope.SetValueByName("Temp(#2)x", cNumber(1, 0)); }, {}},
      {"by name: unknown plain name",
       {},
       [](Variables& t) { t.scope.SetValueByName("LoadSettings", cNumber(1, 0)); },
       {}},
  };
  for (auto& row : rows) {
    // Rows change the source to HTTP or remote, and the next row's expected texts count on batch
    // again. This comes before the setup, which may choose another source.
    scope.SetCommandSource(eCommandLineSource::Batch);
    if (row.setup) row.setup(*this);
    // Whatever the setup wrote or posted is dropped here, so the comparison sees the action's
    // output alone.
    log.clear();
    row.act(*this);
    // The whole log is compared, which fixes the order of check and post and also shows that a row
    // with an empty list caused no traffic at all.
    EXPECT_EQ(log, row.expected) << row.name;
  }
}

// Separates two kinds of missing value: a device variable without a usable entry reads as no
// value, shown as "-", while a name that nobody knows reads as 0. A program can thus tell a silent
// device from a number.
TEST_F(Variables, DeviceReadsComeFromTheStore) {
  // Registered but never stored, so it takes the device path and finds no entry there.
  table->Register("Fo", ch_ValueVar, false);
  Store("Temp", "21.5", 2);
  store.Update(cVarCommand(ch_Status, "Flash", -5, 3));  // int-valued: the store writes "- 5"
  // The text "-" is the written form of no value and has to come back as such, not as 0 or as a
  // failed conversion.
  Store("Temp", "-", 3);
  struct Case {
    const char* name;
    std::function<cNumber(Variables&)> read;
    std::string expected;
  } cases[] = {
      {"cached text", [](Variables& t) { return t.Read(Channel("Temp", &t.scope, 2)); }, "21.5"},
      {"int-valued entry", [](Variables& t) { return t.Read(Channel("Flash", &t.scope, 3)); }, "-5"},
      {"stored no value", [](Variables& t) { return t.Read(Channel("Temp", &t.scope, 3)); }, "-"},
      {"not stored", [](Variables& t) { return t.Read(Channel("Temp", &t.scope, 7)); }, "-"},
      {"registered but never sent", [](Variables& t) { return t.Read(cVTVar("Fo", &t.scope)); }, "-"},
      {"channel without value", [](Variables& t) { return t.Read(cVTVarCh("Temp", &t.scope)); }, "-"},
      {"undeclared name", [](Variables& t) { return t.Read(cVTVar("nothing", &t.scope)); }, "0"},
  };
  for (auto& c : cases) EXPECT_EQ(c.read(*this).Format().utf8_string(), c.expected) << c.name;
  // The scope keeps nothing of its own: a write is seen only once the bus has updated the store.
  scope.SetNumericValue(Channel("Temp", &scope, 2), cNumber(30, 0));
  // The read follows the write directly, so the command must have passed through the bus and into
  // the store by the time SetNumericValue returns. The 21.5 stored at the start is replaced.
  EXPECT_EQ(Text(Channel("Temp", &scope, 2)), "30");
}

// Walks one name through the different places it can resolve to. The batch variable "temp" differs
// from the device's "Temp" in case alone, so a lookup that ignored case would mix up 7 and 21.5.
TEST_F(Variables, ResolutionOrderAndCase) {
  Declare("x");
  Declare("temp");
  scope.SetNumericValue(cVTVar("x", &scope), cNumber(5, 0));
  scope.SetNumericValue(cVTVar("temp", &scope), cNumber(7, 0));
  Store("Temp", "21.5", -1);
  EXPECT_EQ(Text(cVTVar("Temp", &scope)), "21.5") << "device variable";
  EXPECT_EQ(Text(cVTVar("temp", &scope)), "7") << "names are case-sensitive";

  // A name registered after its declaration is a device variable from then on, also for a reference that
  // was read before (a running program's).
  cVTVar x("x", &scope);
  // This read lets the reference settle on the batch variable while that is still the right
  // answer. After the registration the same object must give "-", since the store has nothing for
  // x, although the batch variable still holds 5.
  EXPECT_EQ(Text(x), "5");
  table->Register("x", ch_UserVar, true);
  EXPECT_EQ(Text(x), "-");
  EXPECT_EQ(Text(cVTVar("x", &scope)), "-");

  // Takes a device name, a built-in name and a name that has meanwhile become a device's, because
  // a local has to win over all of them.
  scope.PushLocalFrame({"Temp", "TIMER", "x"});
  // Cleared so that the emptiness check further down speaks for the two assignments to locals and
  // nothing earlier.
  log.clear();
  scope.SetNumericValue(cVTVar("Temp", &scope), cNumber(1, 0));
  scope.SetNumericValue(cVTVar("TIMER", &scope), cNumber(2, 0));
  EXPECT_EQ(Text(cVTVar("Temp", &scope)), "1") << "a local hides the device variable";
  EXPECT_EQ(Text(cVTVar("TIMER", &scope)), "2") << "a local hides the built-in";
  // Device 2 has no stored Temp here, so "-" would show that the channel had been followed; the
  // local's 1 shows that the channel plays no part once the name is a local.
  EXPECT_EQ(Text(Channel("Temp", &scope, 2)), "1") << "the base name decides for a channel variable too";
  EXPECT_TRUE(log.empty()) << "locals never reach the bus";
  scope.PopLocalFrame();
  EXPECT_EQ(Text(cVTVar("Temp", &scope)), "21.5");
  // GetStoredValue looks at batch variables alone: 7 for the declared "temp", and 0 for "Temp",
  // whose 21.5 belongs to the device.
  EXPECT_EQ(scope.GetStoredValue("temp").Format(), "7");
  EXPECT_EQ(scope.GetStoredValue("Temp").Format(), "0") << "stored values know no devices";

  // A declaration of a device or built-in name creates no batch variable.
  for (const char* name : {"Temp", "NOW", "unknown"}) {
    cValuePointer var(new cVTVar(name, &scope));
    // The result is true even where no batch variable is created, so it says that the name may be
    // used, not that something new exists. Of the three names only "unknown" becomes a batch
    // variable.
    EXPECT_TRUE(scope.DeclareVariable(var)) << name;
  }
  EXPECT_EQ(scope.GetStoredValue("unknown").Format(), "0");
  // The 0 read just before would look the same for an undeclared name; only a value that stays,
  // here 4, proves that the declaration took effect. The same write to Temp goes to the device and
  // leaves 0 behind.
  scope.SetNumericValue(cVTVar("unknown", &scope), cNumber(4, 0));
  EXPECT_EQ(scope.GetStoredValue("unknown").Format(), "4");
  scope.SetNumericValue(cVTVar("Temp", &scope), cNumber(4, 0));
  EXPECT_EQ(scope.GetStoredValue("Temp").Format(), "0");
  // A number and a null pointer are no variables, so both are refused with false instead of being
  // accepted or dereferenced.
  EXPECT_FALSE(scope.DeclareVariable(cValuePointer(new cVTNumber(cNumber(1, 0)))));
  EXPECT_FALSE(scope.DeclareVariable(cValuePointer()));
}

// Devices register names while a program runs: a name that becomes a device variable after the program
// declared a batch variable of it is the device's for reads, writes and steps alike.
TEST_F(Variables, ANameRegisteredLaterIsTheDevicesForStepsToo) {
  // The batch variable gets its 5 before the name is registered. The later step must come out as
  // the setting command ++Late, and the 5 must not become 6.
  Declare("Late");
  scope.SetNumericValue(cVTVar("Late", &scope), cNumber(5, 0));
  table->Register("Late", ch_Setting, true);
  log.clear();
  scope.StepValue(cVTVar("Late", &scope), true);
  EXPECT_EQ(log, (std::vector<std::string>{"rec Plain 0 ++Late from batch"}));
  EXPECT_EQ(scope.GetStoredValue("Late").Format().utf8_string(), "5") << "the batch variable is not stepped as well";
}

TEST_F(Variables, UndeclaredAndResetValues) {
  cValuePointer a = Declare("a");
  // Assigning does not declare: the 9 is lost and the name goes on reading as 0. The same holds
  // for the step further down.
  scope.SetNumericValue(cVTVar("never", &scope), cNumber(9, 0));
  EXPECT_EQ(Text(cVTVar("never", &scope)), "0");
  EXPECT_EQ(Text(cVTVar("a", &scope)), "0");
  scope.SetNumericValue(cVTVar("a", &scope), cNumber(12, 1));
  // A step adds a whole 1 and keeps the decimals, so 1.2 becomes 2.2 and not 1.3.
  scope.StepValue(cVTVar("a", &scope), true);
  EXPECT_EQ(Text(cVTVar("a", &scope)), "2.2");
  scope.StepValue(cVTVar("never", &scope), true);
  EXPECT_EQ(Text(cVTVar("never", &scope)), "0");

  cValuePointer s(new cVTStringVar("s", &scope));
  EXPECT_TRUE(scope.DeclareStringVariable(s));
  scope.SetStringValueByName("s", "text");
  scope.PushLocalFrame({"a"});
  // Reset sets numbers back to 0 and texts to empty but leaves the declarations in place, so the
  // next run can assign without declaring again.
  scope.Reset();
  EXPECT_EQ(Text(cVTVar("a", &scope)), "0") << "Reset also drops the frames";
  EXPECT_EQ(scope.GetStringValue("s"), "");
  EXPECT_TRUE(scope.StringVariableExists("s")) << "names stay declared";
}

// Frames form a stack of which only the innermost is searched; a name missing there falls through
// to the batch variable, not to the frame below.
TEST_F(Variables, LocalFrames) {
  Declare("x");
  scope.SetNumericValue(cVTVar("x", &scope), cNumber(5, 0));
  scope.PopLocalFrame();  // none: nothing happens

  scope.PushLocalFrame({"x", "y"});
  EXPECT_EQ(Text(cVTVar("x", &scope)), "0") << "a new frame starts at 0";
  scope.SetNumericValue(cVTVar("x", &scope), cNumber(1, 0));
  // Steps the local from its starting 0 to -1, which also shows that a step resolves names the way
  // an assignment does.
  scope.StepValue(cVTVar("y", &scope), false);
  ASSERT_NE(scope.FindLocalVariable(cVTVar("y", &scope)), nullptr);
  EXPECT_EQ(scope.FindLocalVariable(cVTVar("y", &scope))->Format(), "-1");
  EXPECT_EQ(scope.FindLocalVariable(cVTVar("z", &scope)), nullptr);

  scope.SetValueByName("x", cNumber(8, 0));  // from outside: the batch variable, not the local
  EXPECT_EQ(Text(cVTVar("x", &scope)), "1");

  scope.PushLocalFrame({"y"});  // a nested call sees its own locals only
  // The outer frame has x = 1, but the inner one names only y, so the read skips the caller's
  // local and finds the 8 in the batch variable.
  EXPECT_EQ(Text(cVTVar("x", &scope)), "8");
  scope.SetNumericValue(cVTVar("y", &scope), cNumber(3, 0));
  scope.PopLocalFrame();
  // The inner frame had its own y with 3; after it is popped the caller's y is still -1, so frames
  // do not share storage for equal names.
  EXPECT_EQ(scope.FindLocalVariable(cVTVar("y", &scope))->Format(), "-1");
  EXPECT_EQ(Text(cVTVar("x", &scope)), "1");
  scope.PopLocalFrame();
  EXPECT_EQ(Text(cVTVar("x", &scope)), "8");
  EXPECT_EQ(scope.FindLocalVariable(cVTVar("x", &scope)), nullptr);
}

// One reference read through a course of calls, as a compiled program keeps it: frames are reused from
// call to call, so what it found in one frame must not outlive that frame's names or its values.
TEST_F(Variables, KeptReferenceFollowsTheInnermostFrame) {
  Declare("x");
  scope.SetNumericValue(cVTVar("x", &scope), cNumber(5, 0));
  const cVTVar x("x", &scope);
  // A row is carried out in a fixed order: pops, then push, then assignment, then the read.
  // Popping first lets a row swap one frame for another at the same depth, which is where a
  // remembered position would go wrong.
  struct Row {
    const char* what;
    int32_t pops;
    std::vector<wxString> push;  // none when empty
    int32_t set;                 // assigned to x after the push, unless negative
    const char* reads;
    // 0 means that the caller gives no id. Otherwise an id stands for one list of names: in the
    // rows 11 always comes with x and 12 with y, so a frame may be recognised by the id without
    // comparing names.
    uint64_t listId = 0;  // the caller's id of the pushed list
  };
  // The rows build on each other. After "x among other names" the outer x holds 3 in second place;
  // a nested frame hides it with 0, the next pop must show 3 again, and the last one the batch
  // variable's 5.
  const Row rows[] = {
      {"a frame with x", 0, {"x"}, 7, "7"},
      {"back to the batch variable", 1, {}, -1, "5"},
      {"the same names again start at 0", 0, {"x"}, -1, "0"},
      {"other names at the same depth", 1, {"y"}, -1, "5"},
      {"x among other names", 1, {"y", "x"}, 3, "3"},
      {"a nested frame of its own", 0, {"x"}, -1, "0"},
      {"the outer frame's value again", 1, {}, -1, "3"},
      {"all frames gone", 1, {}, -1, "5"},
      {"a list with an id", 0, {"x"}, 7, "7", 11},
      {"another list with its own id at the same depth", 1, {"y"}, -1, "5", 12},
      {"the first list by its id again, at 0", 1, {"x"}, -1, "0", 11},
      {"a list without an id at the same depth", 1, {"y"}, -1, "5"},
      {"the first id once more", 1, {"x"}, 4, "4", 11},
  };
  for (const Row& row : rows) {
    for (int32_t i = 0; i < row.pops; ++i) scope.PopLocalFrame();
    if (!row.push.empty()) scope.PushLocalFrame(row.push, row.listId);
    // Writes through the same kept reference that is read below, so a stale position would show up
    // in the assignment as well as in the read.
    if (row.set >= 0) scope.SetNumericValue(x, cNumber(row.set, 0));
    EXPECT_EQ(Text(x), row.reads) << row.what;
  }
}

// What a compiled line keeps (the entries DirectEntry gave) holds while the binding stays: the same state
// of frames and declarations must give the same binding again, so that a loop's calls do not bind anew,
// and a declaration, at any depth, must change it for every frame, kept ones included.
TEST_F(Variables, BindingChangesWithFramesAndDeclarationsOnly) {
  // CurrentBinding is compared before and after each kind of change, while DirectEntry gives the
  // address that a compiled line would keep. An equal binding therefore has to mean that such an
  // address is still the right one.
  const cVTVar y("y", &scope);
  // Filled in by DirectEntry: true when the entry is a batch variable, false when it belongs to
  // the current frame.
  bool batch = false;
  const cVariables::Binding start = scope.CurrentBinding();
  EXPECT_FALSE(start == cVariables::Binding()) << "no binding is the one of nothing bound";
  EXPECT_EQ(scope.DirectEntry(y, batch), nullptr) << "undeclared";
  EXPECT_TRUE(scope.CurrentBinding() == start) << "a search changes nothing";

  Declare("y");
  const cVariables::Binding declared = scope.CurrentBinding();
  EXPECT_FALSE(declared == start);
  cNumber* global = scope.DirectEntry(y, batch);
  ASSERT_NE(global, nullptr);
  EXPECT_TRUE(batch);

  const std::vector<wxString> names = {"y"};
  // The frame is pushed several times under this id, which is what lets the kept frame be
  // recognised, with the same binding and the same entry address as before.
  constexpr uint64_t list = 21;
  scope.PushLocalFrame(names, list);
  const cVariables::Binding inFrame = scope.CurrentBinding();
  EXPECT_FALSE(inFrame == declared);
  cNumber* local = scope.DirectEntry(y, batch);
  ASSERT_NE(local, nullptr);
  EXPECT_NE(local, global);
  EXPECT_FALSE(batch);
  scope.PopLocalFrame();
  EXPECT_TRUE(scope.CurrentBinding() == declared) << "back without a frame";
  scope.PushLocalFrame(names, list);
  EXPECT_TRUE(scope.CurrentBinding() == inFrame) << "the kept frame entered again";
  // The address must match as well as the binding; otherwise a loop that trusted the equal binding
  // would write to an entry of a frame that is no longer used.
  EXPECT_EQ(scope.DirectEntry(y, batch), local);

  scope.SetNumericValue(y, cNumber(6, 0));
  // Declaring z has nothing to do with y, yet the binding must change, because a new batch
  // variable may affect what any kept entry was resolved against. The local y keeps its 6 and its
  // place.
  Declare("z");  // within the frame
  const cVariables::Binding declaredInFrame = scope.CurrentBinding();
  EXPECT_FALSE(declaredInFrame == inFrame);
  EXPECT_EQ(Text(y), "6") << "the frame's entry found again after the new stamp";
  EXPECT_EQ(scope.DirectEntry(y, batch), local);
  scope.PopLocalFrame();
  EXPECT_FALSE(scope.CurrentBinding() == declared) << "the declaration changed the binding without a frame";
  const cVariables::Binding declaredOutside = scope.CurrentBinding();
  scope.PushLocalFrame(names, list);
  EXPECT_FALSE(scope.CurrentBinding() == inFrame) << "and that of the kept frame";
  // The second push after the declaration gives the binding seen inside the frame right after it,
  // so one declaration costs one new resolution and not one for each call.
  EXPECT_TRUE(scope.CurrentBinding() == declaredInFrame);
  scope.PopLocalFrame();
  EXPECT_TRUE(scope.CurrentBinding() == declaredOutside);

  Declare("y");  // declared already: nothing changes
  EXPECT_TRUE(scope.CurrentBinding() == declaredOutside);
  // Values go back to their start, but the entries stay where they are, so addresses kept under
  // this binding remain usable.
  scope.Reset();
  EXPECT_TRUE(scope.CurrentBinding() == declaredOutside) << "no frames, the same declarations";
}

TEST_F(Variables, ChangeListenerHearsBatchAssignmentsOnly) {
  // The peek reads batch variables through GetStoredValue, so it shows the old or new number
  // without resolving to a device or a local.
  RecordingListener listener(
      [this](const wxString& name) { return scope.GetStoredValue(name).Format().utf8_string(); });
  Declare("x");
  cValuePointer s(new cVTStringVar("s", &scope));
  scope.DeclareStringVariable(s);
  scope.SetChangeListener(&listener);

  // The two ways to assign notify at different moments: here the listener can still read the old
  // 0, while after SetValueByName it already finds the new value. A listener must take the new
  // value from its argument, not from the scope.
  scope.SetNumericValue(cVTVar("x", &scope), cNumber(15, 1));  // told before the value is stored
  scope.SetValueByName("x", cNumber::None(0));                 // told after
  // x holds no value at this point, and stepping it brings no notification.
  scope.StepValue(cVTVar("x", &scope), true);
  scope.SetNumericValue(cVTVar("undeclared", &scope), cNumber(1, 0));
  scope.SetNumericValue(cVTVar("YEAR", &scope), cNumber(1999, 0));
  scope.SetNumericValue(cVTVar("Temp", &scope), cNumber(1, 0));
  scope.SetStringValueByName("s", "t");
  scope.PushLocalFrame({"x"});
  scope.SetNumericValue(cVTVar("x", &scope), cNumber(2, 0));
  scope.PopLocalFrame();
  scope.Reset();
  // Two calls in total: the undeclared name, the built-in, the device variable, the string, the
  // local and Reset all stay silent.
  EXPECT_EQ(listener.calls, (Log{"x=1.5 (stored 0)", "x=- (stored -)"}));
}

TEST_F(Variables, StringVariables) {
  store.CreateStringVariable("AppText");
  // The command lives only until the end of this statement, so the text read later must be what
  // the store has taken over from it.
  store.UpdateStringVariable(std::make_unique<cStringVarCommand>("AppText", "from the application").get());
  cValuePointer app(new cVTStringVar("AppText", &scope));
  cValuePointer own(new cVTStringVar("own", &scope));
  cValuePointer date(new cVTStringVar("DATE", &scope));
  for (const auto& v : {app, own, date}) EXPECT_TRUE(scope.DeclareStringVariable(v));
  // A numeric variable is refused here, just as DeclareVariable refuses what is not a variable.
  EXPECT_FALSE(scope.DeclareStringVariable(cValuePointer(new cVTVar("n", &scope))));

  // Of the three texts only "own" belongs to the scope. Writes to the application's text and to
  // the built-in DATE are dropped, though declaring both names succeeded.
  scope.SetStringValue(dynamic_cast<cVTStringVar&>(*app), "changed");
  scope.SetStringValue(dynamic_cast<cVTStringVar&>(*own), "mine");
  scope.SetStringValueByName("DATE", "not a date");
  scope.SetStringValueByName("undeclared", "x");
  EXPECT_EQ(scope.GetStringValue("AppText"), "from the application") << "the application's text, unchanged";
  EXPECT_EQ(scope.GetStringValue("own"), "mine");
  // Today's date cannot be a fixed expectation, so the test merely rules out the assigned text.
  EXPECT_NE(scope.GetStringValue("DATE"), "not a date");
  EXPECT_EQ(scope.GetStringValue("undeclared"), "");
  // TIME and CurrentFilename were never declared in this test; built-in names exist without it.
  for (const char* name : {"DATE", "TIME", "AppText", "own", "CurrentFilename"})
    EXPECT_TRUE(scope.StringVariableExists(name)) << name;
  EXPECT_FALSE(scope.StringVariableExists("undeclared"));
  EXPECT_FALSE(scope.StringVariableExists("date")) << "case-sensitive";
}

}  // namespace variables_test
