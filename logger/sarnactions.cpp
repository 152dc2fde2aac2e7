// The reduction actions of the logger grammar: program structure, control flow, statements and expressions.
// Each builds the assembly text of its construct in currentValue ($$), which starts as $1.
#include <wx/arrstr.h>

#include "batch/literals.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/tools/traceline.h"
#include "logger/sarnbatchparser.h"
#include "logger/sarnemit.h"
#include "logger/sarnencoder.h"
#include "logger/sarntrace.h"

using namespace sarnemit;

namespace {

// The channel operand and the instruction form that a predefined name takes: the plain form with channel 129
// or the given number, the R form with the register that holds the channel.
struct ChannelForm {
  bool valid = true;
  bool inRegister = false;
  int32_t channel = 129;
};

// Kind 0 keeps the default channel, 1 carries a channel number and 2 the register that holds it.
// Any other kind comes back with valid false, which callers test before they emit.
ChannelForm ChannelOf(const SarnOperand& operand) {
  switch (operand.channelKind) {
    case 0: return {};
    case 1: return {true, false, operand.channel};
    case 2: return {true, true, operand.channel};
    default: return {false, false, 0};
  }
}

// The table follows the order of productions 88 to 100: 88 gives OR, 96 gives ADD, 100 gives MOD.
// ExecuteAction tests the range before the call; a number outside it would read past the table.
const wchar_t* BinaryMnemonic(int32_t production) {
  static const wchar_t* const mnemonics[] = {L"OR", L"AND", L"E",   L"NE",  L"LT",  L"GT", L"LE",
                                             L"GE", L"ADD", L"SUB", L"MUL", L"DIV", L"MOD"};
  return mnemonics[production - 88];
}

// What the for loop learns from the last instruction of its initial assignment.
struct LoopVariable {
  enum Kind { none, user, setting, settingInRegister, invalid } kind = none;
  wxString piece;  // the instruction line, for the error
  wxString target;  // the user variable's register
  wxString channel, code;  // a setting's channel operand and code
};

// Assignment emits the value's code first and its store last, so the search runs from the end and
// the first instruction met decides. For "MOV,5,9#12" the target is 5; for "SET,129,7,9#12" the
// channel is 129 and the code 7.
LoopVariable FindLoopVariable(const wxString& assignment) {
  LoopVariable found;
  wxArrayString pieces = wxSplit(assignment, '\n', '\0');
  for (size_t i = pieces.size(); i-- > 0;) {
    wxString piece = pieces[i];
    piece.Trim(true).Trim(false);
    if (piece.empty() || piece.StartsWith("#")) continue;
    found.piece = piece;
    wxString rest;
    if (piece.StartsWith("MOV,", &rest)) {
      found.kind = LoopVariable::user;
      found.target = rest.BeforeFirst(',');
    } else if (piece.StartsWith("SET,", &rest) || piece.StartsWith("SETR,", &rest)) {
      found.kind = piece.StartsWith("SET,") ? LoopVariable::setting : LoopVariable::settingInRegister;
      found.channel = rest.BeforeFirst(',');
      found.code = rest.AfterFirst(',').BeforeFirst(',');
    } else {
      found.kind = LoopVariable::invalid;
    }
    return found;
  }
  return found;
}

// A body's mark: its number between two private-use characters, which no source text holds (the scanner
// takes Windows-1252 only).
constexpr wchar_t kBodyStart = 0xE000;
constexpr wchar_t kBodyEnd = 0xE001;
// A shorter body is copied: a mark would save little.
constexpr size_t kShortestBody = 64;

}  // namespace

// A body of 64 characters or more is swapped into bodies, which leaves the caller's string empty,
// while a shorter one stays as it was. A caller that needs to know whether the symbol was empty
// must ask first.
void cSarnBatchParser::AppendBody(wxString& out, wxString& body) {
  if (body.length() < kShortestBody) {
    out += body;
    return;
  }
  out += kBodyStart;
  out += std::to_wstring(bodies.size());
  out += kBodyEnd;
  bodies.emplace_back();
  bodies.back().swap(body);
}

