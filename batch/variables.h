// The variable scope of one batch program. A numeric name is, first match wins: a local of the running
// subroutine, a built-in, a device variable (read from the variable store, written as a command line on the
// bus) or a batch variable of the program. Unknown names read 0 and swallow writes, without a message.
#pragma once
#include "batch/number.h"
#include "batch/values.h"
#include "core/commandlinesource.h"
#include "core/commandnametable.h"
#include "core/commandprocessor.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>
#include <wx/string.h>

// Told of every assignment to a declared batch variable; the engine passes it on to its windows' elements.
class cVariableChangeListener {
 public:
  virtual ~cVariableChangeListener() = default;
  // valueText is the new value with its own decimals, "-" for no value.
  virtual void OnVariableChanged(const wxString& name, const wxString& valueText) = 0;
};

// Derives from the bus mixin only to send: it subscribes to nothing.
class cVariables : public cCommandProcessor {
 public:
  using Frame = std::map<wxString, cNumber>;

  cVariables();
  ~cVariables() override = default;

  void SetChangeListener(cVariableChangeListener* listener) { changeListener = listener; }
  // The source that device writes carry as command lines: batch unless the owner runs lines from outside.
  void SetCommandSource(eCommandLineSource source) { commandSource = source; }
  eCommandLineSource GetCommandSource() const { return commandSource; }
  // Every batch variable back to 0, every string variable to "", no frames; declarations, the timer base
  // and the listener stay.
  void Reset();

  // A name whose last search ended at its batch variable, or at a local of the innermost frame as it still
  // stands, is read there at once.
  [[gnu::always_inline]] cNumber GetNumericValue(const cVTVarBase& var) {
    if (const cNumber* known = KnownBatchSlot(var)) return *known;
    if (const cNumber* local = KnownLocalSlot(var)) return *local;
    return SearchNumericValue(var);
  }
  [[gnu::always_inline]] void SetNumericValue(const cVTVarBase& var, cNumber value) {
    if (cNumber* known = KnownBatchSlot(var)) {
      if (changeListener != nullptr) TellListener(var.GetBaseName(), value);
      *known = value;
      return;
    }
    if (cNumber* local = KnownLocalSlot(var)) {
      *local = value;
      return;
    }
    StoreNumericValue(var, value);
  }
  // Where every access of a reference leads rests on the innermost frame (its stamp, which stays while the
  // frame keeps its names), the device names registered and the batch variables declared. While these stay
  // as a binding found them, each entry that DirectEntry gave is where the reference's reads and writes go.
  // A declaration gives the scope and every frame a new stamp, so that the two words tell all three.
  struct Binding {
    uint64_t frame = 0;  // the innermost frame's stamp, the scope's own without a frame; never 0
    uint64_t names = 0;  // the device names' change count
    bool operator==(const Binding&) const = default;
  };
  Binding CurrentBinding() const { return {frameStamp, cCommandNameTable::ChangeCount()}; }
  // The entry that the reference's reads and writes reach at the current binding: a local of the innermost
  // frame, or a batch variable (batch set: its writes are told to the listener). Null for a name that takes
  // the whole order at every access: a built-in, a device variable, a name that is none, another scope's.
  cNumber* DirectEntry(const cVTVarBase& var, bool& batch);
  // SetNumericValue of the reference through its entry from DirectEntry.
  void AssignDirect(cNumber* entry, bool batch, const cVTVarBase& var, cNumber value) {
    if (TellsListener(batch)) TellListener(var.GetBaseName(), value);
    *entry = value;
  }
  // Whether AssignDirect through an entry of that kind tells the listener.
  bool TellsListener(bool batch) const { return batch && changeListener != nullptr; }
  // Assigns by name from outside the program (a batch window's element). Locals are not searched; a name
  // with a device form must read Name(#n) for a registered variable, anything else is dropped.
  void SetValueByName(const wxString& name, cNumber value);
  // inc (up) and dec: one more or one less; a status variable is switched, a setting asked to step itself.
  void StepValue(const cVTVarBase& var, bool up);
  // The innermost frame's value, else the batch variable's, else 0: no built-ins, no devices.
  cNumber GetStoredValue(const wxString& name) const;

  wxString GetStringValue(const wxString& name) const;
  void SetStringValue(const cVTStringVar& var, const wxString& text);
  void SetStringValueByName(const wxString& name, const wxString& text);
  bool StringVariableExists(const wxString& name) const;

  // False when the value is no numeric variable; a new plain name becomes a batch variable holding 0.
  bool DeclareVariable(const cValuePointer& value);
  bool VariableExists(const cVTVarBase& var) const;
  // False when the value is no string variable; a new name becomes a string variable holding "".
  bool DeclareStringVariable(const cValuePointer& value);

