// Buffer, Str and Math: rows of numbers, text building and arithmetic on variables.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/tools/fixedpoint.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "engine/commands/commandtable.h"
#include "engine/commands/parametershapes.h"
#include "engine/commands/valuerandom.h"
#include "engine/run/batchengine.h"

namespace {

using cBufferRows = std::vector<std::vector<cNumber>>;

// Beyond this a row index is taken for a mistake: filling up to it would take the memory of the process.
constexpr int kMaxBufferIndex = 1000000;

// --- Buffer ------------------------------------------------------------------------------------------------

// A string literal first names the buffer; the command's own parameters follow it. A string variable never
// names one.
size_t BufferOwnStart(const std::vector<int32_t>& kinds) {
  // Buffer.Push "a", 1, 2 gives 1, so the numbers start at index 1; Buffer.Push 1, 2 gives 0. The
  // size test comes first because kinds[0] does not exist for a statement without parameters.
  return !kinds.empty() && IsStringLiteral(kinds[0]) ? 1 : 0;
}

// True as well when nothing is left from that index on, so Buffer.Push without numbers is accepted
// and appends an empty row, and Buffer.Pop without targets just drops the last row.
bool BufferAllFrom(const std::vector<int32_t>& kinds, size_t from, bool (*fits)(int32_t)) {
  for (size_t i = from; i < kinds.size(); ++i)
    if (!fits(kinds[i])) return false;
  return true;
}

int32_t CheckBufferClear(const cCommandCall& call) {
  // The start index is 0 or 1, so equality means either no parameter at all or just the buffer's
  // name.
  if (call.kinds.size() == BufferOwnStart(call.kinds)) return call.Accept();
  return call.Fail("Buffer.Clear command takes no parameters except the optional buffer name parameter");
}

int32_t CheckBufferGetSize(const cCommandCall& call) {
  const size_t own = BufferOwnStart(call.kinds);
  // The size is tested before the access: with a name alone, kinds[own] would lie past the end.
  if (call.kinds.size() == own + 1 && IsVariable(call.kinds[own])) return call.Accept();
  return call.Fail(call.Name() + " command takes one variable parameter (additional to optional buffer name parameter");
}

int32_t CheckBufferGetRowSize(const cCommandCall& call) {
  const size_t own = BufferOwnStart(call.kinds);
  // The variable comes before the row index here, the reverse of Buffer.Get; BufferGetRowSize
  // reads the values in this same order.
  if (call.kinds.size() == own + 2 && IsVariable(call.kinds[own]) && IsNumeric(call.kinds[own + 1]))
    return call.Accept();
  return call.Fail(call.Name() + " command takes one variable and one expression parameter.");
}

// Push, Unshift and Set (after its index) take numbers; Pop, Shift, Get (after its index) and GetAvg
// variables to fill.
int32_t CheckBufferRow(const cCommandCall& call, bool indexed, bool targets) {
  size_t from = BufferOwnStart(call.kinds);
  if (indexed) {
    // With just a name or nothing given, "from" equals the size and there is no index to test.
    // BufferSet and BufferGet read values[own] without a test of their own and rely on this one.
    if (from >= call.kinds.size() || !IsNumeric(call.kinds[from]))
      return call.Fail(call.Name() + " command takes an index as first numeric parameter");
    // The row's own parameters start one further: in Buffer.Set "a", 3, 7, 8 they start at
    // position 2.
    ++from;
  }
  if (targets && !BufferAllFrom(call.kinds, from, IsVariable))
    return call.Fail(call.Name() + " command parameters have to be variables (except the optional buffer name parameter)");
  if (!targets && !BufferAllFrom(call.kinds, from, IsNumeric))
    return call.Fail(call.Name() +
                     " command parameters have to be variables or expressions (except the optional buffer name parameter)");
  return call.Accept();
}

// A row of the command table holds a function of the call alone, so these four fix the two flags:
// first whether an index leads, then whether the rest are variables to fill.
int32_t CheckBufferValues(const cCommandCall& call) { return CheckBufferRow(call, false, false); }
int32_t CheckBufferSet(const cCommandCall& call) { return CheckBufferRow(call, true, false); }
int32_t CheckBufferTargets(const cCommandCall& call) { return CheckBufferRow(call, false, true); }
int32_t CheckBufferGet(const cCommandCall& call) { return CheckBufferRow(call, true, true); }

// The buffer the call names, made empty when it is new, and where its own parameters start.
struct cNamedBuffer {
  // A reference to rows kept by the engine, so what a command changes here outlasts the statement.
  cBufferRows& rows;
  // Serves as an index into both kinds and values, which list the same parameters in the same
  // order.
  size_t own;
};

cNamedBuffer BufferOpen(cCommandCall& call) {
  const size_t own = BufferOwnStart(call.kinds);
  // Statements without a name share one buffer, and the literal "Default" reaches the same rows.
  const wxString name = own > 0 ? ValueToText(call.values[0]) : wxString("Default");
  return {call.engine.Buffers()[name], own};
}

// The numbers are read when the command runs: the row holds values, and a later change of a
// variable does not reach it.
std::vector<cNumber> BufferNumbersFrom(const std::vector<cValuePointer>& values, size_t from) {
  std::vector<cNumber> row;
  for (size_t i = from; i < values.size(); ++i) row.push_back(ValueToNumber(values[i]));
  return row;
}

// Reading commands write plain variables only; a device's channel variable is left alone.
void SetPlainTarget(cBatchEngine& engine, const cValuePointer& target, cNumber value) {
  if (target.Get() != nullptr && target->Kind() == eValueKind::Var) engine.SetNumericVariable(target, value);
}

// Element k of the row into the k-th target, 0 past the row's end or without a row.
void BufferFillTargets(cCommandCall& call, size_t from, const std::vector<cNumber>* row) {
  // A row of 7, 8 and three targets give 7, 8 and 0; elements beyond the last target are ignored.
  // Writing the 0 keeps a plain variable from holding on to the result of an earlier read.
  for (size_t k = 0; from + k < call.values.size(); ++k) {
    const bool has = row != nullptr && k < row->size();
    SetPlainTarget(call.engine, call.values[from + k], has ? (*row)[k] : cNumber(0, 0));
  }
}

// The row index of a parameter; nothing for no value or a negative number.
std::optional<size_t> BufferRowIndex(const cValuePointer& value) {
  const std::optional<int> index = ValueToInt(value);
  // The sign is tested before the conversion, since -1 as size_t would be the largest index there
  // is.
  if (!index || *index < 0) return std::nullopt;
  return size_t(*index);
}

void BufferPush(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  b.rows.push_back(BufferNumbersFrom(call.values, b.own));
}

void BufferUnshift(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  // The former row 0 becomes row 1 and so on, so indexes a program has noted for Get or Set shift
  // by one. The work grows with the number of rows.
  b.rows.insert(b.rows.begin(), BufferNumbersFrom(call.values, b.own));
}

void BufferSet(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  const std::optional<size_t> index = BufferRowIndex(call.values[b.own]);
  if (!index) return;
  if (*index > size_t(kMaxBufferIndex)) {
    call.engine.SendWarning(call.Name() + ": row " + std::to_string(*index) + " is beyond the last allowed row " +
                            std::to_string(kMaxBufferIndex) + ", nothing is set");
    return;
  }
  // With 2 rows and index 5 the buffer grows to 6 rows, of which 2 to 4 stay empty. Index 1000000
  // itself is still allowed and makes 1000001 rows. The growth has to come before the access by
  // index.
  if (b.rows.size() <= *index) b.rows.resize(*index + 1);
  // The row is replaced as a whole: setting one number on a row of three leaves a row of one.
  b.rows[*index] = BufferNumbersFrom(call.values, b.own + 1);
}

void BufferGet(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  const std::optional<size_t> index = BufferRowIndex(call.values[b.own]);
  // Without a usable index the targets keep their values, whereas a row past the end fills them
  // with 0.
  if (!index) return;
  BufferFillTargets(call, b.own + 1, *index < b.rows.size() ? &b.rows[*index] : nullptr);
}

void BufferPop(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  // The targets are filled before the row is removed, because the pointer refers to the row inside
  // the buffer. An empty buffer gives 0 like a stored 0; Buffer.GetSize tells the two apart.
  BufferFillTargets(call, b.own, b.rows.empty() ? nullptr : &b.rows.back());
  if (!b.rows.empty()) b.rows.pop_back();
}

void BufferShift(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  BufferFillTargets(call, b.own, b.rows.empty() ? nullptr : &b.rows.front());
  // Taking the first row moves the others down by one index, so the work grows with the buffer,
  // unlike Pop at the other end.
  if (!b.rows.empty()) b.rows.erase(b.rows.begin());
}

// One pass over the rows for all columns: a buffer may hold many thousands of rows.
void BufferGetAvg(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  // Cannot fall below zero: the start is 1 just when a first parameter exists.
  const size_t columns = call.values.size() - b.own;
  std::vector<double> sums(columns, 0);
  // Counted per column because rows may differ in length. Rows of 1, 2 and of 3 give the averages
  // 2 and 2: the second column is divided by 1, not by the number of rows.
  std::vector<size_t> counts(columns, 0);
  for (const std::vector<cNumber>& row : b.rows) {
    const size_t n = std::min(columns, row.size());
    for (size_t k = 0; k < n; ++k) {
      sums[k] += row[k].ToDouble();
      ++counts[k];
    }
  }
  for (size_t k = 0; k < columns; ++k) {
    cNumber average(0, 0);
    // A column that no row reaches keeps the 0 from above, which also avoids a division by zero.
    if (counts[k] > 0) average.SetFromDouble(sums[k] / double(counts[k]));
    SetPlainTarget(call.engine, call.values[b.own + k], average);
  }
}

void BufferGetSize(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  SetPlainTarget(call.engine, call.values[b.own], cNumber(int32_t(b.rows.size()), 0));
}

void BufferGetRowSize(cCommandCall& call) {
  cNamedBuffer b = BufferOpen(call);
  const std::optional<size_t> index = BufferRowIndex(call.values[b.own + 1]);
  // A missing or negative index, a row past the end and an empty row give the same 0.
  const size_t size = index && *index < b.rows.size() ? b.rows[*index].size() : 0;
  SetPlainTarget(call.engine, call.values[b.own], cNumber(int32_t(size), 0));
}

// The rows go, but the buffer stays known under its name; clearing an unknown name creates it
// empty.
void BufferClear(cCommandCall& call) { BufferOpen(call).rows.clear(); }

// --- Str and Math --------------------------------------------------------------------------------------------

const cParameterShape valueShapes[] = {
    {"Str", "Clear", "v", "Str.Clear takes one string variable parameter"},
    {"Str", "Append", "va", "Str.Append takes a string variable plus a string or numeric parameter"},
    {"Str", "AppendRightAligned", "vna|n",
     "Str.AppendAligned-commands take a string variable, one numeric and one mandatory parameter, plus an optional numeric parameter"},
    {"Str", "AppendLeftAligned", "vna|n",
     "Str.AppendAligned-commands take a string variable, one numeric and one mandatory parameter, plus an optional numeric parameter"},
    {"Str", "AppendTimeOfDay", "vn", " takes one numeric parameter"},
    {"Str", "AppendHex", "va", " takes a string variable and one numeric or string parameter"},
    {"Str", "AppendHex16", "vn", " takes one string variable and one numeric parameter"},
    {"Str", "ParseHex", "vnnx", "Str.ParseHex takes a string variable, two numeric and one variable parameter"},
    {"Str", "Compare", "ssx", "Str.Compare takes two string parameters"},
    {"Math", "Pow", "xn", " takes two parameters."},
    {"Math", "Log", "xn", " takes two parameters."},
    {"Math", "Round", "xn", " takes two parameters."},
    {"Math", "Rnd", "x", "Math.Rnd takes one variable parameter"},
};

// Shared by the Str and Math rows of valueRows; each of them has its entry with signature and
// message in valueShapes.
int32_t CheckValueShape(const cCommandCall& call) { return CheckShape(call, valueShapes); }

// Changes the text of the string variable of the first parameter; the change returns false to keep it.
template <typename Change>
void StrChange(cCommandCall& call, Change change) {
  // The parameter stands for a variable here, so its name is looked up rather than its text, and
  // the result is stored under that name.
  const wxString name = call.engine.GetStringVariableName(call.values[0]);
  wxString text = call.engine.GetStringVariable(name);
  // The change worked on a local copy: when it returns false the stored text is untouched, even if
  // the copy was altered.
  if (change(text)) call.engine.SetStringVariable(name, text);
}

// A negative number counts from the top of the field: -1 is its largest value.
int32_t StrWrapNegative(int32_t n, int32_t field) { return n < 0 ? (n % field + field) % field : n; }

void StrClear(cCommandCall& call) {
  StrChange(call, [](wxString& text) {
    text.clear();
    return true;
  });
}

void StrAppend(cCommandCall& call) {
  StrChange(call, [&](wxString& text) {
    text += ValueToDisplayText(call.values[1]);
    return true;
  });
}

void StrAppendHex(cCommandCall& call) {
  StrChange(call, [&](wxString& text) {
    // A parameter that is not a number is taken as text and written as the hex form of its whole
    // content; a number adds one byte.
    if (AsNumber(call.values[1].Get()) == nullptr) {
      text += TextToHex(ValueToText(call.values[1]));
      return true;
    }
    const std::optional<int> n = ValueToInt(call.values[1]);
    if (!n) return false;
    // -1 becomes 255 and -256 becomes 0, so the usual signed way of writing a byte is accepted.
    const int32_t byte = StrWrapNegative(*n, 256);
    WriteTraceLine("Hex number inserting: " + std::to_string(byte));
    text += ByteToHex(byte);
    return true;
  });
}

void StrAppendHex16(cCommandCall& call) {
  StrChange(call, [&](wxString& text) {
    const std::optional<int> n = ValueToInt(call.values[1]);
    if (!n) return false;
    // The same wrap with a field of 65536: -1 becomes 65535 and -2 becomes 65534.
    text += WordToHex(StrWrapNegative(*n, 65536));
    return true;
  });
}

void StrAppendTimeOfDay(cCommandCall& call) {
  StrChange(call, [&](wxString& text) {
    const std::optional<int> t = ValueToInt(call.values[1]);
    if (!t) return false;
    // 3725 seconds split into hour 1, minute 2 and second 5. The hours are not wrapped at a day:
    // 90000 seconds give hour 25.
    text += FormatFixedPoint(*t / 3600, 0, false) + ":" + FormatIntZeroPadded(*t % 3600 / 60, 2) + ":" +
            FormatIntZeroPadded(*t % 60, 2);
    return true;
  });
}

void StrParseHex(cCommandCall& call) {
  const std::optional<int> start = ValueToInt(call.values[1]);
  const std::optional<int> length = ValueToInt(call.values[2]);
  const cVTVarBase* target = AsNumericVariable(call.values[3].Get());
  // The target is left unchanged when a number is missing or negative or the fourth parameter is
  // no numeric variable. The sign tests also make the size_t conversions below valid.
  if (!start || !length || *start < 0 || *length < 0 || target == nullptr) return;
  const wxString text = call.engine.GetStringVariable(call.engine.GetStringVariableName(call.values[0]));
  // The whole range must lie inside the text: from "0A1F", start 2 and length 2 take "1F", while
  // length 3 changes nothing. Adding as size_t keeps two large int values from overflowing.
  if (text.length() < size_t(*start) + size_t(*length)) return;
  const int32_t value = ParseHexUnsigned(text.Mid(size_t(*start), size_t(*length)));
  // Written by name as decimal text, not through SetPlainTarget, so the variable need not be of
  // kind Var.
  call.engine.SetVariable(target->GetName(), wxString::Format("%d", value));
}

void StrCompare(cCommandCall& call) {
  // An exact comparison, in which upper and lower case differ; the target gets 1 for equal and 0
  // for different.
  const bool same = ValueToText(call.values[0]) == ValueToText(call.values[1]);
  call.engine.SetNumericVariable(call.values[2], cNumber(same ? 1 : 0, 0));
}

// The result of f on the variable's value and the second parameter goes back into the variable; without
// either value there is no result.
void MathOnVariable(cCommandCall& call, cNumber (*f)(cNumber v, cNumber x)) {
  const cNumber v = ValueToNumber(call.values[0]);
  const cNumber x = ValueToNumber(call.values[1]);
  // Both values were read before this write, so the variable can be operand and target at once.
  // Storing None replaces the old value, so that a failed calculation is not mistaken for a
  // result.
  SetPlainTarget(call.engine, call.values[0], v.HasValue() && x.HasValue() ? f(v, x) : cNumber::None());
}

cNumber ValueFromDouble(double x) {
  cNumber n;
  n.SetFromDouble(x);
  return n;
}

void MathPow(cCommandCall& call) {
  // The variable is the base and the second parameter the exponent: 2 with 3 becomes 8.
  MathOnVariable(call, [](cNumber v, cNumber x) { return ValueFromDouble(std::pow(v.ToDouble(), x.ToDouble())); });
}

void MathLog(cCommandCall& call) {
  // The quotient of two natural logarithms is the logarithm to the base of the second parameter: 8
  // with 2 becomes 3.
  MathOnVariable(call,
                 [](cNumber v, cNumber x) { return ValueFromDouble(std::log(v.ToDouble()) / std::log(x.ToDouble())); });
}

// Rounds on the decimal digits themselves, so that 1.005 goes to 1.01 as written, not to the 1.00 that its
// binary neighbour would give.
cNumber RoundHalfAwayFromZero(cNumber v, cNumber places) {
  const std::optional<int32_t> n = places.RoundToInt();
  if (!n || *n < 0) return cNumber::None();
  // Nothing to cut off, so the value goes back unchanged. Past this point at least one digit is
  // dropped and the divisor is 10 or more.
  if (*n >= v.decimals) return v;
  int32_t divisor = 1;
  for (int32_t d = *n; d < v.decimals; ++d) divisor *= 10;
  // 1.005 to 2 places is 1005 with 3 decimals: the divisor 10 gives the digits 100 and the rest 5.
  // For -1.005 both are negative, as integer division truncates toward zero.
  int32_t digits = v.scaled / divisor;
  const int32_t rest = v.scaled % divisor;
  // Doubling the rest compares it with half the divisor without fractions: 10 >= 10 takes 100 to
  // 101. The sign comes from the value, not from the digits, which are 0 for -0.5 and have lost
  // it.
  if (2 * std::abs(rest) >= divisor) digits += v.scaled < 0 ? -1 : 1;
  // The digits 101 are divided by 10 once per kept place, giving 1.01.
  double result = digits;
  for (int32_t d = 0; d < *n; ++d) result /= 10;
  return ValueFromDouble(result);
}

void MathRound(cCommandCall& call) { MathOnVariable(call, RoundHalfAwayFromZero); }

void MathRnd(cCommandCall& call) {
  // Both ends are possible: 0 for the number 0 and exactly 1 for kMax.
  SetPlainTarget(call.engine, call.values[0], ValueFromDouble(double(ValueRandom().Next()) / cValueRandom::kMax));
}

// The functions index call.values without testing the count, so each must stay paired with a check
// that guarantees the parameters it reads.
const cCommandRow valueRows[] = {
    {"Buffer", "Clear", CheckBufferClear, BufferClear},
    {"Buffer", "GetSize", CheckBufferGetSize, BufferGetSize},
    {"Buffer", "GetRowSize", CheckBufferGetRowSize, BufferGetRowSize},
    {"Buffer", "Push", CheckBufferValues, BufferPush},
    {"Buffer", "Unshift", CheckBufferValues, BufferUnshift},
    {"Buffer", "Set", CheckBufferSet, BufferSet},
    {"Buffer", "Get", CheckBufferGet, BufferGet},
    {"Buffer", "Pop", CheckBufferTargets, BufferPop},
    {"Buffer", "Shift", CheckBufferTargets, BufferShift},
    {"Buffer", "GetAvg", CheckBufferTargets, BufferGetAvg},
    {"Math", "Pow", CheckValueShape, MathPow},
    {"Math", "Log", CheckValueShape, MathLog},
    {"Math", "Round", CheckValueShape, MathRound},
    {"Math", "Rnd", CheckValueShape, MathRnd},
    {"Str", "Clear", CheckValueShape, StrClear},
    {"Str", "Append", CheckValueShape, StrAppend},
    {"Str", "AppendRightAligned", CheckValueShape, nullptr},
    {"Str", "AppendLeftAligned", CheckValueShape, nullptr},
    {"Str", "AppendTimeOfDay", CheckValueShape, StrAppendTimeOfDay},
    {"Str", "AppendHex", CheckValueShape, StrAppendHex},
    {"Str", "AppendHex16", CheckValueShape, StrAppendHex16},
    {"Str", "ParseHex", CheckValueShape, StrParseHex},
    {"Str", "Compare", CheckValueShape, StrCompare},
};

}  // namespace

int32_t cValueRandom::Next() {
  // Unsigned arithmetic wraps modulo 2^32 by definition, and the sequence depends on it; a signed
  // state would overflow. From state 1 the new state is 2745024 and the number returned is 41.
  state = state * 214013u + 2531011u;
  return int32_t((state >> 16) & 0x7fff);
}

// Created at the first call and kept until the process ends. Callers share one sequence, so each
// number drawn moves it on for the others too.
cValueRandom& ValueRandom() {
  static cValueRandom generator;
  return generator;
}

// The span points into a static array and stays valid for the life of the process.
std::span<const cCommandRow> ValueCommandRows() { return valueRows; }