// Expands the marks depth first. Writing a mark as [n], body 0 "E" and body 1 "C[0]D" turn the
// text "A[1]B" into "ACEDB". The bodies are pointed to in place, so the vector must not change
// until the loop is done.
void cSarnBatchParser::PutBodiesBack(wxString& text) {
  if (bodies.empty()) return;
  size_t size = text.length();
  for (const wxString& body : bodies) size += body.length();
  wxString whole;
  whole.reserve(size);
  // The texts being copied, innermost last, each with the place it has reached: no recursion however deep the
  // nesting.
  struct Open {
    const wxString* text;
    size_t at;
  };
  std::vector<Open> open{{&text, 0}};
  while (!open.empty()) {
    const wxString& current = *open.back().text;
    const size_t at = open.back().at;
    const size_t mark = current.find(kBodyStart, at);
    if (mark == wxString::npos) {
      whole.append(current, at, wxString::npos);
      open.pop_back();
      continue;
    }
    whole.append(current, at, mark - at);
    const size_t end = current.find(kBodyEnd, mark);
    size_t number = 0;
    for (size_t i = mark + 1; i < end; ++i) number = number * 10 + size_t(current[i].GetValue() - '0');
    // The place after the mark is saved before the push, since from then on back() is the inner
    // body.
    open.back().at = end + 1;
    open.push_back({&bodies[number], 0});
  }
  text.swap(whole);
  bodies.clear();
}