  // A new innermost frame holding each name with 0; its values, in the order of the names. A caller that
  // pushes one list again and again names it by an id of its own, never given to another list (0 for none),
  // and the names need not be compared.
  cNumber* PushLocalFrame(const std::vector<wxString>& names, uint64_t listId = 0) {
    static_assert(std::is_trivially_copyable_v<cNumber> && cNumber().scaled == 0 && cNumber().decimals == 0);
    // A call of a loop finds the frame that its last call left at this depth, with its names: a frame is
    // given a list's id only as it takes that list's names (PushNewLocalFrame), and the id names no other.
    if (listId != 0 && localDepth < localFrames.size()) {
      FlatFrame& frame = localFrames[localDepth];
      if (frame.listId == listId) {
        // Every local at 0: a number of 0 with no decimals is all zero bytes.
        std::memset(static_cast<void*>(frame.values.data()), 0, frame.values.size() * sizeof(cNumber));
        ++localDepth;
        frameStamp = frame.stamp;
        return frame.values.data();
      }
    }
    return PushNewLocalFrame(names, listId);
  }
  void PopLocalFrame() {
    if (localDepth > 0) --localDepth;
    frameStamp = localDepth > 0 ? localFrames[localDepth - 1].stamp : scopeStamp;
  }
  // The innermost frame's entry of the base name; null when there is none.
  cNumber* FindLocalVariable(const cVTVarBase& var);

  // The low 32 bits of the clock's milliseconds at which TIMER read 0.
  int32_t GetTimerBase() const { return timerBase; }
  void SetTimerBase(int32_t base) { timerBase = base; }

 private:
  const cNumber* FindLocal(const wxString& baseName) const;
  // PushLocalFrame where no kept frame at the depth has the list's names.
  cNumber* PushNewLocalFrame(const std::vector<wxString>& names, uint64_t listId);
  // The innermost frame's entry of the reference's base name, through its slot while that frame keeps the
  // names it had when the slot was filled.
  cNumber* LocalSlot(const cVTVarBase& var);
  // The batch variable's entry when the slot proves that every earlier step of the search would miss;
  // null when the search must run.
  cNumber* KnownBatchSlot(const cVTVarBase& var) const {
    // Only a name whose search last ended at its batch entry, with no frame open that could hold it as a
    // local and no device registered since, goes straight there; anything else takes the whole order of
    // names.
    const cVTVarBase::Slot& slot = var.slot;
    if (localDepth != 0 || slot.batchStamp != cCommandNameTable::ChangeCount() || var.GetScope() != this)
      return nullptr;
    return slot.batch;
  }
  // LocalSlot where the reference's slot already holds the answer for the innermost frame; null where the
  // search must run (which then finds no local there only when the slot says so too).
  cNumber* KnownLocalSlot(const cVTVarBase& var) {
    const cVTVarBase::Slot& slot = var.slot;
    if (localDepth == 0 || var.GetScope() != this) return nullptr;
    FlatFrame& frame = localFrames[localDepth - 1];
    if (slot.frames != frame.stamp || slot.localIndex < 0) return nullptr;
    return &frame.values[static_cast<size_t>(slot.localIndex)];
  }
  cNumber SearchNumericValue(const cVTVarBase& var);
  // SetNumericValue through the whole order of names.
  void StoreNumericValue(const cVTVarBase& var, cNumber value);
  // BatchSlot as the last step of a full search, which lets the next access of the name start there.
  cNumber* SearchedBatchSlot(const cVTVarBase& var);
  // The batch variable's entry, kept in the slot once found; null for a name that is none.
  cNumber* BatchSlot(const cVTVarBase& var);
  // The built-in and device steps of an assignment; false when the name is neither.
  bool WriteBuiltInOrDevice(const cVTVarBase& var, cNumber value);
  // The command line "full name=value" from this scope, with its owner's source.
  void WriteDeviceVariable(const cVTVarBase& var, cNumber value);
  void StepDeviceVariable(const cVTVarBase& var, bool up);
  void TellListener(const wxString& name, cNumber value) const;

  std::map<wxString, cNumber> numericVariables;
  std::map<wxString, wxString> stringVariables;
  // One call's locals as flat lists, kept when the call ends so that the next call with the same names
  // reuses them: a reference keeps its entry's index for as long as the frame's stamp stays.
  struct FlatFrame {
    std::vector<wxString> names;
    std::vector<cNumber> values;
    uint64_t stamp = 0;   // new whenever the names change
    uint64_t listId = 0;  // of the list that the names were last pushed from
  };
  std::vector<FlatFrame> localFrames;  // innermost at localDepth - 1, kept ones beyond
  size_t localDepth = 0;
  // Stamps of frames and of the scope come from one count, so that no two are alike.
  uint64_t lastFrameStamp = 1;
  uint64_t scopeStamp = 1;  // the binding's frame word without a frame: new with every declaration
  uint64_t frameStamp = 1;  // the innermost frame's stamp, scopeStamp for none
  // A declaration changes what names lead to: every stamp anew.
  void Restamp();
  int32_t timerBase;
  cVariableChangeListener* changeListener = nullptr;  // not owned
  eCommandLineSource commandSource = eCommandLineSource::Batch;
};

// The full name is one of the ten built-in names (a channel reference never is).
bool IsBuiltInVariable(const cVTVarBase& var);
// A channel reference, or a name that the command-name table holds on a channel of the variable class.
bool IsDeviceVariable(const cVTVarBase& var);

// What GetNumber gives, without a virtual call: a literal's number at once, a variable's from its scope,
// which reads a known batch variable inline.
inline cNumber NumberOf(const cVTNumberBase& number) {
  if (number.Kind() == eValueKind::Number) return static_cast<const cVTNumber&>(number).StoredNumber();
  const auto& var = static_cast<const cVTVarBase&>(number);
  return var.GetScope()->GetNumericValue(var);
}
