// The time switch: each case works out its seconds to wait at run time, the smallest wait wins (the later
// case on a tie), the logger waits that long and jumps to the winner's statements.
#include "logger/sarnbatchparser.h"
#include "logger/sarnemit.h"
#include "logger/sarntrace.h"

using namespace sarnemit;

namespace {

constexpr const wchar_t* dayLength = L"86400";
constexpr int32_t clockCode = 34821;
constexpr int32_t noChannel = 129;
// Stands for the label behind the block until the whole block is reduced.
constexpr const wchar_t* endPlaceholder = L"endtimeswitchjump";

// Adds a day to register a until it is not negative.
void AppendDayNormalisation(wxString& out, const wxString& tag, int32_t a, int32_t t, int32_t again, int32_t done) {
  Label(out, again);
  Line(out, tag, L"MOVD", t, L"0");
  Line(out, tag, L"LE", t, a);
  Line(out, tag, L"JT", t, JumpTo(done));
  Line(out, tag, L"MOVD", t, dayLength);
  Line(out, tag, L"ADD", a, t);
  Line(out, tag, L"JMP", JumpTo(again));
  Label(out, done);
}

}  // namespace

void cSarnBatchParser::SingleTime() {
  wxString& out = currentValue;
  const wxString tag = Number(scanner.GetLineNr());
  int32_t t = variables.PushRegister();
  if (t <= 0) {
    Error("error in tscaseparam");
    variables.PopRegister();
    return;
  }
  int32_t again = variables.NewLabel();
  int32_t done = variables.NewLabel();
  AppendDayNormalisation(out, tag, t - 1, t, again, done);
  variables.PopRegister();
}

void cSarnBatchParser::SteppedRange(int32_t length) {
  wxString& out = currentValue;
  const wxString tag = Number(scanner.GetLineNr());
  auto top = [this](const char* name) { SarnTrace(wxString(name) + Number(variables.TopRegister())); };
  out.clear();
  out += Symbol(length, 2);
  out += Symbol(length, 4);
  out += Symbol(length, 6);
  top("TOP: ");
  int32_t t = variables.PushRegister();
  top("TOP2: ");
  if (t <= 2) {
    Error("error in tscaseparam");
    return;
  }
  const int32_t first = t - 3, last = t - 2, step = t - 1;
  // Both ends become times of day.
  for (int32_t end : {first, last}) {
    int32_t again = variables.NewLabel();
    int32_t done = variables.NewLabel();
    AppendDayNormalisation(out, tag, end, t, again, done);
    Line(out, tag, L"MOVD", t, dayLength);
    Line(out, tag, L"MOD", end, t);
  }
  int32_t finish = variables.NewLabel();
  Line(out, tag, L"MOV", t, last);
  Line(out, tag, L"E", t, first);
  Line(out, tag, L"JT", t, JumpTo(finish));
  Line(out, tag, L"GET", t, noChannel, clockCode);
  int32_t u = variables.PushRegister();
  top("TOP4: ");
  if (u < 0) Error("Stack is full 2");
  int32_t acrossMidnight = variables.NewLabel();
  Line(out, tag, L"MOV", u, first);
  Line(out, tag, L"LT", u, last);
  Line(out, tag, L"JF", u, JumpTo(acrossMidnight));
  int32_t inside = variables.NewLabel();
  // Within one day: inside from the first time (included) to the last (excluded).
  Line(out, tag, L"MOV", u, first);
  Line(out, tag, L"GT", u, t);
  Line(out, tag, L"JT", u, JumpTo(finish));
  Line(out, tag, L"MOV", u, last);
  Line(out, tag, L"LE", u, t);
  Line(out, tag, L"JT", u, JumpTo(finish));
  Line(out, tag, L"JMP", JumpTo(inside));
  // Across midnight: inside from the first time on, or before the last.
  Label(out, acrossMidnight);
  Line(out, tag, L"MOV", u, first);
  Line(out, tag, L"LE", u, t);
  Line(out, tag, L"JT", u, JumpTo(inside));
  Line(out, tag, L"MOV", u, last);
  Line(out, tag, L"GT", u, t);
  Line(out, tag, L"JT", u, JumpTo(inside));
  Line(out, tag, L"JMP", JumpTo(finish));
  // Inside: a step that is not positive is a whole day, so the item's time is the first time.
  Label(out, inside);
  Line(out, tag, L"MOVD", u, L"0");
  Line(out, tag, L"GE", u, step);
  int32_t stepKept = variables.NewLabel();
  Line(out, tag, L"JF", u, JumpTo(stepKept));
  Line(out, tag, L"MOVD", step, dayLength);
  Label(out, stepKept);
  Line(out, tag, L"MOVD", u, dayLength);
  Line(out, tag, L"ADD", u, t);
  Line(out, tag, L"SUB", u, first);
  int32_t w = variables.PushRegister();
  top("TOP8: ");
  if (w < 0) {
    Error("Stack is full 4");
  } else {
    Line(out, tag, L"MOVD", w, dayLength);
    Line(out, tag, L"MOD", u, w);
    Line(out, tag, L"MOD", u, step);
    Line(out, tag, L"SUB", step, u);
    variables.PopRegister();
    top("TOP9: ");
    Line(out, tag, L"ADD", t, step);
  }
  // t is the next step point. Across midnight, in the evening part the last time counts on the next day; in
  // the morning part the step point is in today's frame and is compared with the last time itself.
  int32_t compare = variables.NewLabel();
  Line(out, tag, L"MOV", u, last);
  Line(out, tag, L"LT", u, first);
  Line(out, tag, L"JF", u, JumpTo(compare));
  Line(out, tag, L"GET", u, noChannel, clockCode);
  Line(out, tag, L"GE", u, first);
  Line(out, tag, L"JF", u, JumpTo(compare));
  Line(out, tag, L"MOVD", u, dayLength);
  Line(out, tag, L"ADD", last, u);
  int32_t kept = variables.NewLabel();
  Label(out, compare);
  // A step point after the last time gives the first time instead.
  Line(out, tag, L"MOV", u, last);
  Line(out, tag, L"LT", u, t);
  Line(out, tag, L"JF", u, JumpTo(kept));
  Line(out, tag, L"MOV", t, first);
  Label(out, kept);
  Line(out, tag, L"MOVD", u, dayLength);
  Line(out, tag, L"MOD", t, u);
  Line(out, tag, L"MOV", first, t);
  variables.PopRegister();
  variables.PopRegister();
  top("TOP11: ");
  Label(out, finish);
  variables.PopRegister();
  variables.PopRegister();
  top("TOP12: ");
}