// The case numbers are the grammar's rule numbers and must change together with the parser's
// tables. The length turns a symbol's position into a stack slot: in a rule of 5, Symbol 2 lies 3
// below stackIndex. The value of a leading keyword serves as the line tag of the instructions
// built from it.
void cSarnBatchParser::ExecuteAction(int32_t production) {
  const int32_t length = ProductionOf(production)[1];
  BeginReduction(length);
  wxString& out = currentValue;
  switch (production) {
    case 1: ProgramEnd(length); break;
    // An unsupported construct reported with Error yields no text and makes Compile fail once the
    // parse is over. One reported with Warning, such as production 29, is dropped and the rest of
    // the program still compiles.
    case 6: Error("Include not supported for SarnDA-Batch"); out.clear(); break;
    case 2: case 3: case 4: case 5: case 7: case 10: case 49: case 54: case 59: case 60: case 61: case 63:
    case 64: case 65: case 66: case 67: case 68: case 72: case 73: case 78:
      out.clear();
      break;
    case 8: case 9: case 11: case 41: case 50: out += Symbol(length, 2); break;
    case 13: IfChain(length); break;
    case 14: WhileLoop(length); break;
    case 15: WaitLoop(length); break;
    case 16: DoUntilLoop(length); break;
    case 17: ForLoop(length); break;
    case 18: Error("Gosub not supported for SarnDA-Batch"); out.clear(); break;
    case 19: TimeSwitch(length); break;
    case 20: out += '#'; out += Symbol(length, 2); out += '\n'; break;
    case 21: {
      wxString line = out;
      out.clear();
      Terminator(out, line);
      break;
    }
    case 22: out = L"STOP"; break;
    case 23: Error("break not implemented yet"); out.clear(); break;
    case 24: out = L"END"; break;
    case 26: TimedWait(length, L"DELAY"); break;
    case 27: Error("contdelay not supported in SarnDA-Batch"); out.clear(); break;
    case 28: TimedWait(length, L"AT"); break;
    case 29: Warning("Input OK not supported in SarnDA-Batch"); out.clear(); break;
    case 30: Error("Input YN not supported in SarnDA-Batch"); out.clear(); break;
    case 31: Error("Input not supported in SarnDA-Batch"); out.clear(); break;
    case 32: TextOutput(length, L"PRINT"); break;
    case 33: TextOutput(length, L"COMMENT"); break;
    case 34: TextOutput(length, L"LOG"); break;
    case 35: StepByOne(length, true); break;
    case 36: StepByOne(length, false); break;
    case 37: Warning("Card not supported in SarnDA-Batch"); out.clear(); break;
    case 38: Warning("Command not supported in SarnDA-Batch"); out.clear(); break;
    case 39: StringEncoding(length); break;
    case 40: out.clear(); break;
    // A dollar in literal text is doubled, and production 43 wraps a variable's name in single
    // dollars, so StringEncoding can split the joined parts: the text "a$" followed by x gives
    // "a$$$x$".
    case 42: out.Replace("$", "$$"); break;
    case 43: out = '$' + out + '$'; break;
    case 44: case 47: DeclareVariable(out); break;
    case 45:
      DeclareVariable(out);
      out = "##" + out + '|' + Symbol(length, 2);
      break;
    case 46: out = '#' + out; break;
    case 52: ElseIfPart(length); break;
    case 53: out.swap(Symbol(length, 3)); break;
    case 55: Assignment(length); break;
    // The register pushed here will hold the loop variable's value. It has to be taken before the
    // bound's, which must be the next one, and its number travels to ForLoop in the text, as in
    // "TO|4".
    case 56: case 57: {
      int32_t r = variables.PushRegister();
      if (r < 0) Error("Stack is full");
      out = (production == 56 ? L"DOWNTO|" : L"TO|") + Number(r);
      break;
    }
    case 58:
      Warning("step may not be implemented yet");
      out.swap(Symbol(length, 2));
      break;
    case 62: Error("Subroutine not supported in SarnDA-Batch"); out.clear(); break;
    case 71: case 77: case 104: out.swap(Symbol(length, 2)); break;
    case 74: NumberLoad(L"Stack is full 5"); break;
    case 75: VariableLoad(L"Stack is full 6"); break;
    case 76: TimeLoad(L"Stack is full 7"); break;
    case 79: CaseList(length); break;
    case 80: TimeSwitchCase(length); break;
    case 81: CaseTimes(length, false); break;
    case 82: CaseTimes(length, true); break;
    case 83: SingleTime(); break;
    case 84: SteppedRange(length); break;
    case 85: NumberLoad(L"Stack is full"); break;
    case 86: VariableLoad(L"Stack is full"); break;
    case 87: TimeLoad(L"Stack is full"); break;
    case 101: case 102: {
      const wxString tag = out;
      out.swap(Symbol(length, 2));
      if (!variables.AppendUnaryOp(out, production == 101 ? L"INV" : L"NOT", tag)) Error("Stack problem");
      break;
    }
    case 103:
      Error("Exponentiation not supported in SarnDa-Batch");
      out.clear();
      break;
    default:
      if (production >= 88 && production <= 100) {
        if (!variables.AppendBinaryOp(out, BinaryMnemonic(production), Symbol(length, 3), Symbol(length, 2)))
          Error("Stack problem");
      }
      // 12, 25, 48, 51, 69, 70: $$ = $1
      break;
  }
}

void cSarnBatchParser::ProgramEnd(int32_t length) {
  wxString& out = currentValue;
  out += Symbol(length, 2);
  out += L"END";
  Terminator(out, Number(scanner.GetLineNr()));
  PutBodiesBack(out);
  programText.swap(out);
  // A top of 0 or more means that a register was pushed and not popped. This only warns: the
  // program is still assembled.
  if (variables.TopRegister() >= 0) {
    Warning("WARNING!!!!!!! Memoryleak detected: Stackpointer on " + Number(variables.TopRegister()));
  }
}

