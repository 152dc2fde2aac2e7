// The logger compiler: one object compiles one batch program into the logger's encoded instructions. The
// table-driven parse builds the assembly text; the assembler binds labels, resolves jumps and encodes.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "logger/sarnparserbase.h"
#include "logger/sarnscanner.h"
#include "logger/sarnvariables.h"

struct SarnInstructionRecord {
  int32_t lineNr = 0;
  wxString text;  // labels removed, jump resolved
  wxString hex;   // empty until encoded, then 32 characters
};

struct SarnWarning {
  int32_t lineNr = 0;
  wxString text;
};

class cSarnBatchParser : public SarnDAParserBase {
 public:
  explicit cSarnBatchParser(const wxString& source);
  cSarnBatchParser(const cSarnBatchParser&) = delete;
  cSarnBatchParser& operator=(const cSarnBatchParser&) = delete;

  // 0 on success. A recorded error fails the compile before anything is assembled.
  int Compile();
  // 0 when the input was accepted, 1 when the parse was aborted.
  int Parse();
  // The label, jump and encoding passes over an assembly program text; 0 on success.
  int Assemble(const wxString& programText);

  // The first error of the compile wins; every error goes to the standard error. The 8-bit forms read
  // Windows-1252, as the source does; a null text is an empty one.
  void Error(const wxString& message);
  void Error(const char* message);
  void Warning(const wxString& message);
  void Warning(const char* message);
  // Reports the syntax error (the first error, the standard error, the state stack on the standard output) and
  // recovers from it; with this grammar's tables that aborts the parse.
  void ReportSyntaxError();
  // Keeps at most the first 100 characters, never ending inside a "$" placeholder; returns the index.
  int32_t AddString(const wxString& text);

  // The listing of an exported program: the hex records, then each text as hex bytes. False, and nothing
  // appended, unless the compile built the bytecode.
  bool WriteListing(std::vector<wxString>& lines) const;
  // The commands that write the program into the logger: instructions in pairs, the texts, the closing command.
  bool BuildUploadCommands(std::vector<wxString>& lines) const;

  const wxString& GetProgramText() const { return programText; }
  const wxString& GetFirstErrorText() const { return firstErrorText; }
  int32_t GetFirstErrorLine() const { return firstErrorLine; }
  bool IsBytecodeBuilt() const { return bytecodeBuilt; }
  const std::vector<SarnInstructionRecord>& GetRecords() const { return records; }
  const std::vector<wxString>& GetStrings() const { return strings; }
  const std::vector<SarnWarning>& GetWarnings() const { return warnings; }
  // Why the last assembly failed, as traced.
  const wxString& GetAssemblerMessage() const { return assemblerMessage; }
  SarnScanner& GetScanner() { return scanner; }
  cSarnBatchVariables& GetVariables() { return variables; }

 private:
  friend class SarnDAParserBase;  // the parse loop calls the three below

  int32_t Lex() { return scanner.Lex(); }
  void ExecuteAction(int32_t production);
  void WriteSyntaxError();
  // The value of the k-th symbol (from 1) of a rule of the given length, while its action runs.
  wxString& Symbol(int32_t length, int32_t k) { return valueStack[static_cast<size_t>(stackIndex - (length - k))]; }
  // Control flow (the value $$ is currentValue, which starts as $1).
  void IfChain(int32_t length);
  void ElseIfPart(int32_t length);
  void WhileLoop(int32_t length);
  void WaitLoop(int32_t length);
  void DoUntilLoop(int32_t length);
  void ForLoop(int32_t length);
  void ProgramEnd(int32_t length);
  // Statements.
  void Assignment(int32_t length);
  void TimedWait(int32_t length, const wchar_t* mnemonic);
  void StepByOne(int32_t length, bool up);
  void StringEncoding(int32_t length);
  void TextOutput(int32_t length, const wchar_t* mnemonic);
  // Expressions.
  void NumberLoad(const wchar_t* fullMessage);
  void TimeLoad(const wchar_t* fullMessage);
  void VariableLoad(const wchar_t* fullMessage);
  void DeclareVariable(const wxString& name);
  // The time switch.
  void SingleTime();
  void SteppedRange(int32_t length);
  bool AppendSecondsUntil(const wxString& tag);
  void CaseTimes(int32_t length, bool further);
  void TimeSwitchCase(int32_t length);
  void CaseList(int32_t length);
  void TimeSwitch(int32_t length);
  // A statement list inside a construct (a loop, a branch, a case) goes aside with a mark in its place, and the
  // program's end puts every one back in a single pass: nested constructs then copy no body again, so the
  // compile's time and memory grow with the program, not with its depth.
  void AppendBody(wxString& out, wxString& body);
  void PutBodiesBack(wxString& text);
  void ErrorAt(const wxString& message, int32_t lineNr);
  bool EncodeInstructions();
  int AssemblerFailure(const wxString& message);

  SarnScanner scanner;
  cSarnBatchVariables variables;
  wxString programText;
  std::vector<wxString> bodies;  // set aside by AppendBody, emptied by PutBodiesBack
  int32_t forLoopErrorCount = 0;  // traced by the for-loop rule when not 0; nothing raises it
  std::vector<SarnInstructionRecord> records;
  wxString firstErrorText;
  int32_t firstErrorLine = -1;
  bool bytecodeBuilt = false;
  std::vector<wxString> strings;
  std::vector<SarnWarning> warnings;
  wxString assemblerMessage;
};

// True when the first piece is literal text; the pieces then alternate between text and variable names.
bool SplitAtDollar(const wxString& text, std::vector<wxString>& pieces);