// The time of day in the top register becomes the seconds until it next comes round, 1 to 86400.
bool cSarnBatchParser::AppendSecondsUntil(const wxString& tag) {
  wxString& out = currentValue;
  int32_t t = variables.PushRegister();
  if (t <= 0) {
    Error("Stack is full");
    return false;
  }
  // A second register, not used further.
  int32_t spare = variables.PushRegister();
  if (spare < 2) {
    Error("Stack is full");
    variables.PopRegister();
    return false;
  }
  int32_t a = t - 1;
  Line(out, tag, L"MOVD", t, dayLength);
  Line(out, tag, L"ADD", a, t);
  Line(out, tag, L"GET", t, noChannel, clockCode);
  Line(out, tag, L"SUB", a, t);
  Line(out, tag, L"MOVD", t, L"1");
  Line(out, tag, L"SUB", a, t);
  Line(out, tag, L"MOVD", t, dayLength);
  Line(out, tag, L"MOD", a, t);
  Line(out, tag, L"MOVD", t, L"1");
  Line(out, tag, L"ADD", a, t);
  variables.PopRegister();
  variables.PopRegister();
  return true;
}

void cSarnBatchParser::CaseTimes(int32_t length, bool further) {
  wxString& out = currentValue;
  const wxString tag = Number(scanner.GetLineNr());
  if (further) out += Symbol(length, 3);
  if (!AppendSecondsUntil(tag) || !further) return;
  out += variables.EmitKeepSmaller(tag);
}

void cSarnBatchParser::TimeSwitchCase(int32_t length) {
  wxString& out = currentValue;
  const wxString tag = out;
  out.swap(Symbol(length, 2));
  int32_t t = variables.PushRegister();
  if (t <= 0) {
    out.clear();
    Error("Error in tscase");
    return;
  }
  int32_t statements = variables.NewLabel();
  int32_t behind = variables.NewLabel();
  Line(out, tag, L"MOVD", t, JumpTo(statements));
  Line(out, tag, L"JMP", JumpTo(behind));
  Label(out, statements);
  AppendBody(out, Symbol(length, 4));
  Line(out, tag, L"JMP", wxString(L"JUMPTO") + endPlaceholder);
  Label(out, behind);
}

void cSarnBatchParser::CaseList(int32_t length) {
  wxString& out = currentValue;
  bool firstCase = out.empty();
  out += Symbol(length, 2);
  if (firstCase) return;
  const wxString tag = Number(scanner.GetLineNr());
  int32_t t = variables.PushRegister();
  if (t < 4) {
    SarnTrace("opt_tscaselist tscase less than 4 registers");
    // Without this error the whole time switch would vanish from a compile that succeeds.
    Error("Stack is full");
    out.clear();
    variables.PopRegister();
    return;
  }
  int32_t keepEarlier = variables.NewLabel();
  // The earlier case stays only when it waits strictly less.
  Line(out, tag, L"MOV", t, t - 4);
  Line(out, tag, L"LT", t, t - 2);
  Line(out, tag, L"JT", t, JumpTo(keepEarlier));
  Line(out, tag, L"MOV", t - 4, t - 2);
  Line(out, tag, L"MOV", t - 3, t - 1);
  Label(out, keepEarlier);
  for (int i = 0; i < 3; ++i) variables.PopRegister();
}

void cSarnBatchParser::TimeSwitch(int32_t length) {
  wxString& out = currentValue;
  const wxString tag = out;
  out.swap(Symbol(length, 3));
  if (out.empty()) return;
  SarnTrace("opt_tscaselist length");
  int32_t end = variables.NewLabel();
  out.Replace(endPlaceholder, Number(end));
  int32_t r = variables.PopRegister();
  if (r <= 0) Error("Error in Timeswitch");
  Line(out, tag, L"DELAY", r - 1);
  Line(out, tag, L"JMPR", r);
  variables.PopRegister();
  Label(out, end);
}