// The layout is: condition, JF to skip, first branch, JMP to end, skip label, else-if parts, else
// part, end label. Without an else-if or else, the jump and the end label fall away. The branches
// are already reduced here, so the condition's register is on top only if their statements popped
// what they pushed.
void cSarnBatchParser::IfChain(int32_t length) {
  wxString& out = currentValue;
  const wxString ifLine = out;
  out.swap(Symbol(length, 2));
  int32_t r = variables.PopRegister();
  if (r < 0) {
    Error("No Value on Stack");
    return;
  }
  int32_t skip = variables.NewLabel();
  Line(out, ifLine, L"JF", r, JumpTo(skip));
  AppendBody(out, Symbol(length, 4));
  wxString& elseIfs = Symbol(length, 5);
  // Asked before AppendBody runs, which can empty both symbols.
  bool branches = !elseIfs.empty() || !Symbol(length, 6).empty();
  // The number is only looked at, not drawn. It has to equal the one that NewLabel returns for the
  // closing label, so no label may be drawn between the two.
  int32_t end = variables.GetLabelCounter();
  if (branches) {
    wxString jump;
    Line(jump, ifLine, L"JMP", JumpTo(end));
    out += jump;
    // Each else-if part carries a placeholder after its branch. It has to be replaced before
    // elseIfs is set aside, because text in bodies is not searched again.
    elseIfs.Replace("xyz", jump);
  }
  Label(out, skip);
  AppendBody(out, elseIfs);
  AppendBody(out, Symbol(length, 6));
  if (branches) {
    Terminator(out, ifLine);
    Label(out, variables.NewLabel());
  }
}

void cSarnBatchParser::ElseIfPart(int32_t length) {
  wxString& out = currentValue;
  const wxString line = out;
  out.swap(Symbol(length, 2));
  int32_t r = variables.PopRegister();
  if (r < 0) {
    Error("No Value on Stack");
    return;
  }
  // As in IfChain, the number is looked at before it is drawn. A false condition jumps over the
  // branch and the placeholder to where the next part begins.
  int32_t next = variables.GetLabelCounter();
  Line(out, line, L"JF", r, JumpTo(next));
  AppendBody(out, Symbol(length, 4));
  Terminator(out, line);
  // The if chain puts its jump to the end in the place of the placeholder.
  out += L"xyz";
  Label(out, variables.NewLabel());
}

// The head label stands before the condition's code, so the jump back evaluates the condition anew
// on each pass. The recorded error of the early return keeps Compile from assembling the
// half-built text.
void cSarnBatchParser::WhileLoop(int32_t length) {
  wxString& out = currentValue;
  const wxString line = out;
  int32_t head = variables.NewLabel();
  out.clear();
  Label(out, head);
  out += Symbol(length, 2);
  Terminator(out, line);
  int32_t r = variables.PopRegister();
  if (r < 0) {
    Error("No Value on Stack");
    return;
  }
  int32_t exit = variables.NewLabel();
  Line(out, line, L"JF", r, JumpTo(exit));
  AppendBody(out, Symbol(length, 4));
  Line(out, Symbol(length, 5), L"JMP", JumpTo(head));
  Label(out, exit);
}

// There is no body: while the condition is false, JF goes back to the label and evaluates it
// again.
void cSarnBatchParser::WaitLoop(int32_t length) {
  wxString& out = currentValue;
  const wxString line = out;
  int32_t r = variables.PopRegister();
  if (r < 0) Error("Stack error");
  int32_t label = variables.NewLabel();
  out.clear();
  Label(out, label);
  out += Symbol(length, 2);
  Line(out, line, L"JF", r, JumpTo(label));
}

// The test comes after the body, so the body runs at least once, and JF goes back to the head as
// long as the condition is false.
void cSarnBatchParser::DoUntilLoop(int32_t length) {
  wxString& out = currentValue;
  int32_t head = variables.NewLabel();
  out.clear();
  Label(out, head);
  AppendBody(out, Symbol(length, 3));
  Terminator(out, Symbol(length, 4));
  out += Symbol(length, 5);
  const wxString& endLine = Symbol(length, 6);
  Terminator(out, endLine);
  int32_t r = variables.PopRegister();
  if (r < 0) {
    Error("No Value on Stack");
    return;
  }
  Line(out, endLine, L"JF", r, JumpTo(head));
}

// The bound is computed into reg + 1 at the head of every pass, a step into reg + 2 after the
// body. For 1 to 3, the equality test after the third pass ends the loop with the variable at 3.
// For 1 to 4 by 2, the passes have 1 and 3; the step makes 5, and GT ends the loop at the head.
void cSarnBatchParser::ForLoop(int32_t length) {
  if (forLoopErrorCount != 0) WriteTraceLine("for: errorCount: " + std::to_string(forLoopErrorCount));
  wxString& out = currentValue;
  const wxString line = out;
  const wxString& direction = Symbol(length, 3);
  const wxString& step = Symbol(length, 5);
  LoopVariable variable = FindLoopVariable(Symbol(length, 2));
  out.swap(Symbol(length, 2));
  int32_t head = variables.NewLabel();
  int32_t exit = variables.NewLabel();
  Label(out, head);
  out += Symbol(length, 4);
  if (variable.kind == LoopVariable::none) return;
  if (variable.kind == LoopVariable::invalid) {
    Error("line " + variable.piece + " not valid");
    return;
  }
  int32_t reg = ParseFixedPoint(direction.AfterFirst('|'), 0);
  if (reg == NO_VALUE) Error("Internal error");
  SarnTrace("reg: " + Number(reg));
  // Loads the variable's present value into reg. This is needed again after each comparison, which
  // overwrites reg with its result, and after the body, which may have changed the variable.
  auto reload = [&] {
    if (variable.kind == LoopVariable::user) {
      Line(out, line, L"MOV", reg, variable.target);
    } else {
      Line(out, line, variable.kind == LoopVariable::setting ? L"GET" : L"GETR", reg, variable.channel, variable.code);
    }
  };
  reload();
  bool up = direction.BeforeFirst('|') == "TO";
  int32_t diff = variables.TopRegister() - reg;
  SarnTrace("diff: " + Number(diff));
  // Direction, bound and step each hold one register while the body is parsed, so the top is one
  // above reg without a step and two above it with one.
  if (!((diff == 1 && step.empty()) || (diff == 2 && !step.empty()))) Error("Internal error (step)");
  Line(out, line, up ? L"GT" : L"LT", reg, reg + 1);
  Line(out, line, L"JT", reg, JumpTo(exit));
  AppendBody(out, Symbol(length, 7));
  reload();
  // A pass that ended with the variable at the bound ends the loop before the step is added.
  Line(out, line, L"E", reg, reg + 1);
  Line(out, line, L"JT", reg, JumpTo(exit));
  if (!step.empty()) {
    out += step;
  } else {
    // Without a step, reg + 2 was free for the body's own use, so it is taken and loaded with 1
    // only now, after the body.
    if (variables.PushRegister() != reg + 2) Error("Stack error (sytem error)");
    Line(out, line, L"MOVD", reg + 2, L"1");
  }
  if (variable.kind == LoopVariable::user) {
    Line(out, line, up ? L"ADD" : L"SUB", variable.target, reg + 2);
  } else {
    // The comparison above left 0 or 1 in reg: the setting is loaded again before the step is added.
    reload();
    Line(out, line, up ? L"ADD" : L"SUB", reg, reg + 2);
    Line(out, line, variable.kind == LoopVariable::setting ? L"SET" : L"SETR", variable.channel, variable.code, reg);
  }
  variables.PopRegister();
  variables.PopRegister();
  if (variables.PopRegister() < 0) Error("Stack error");
  Line(out, line, L"JMP", JumpTo(head));
  Label(out, exit);
}

// The value's code comes first and leaves its result in the top register. Popping only frees the
// number for later code; the store emitted next still reads that register at run time. Kind 0 is a
// user variable, 1 a setting that can be written and 2 one that can only be read.
void cSarnBatchParser::Assignment(int32_t length) {
  wxString& out = currentValue;
  SarnOperand target = variables.ResolveOperand(out);
  const wxString& line = Symbol(length, 2);
  out.swap(Symbol(length, 3));
  int32_t r = variables.PopRegister();
  if (r < 0) Error("No value given for assignment");
  ChannelForm channel = ChannelOf(target);
  switch (target.kind) {
    case 0: Line(out, line, L"MOV", target.reg, r); break;
    case 1:
      if (!channel.valid) {
        Error("Channel not valid");
      } else {
        Line(out, line, channel.inRegister ? L"SETR" : L"SET", channel.channel, target.reg, r);
      }
      break;
    case 2: Error("Assignment to " + target.name + " not allowed"); break;
    default: Error("Variable " + target.name + " not valid"); break;
  }
}

void cSarnBatchParser::TimedWait(int32_t length, const wchar_t* mnemonic) {
  wxString& out = currentValue;
  const wxString line = out;
  out.swap(Symbol(length, 2));
  int32_t r = variables.PopRegister();
  if (r < 0) Error("Stack error");
  Line(out, line, mnemonic, r);
}

// Works on the operand where it lies, so no register is pushed. For a setting, the instruction
// depends on the direction and on whether the channel is in a register.
void cSarnBatchParser::StepByOne(int32_t length, bool up) {
  wxString& out = currentValue;
  const wxString line = out;
  SarnOperand target = variables.ResolveOperand(Symbol(length, 2));
  out.clear();
  ChannelForm channel = ChannelOf(target);
  switch (target.kind) {
    case 0: Line(out, line, up ? L"INC" : L"DEC", target.reg); break;
    case 1:
      if (!channel.valid) {
        Error("Channel not valid");
      } else if (channel.inRegister) {
        Line(out, line, up ? L"SETINCR" : L"SETDECR", channel.channel, target.reg);
      } else {
        Line(out, line, up ? L"SETINC" : L"SETDEC", channel.channel, target.reg);
      }
      break;
    case 2: Error("Assignment to " + target.name + " not allowed"); break;
    default: Error("Variable " + target.name + " not valid"); break;
  }
}

// Turns the joined parts into load instructions for the variables, followed by a last line
// "index|count" that TextOutput takes apart. "T=$x$" with x loaded into register 0 is stored as
// "T=$00", and the last line is "0|1" if it is the first text.
void cSarnBatchParser::StringEncoding(int32_t length) {
  wxString& out = currentValue;
  const wxString& parts = Symbol(length, 2);
  const wxString tag = Number(scanner.GetLineNr());
  SarnTrace("stringpartlist: " + parts);
  std::vector<wxString> pieces;
  bool literal = SplitAtDollar(parts, pieces);
  // SplitAtDollar drops the empty pieces at the end; one of them in a variable's place is a literal "$" that
  // closes the text, and without it that "$" would be lost.
  size_t all = 0;
  // Splitting at n dollars gives n + 1 pieces, one fewer when a leading dollar was cut off. For
  // "5$$" the split leaves just "5"; the size of 3 brings back the empty variable piece that
  // becomes "$$".
  if (!parts.empty()) all = static_cast<size_t>(parts.Freq('$')) + (literal ? 1 : 0);
  pieces.resize(std::max(pieces.size(), all));
  wxString message;
  out.clear();
  int32_t count = 0;
  for (const wxString& piece : pieces) {
    if (literal) {
      message += piece;
    } else if (piece.empty()) {
      // An empty name between two dollars is an escaped dollar. It stays doubled in the stored
      // text, where a single one starts a register number.
      message += L"$$";
    } else {
      SarnOperand variable = variables.ResolveOperand(piece);
      // These registers stay on the stack past this rule, so that each variable of the text has
      // its own; TextOutput pops them.
      int32_t r = variables.PushRegister();
      if (r < 0) Error("Stack is full");
      ChannelForm channel = ChannelOf(variable);
      if (variable.kind == 0) {
        Line(out, tag, L"MOV", r, variable.reg);
      } else if (variable.kind == 1 || variable.kind == 2) {
        if (!channel.valid) {
          Error("Channel not valid");
        } else {
          Line(out, tag, channel.inRegister ? L"GETR" : L"GET", r, channel.channel, variable.reg);
        }
      } else {
        Error("Variable " + variable.name + " not valid");
      }
      message += '$';
      message += ByteToHex(r);
      ++count;
    }
    literal = !literal;
  }
  out += Number(AddString(message));
  out += '|';
  out += Number(count);
  SarnTrace("str: " + message + ", cmds: " + out);
}

// $2 is what StringEncoding built. The text after its last newline holds index and count: "0|2"
// gives "PRINT,0" and two pops. The load lines before it stay in front of the instruction.
void cSarnBatchParser::TextOutput(int32_t length, const wchar_t* mnemonic) {
  wxString& out = currentValue;
  const wxString line = out;
  wxString& value = Symbol(length, 2);
  int cut = value.Find('\n', true);
  wxString rest = cut == wxNOT_FOUND ? value : value.Mid(static_cast<size_t>(cut) + 1);
  if (cut != wxNOT_FOUND) value.Truncate(static_cast<size_t>(cut) + 1);
  out.clear();
  if (cut != wxNOT_FOUND) out.swap(value);
  int32_t count = ParseFixedPoint(rest.AfterFirst('|'), 0);
  out += mnemonic;
  out += ',';
  out += rest.BeforeFirst('|');
  for (int32_t i = 0; count != NO_VALUE && i < count; ++i) {
    if (variables.PopRegister() < 0) Error("No Value on Stack");
  }
  Terminator(out, line);
}

void cSarnBatchParser::DeclareVariable(const wxString& name) {
  if (variables.AddVariable(name) < 0) Error("Too many self defined variables for SarnDA");
}

void cSarnBatchParser::NumberLoad(const wchar_t* fullMessage) {
  wxString& out = currentValue;
  int32_t r = variables.PushRegister();
  if (r < 0) Error(fullMessage);
  wxString number = out;
  out.clear();
  // Checked by the encoder's own rule: a constant it cannot encode is the program's fault, shown on its line.
  if (EncodeSarnOperand(1, number).empty()) Error("Number out of range for SarnDA-Batch");
  Line(out, Number(scanner.GetLineNr()), L"MOVD", r, number);
}

// The time literal loads the seconds that the batch interpreter reads from it, so both run a program alike.
void cSarnBatchParser::TimeLoad(const wchar_t* fullMessage) {
  wxString& out = currentValue;
  int32_t r = variables.PushRegister();
  if (r < 0) Error(fullMessage);
  cNumber seconds = ReadTimeLiteral(TextToBytes(out));
  out.clear();
  // A literal that cannot be read loads 0 and reports nothing here.
  Line(out, Number(scanner.GetLineNr()), L"MOVD", r, seconds.scaled == NO_VALUE ? 0 : seconds.scaled);
}

// Kinds 1 and 2 can both be read, while Assignment refuses kind 2. The value is copied into a new
// register, so an operator can overwrite it without touching the variable.
void cSarnBatchParser::VariableLoad(const wchar_t* fullMessage) {
  wxString& out = currentValue;
  SarnOperand variable = variables.ResolveOperand(out);
  int32_t r = variables.PushRegister();
  out.clear();
  if (r < 0) Error(fullMessage);
  const wxString tag = Number(scanner.GetLineNr());
  ChannelForm channel = ChannelOf(variable);
  switch (variable.kind) {
    case 0: Line(out, tag, L"MOV", r, variable.reg); break;
    case 1: case 2:
      if (!channel.valid) {
        Error("Channel not valid");
      } else {
        Line(out, tag, channel.inRegister ? L"GETR" : L"GET", r, channel.channel, variable.reg);
      }
      break;
    default: Error("Variable " + variable.name + " not valid"); break;
  }
}
