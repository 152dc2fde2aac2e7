/*
 * Drives a compile from source to encoded records and gathers its messages. Compile resets the
 * error, warning and record state, parses, and passes programText to Assemble only if no error was
 * recorded. Assemble fills the shared records in one pass, in which labels become record indexes,
 * and then rewrites the jumps and encodes. Errors of the scanner and the grammar actions meet in
 * ErrorAt, while assembler failures go to assemblerMessage.
 */
#include "logger/sarnbatchparser.h"

#include <charconv>
#include <iostream>
#include <map>

#include "core/tools/codepage.h"
#include "core/tools/traceline.h"
#include "logger/sarnencoder.h"
#include "logger/sarntrace.h"

namespace {

bool AllDigits(const wxString& text) {
  if (text.empty()) return false;
  for (wxUniChar c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a digit string; false beyond the 32-bit range.
bool ReadLabelNumber(const wxString& digits, int32_t& value) {
  std::string bytes = TextToBytes(digits);
  auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  return error == std::errc() && end == bytes.data() + bytes.size();
}

// Cuts a line at its first "#": the text before it, and the source line after it (-1 when not all digits).
wxString TakeLineTag(const wxString& piece, int32_t& lineNr) {
  int hash = piece.Find('#');
  lineNr = -1;
  if (hash == wxNOT_FOUND) return piece;
  wxString tag = piece.Mid(static_cast<size_t>(hash) + 1);
  int32_t value = 0;
  // A tag such as "12a", or one beyond 32 bits, leaves -1, which Assemble takes as a failure when
  // an instruction stands before it.
  if (AllDigits(tag) && ReadLabelNumber(tag, value)) lineNr = value;
  return piece.Left(static_cast<size_t>(hash));
}

void WriteErrorLine(const wxString& message, int32_t lineNr) {
  std::cerr << TextToBytes(message) << " in  --- line " << lineNr << std::endl;
}

}  // namespace

cSarnBatchParser::cSarnBatchParser(const wxString& source) {
  // The members above are built in order; the program-wide tables are filled by the first object that finds
  // them empty, the predefined names with the variables and the instructions once the value slot is set.
  if (IsSarnPredefinedTableEmpty()) InitSarnPredefinedVariables();
  scanner.SetValueSlot(CurrentValueSlot());
  if (IsSarnInstructionTableEmpty()) InitSarnInstructionTable();
  // The callback keeps this object's address, so the object must stay where it is for as long as
  // the scanner can call it.
  scanner.SetErrorSink([this](const wxString& message, int32_t lineNr) { ErrorAt(message, lineNr); });
  scanner.SetSource(source);
}

// A line of -1 means that no error is recorded yet. Later errors are written out but leave the
// first text and line alone, and Compile fails on a recorded line of 0 or more.
void cSarnBatchParser::ErrorAt(const wxString& message, int32_t lineNr) {
  if (firstErrorLine == -1) {
    firstErrorText = message;
    firstErrorLine = lineNr;
  }
  WriteErrorLine(message, lineNr);
}

void cSarnBatchParser::Error(const wxString& message) { ErrorAt(message, scanner.GetLineNr()); }

void cSarnBatchParser::Error(const char* message) { Error(BytesToText(message ? message : "")); }

void cSarnBatchParser::Warning(const wxString& message) {
  WriteTraceLine(TextToBytes("Warning: " + message + wxString::Format(" in  --- line %d", scanner.GetLineNr())));
  warnings.push_back(SarnWarning{scanner.GetLineNr(), message});
}

void cSarnBatchParser::Warning(const char* message) { Warning(BytesToText(message ? message : "")); }

void cSarnBatchParser::WriteSyntaxError() {
  Error("Syntax error");
  DumpStateStack(TraceStream());
  TraceStream().flush();
}

void cSarnBatchParser::ReportSyntaxError() { RecoverFromSyntaxError(*this); }

int cSarnBatchParser::Parse() { return RunParse(*this); }

int cSarnBatchParser::Compile() {
  bytecodeBuilt = false;
  firstErrorLine = -1;
  firstErrorText.clear();
  records.clear();
  warnings.clear();
  int result = Parse();
  if (SarnTraceOn()) {
    SarnTrace("after parse: ");
    SarnTrace(programText);
  }
  // The grammar actions record an error and go on, so a parse can be accepted and still have
  // failed.
  if (firstErrorLine >= 0) return 1;
  if (result != 0) return result;
  return Assemble(programText);
}

// Returns 1 so that Assemble can pass it straight on. The first-error fields stay as they were, so
// the reason is found only in assemblerMessage.
int cSarnBatchParser::AssemblerFailure(const wxString& message) {
  assemblerMessage = message;
  SarnTrace(message);
  return 1;
}

int cSarnBatchParser::Assemble(const wxString& text) {
  bytecodeBuilt = false;
  records.clear();
  assemblerMessage.clear();
  std::map<int32_t, int32_t> labels;
  // Records copy on growth (a text's move may throw), so they get their room at once.
  records.reserve(static_cast<size_t>(text.Freq('\n')) + 1);
  // Line by line: a table of all lines grows in steps of a fixed size once it is large, and each step copies
  // every line again.
  for (size_t start = 0, end = 0; end != wxString::npos; start = end + 1) {
    end = text.find('\n', start);
    wxString piece = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    piece.Trim(true).Trim(false);
    if (piece.empty()) continue;
    int32_t lineNr = -1;
    wxString line = TakeLineTag(piece, lineNr);
    while (line.Find("LABEL") != wxNOT_FOUND) {
      if (!line.StartsWith("LABEL")) {
        return AssemblerFailure("ERROR!!!!!!!!!!!!! Label not at start of line!!!!!!!!");
      }
      wxString number = line.Mid(5).BeforeFirst('|');
      if (!AllDigits(number)) return AssemblerFailure("ERRORR!!!! Label number is not number!");
      int32_t label = 0;
      if (!ReadLabelNumber(number, label)) {
        return AssemblerFailure("ERROR!!!!!!!!!!!!! Label has negative number!!!!!!!!");
      }
      if (labels.count(label)) {
        return AssemblerFailure(wxString::Format("ERROR!!!!!!!!!!!!! Label nr %d already existing!!!!!!!!", label));
      }
      // A label binds to the next record to be added. With 5 records so far,
      // "LABEL3|LABEL4|MOV,1,2#7" gives both labels index 5; labels on a line of their own wait
      // for the next instruction in the same way.
      auto index = static_cast<int32_t>(records.size());
      if (SarnTraceOn()) SarnTrace(wxString::Format("LABEL: Inserting label %d at line %d", label, index));
      labels[label] = index;
      line = line.Find('|') == wxNOT_FOUND ? wxString() : line.AfterFirst('|');
    }
    // A line with only labels or a tag takes no index.
    if (line.empty()) continue;
    if (lineNr == -1) return AssemblerFailure("ERROR! linenr negative and token not empty: " + line);
    records.push_back(SarnInstructionRecord{lineNr, line, wxString()});
  }
  // Jumps need a second pass, since a forward jump names a label that is bound later. With label 3
  // at index 5, "JF,0,JUMPTO3" becomes "JF,0,5".
  for (auto& record : records) {
    int at = record.text.Find("JUMPTO");
    if (at == wxNOT_FOUND) continue;
    wxString digits = record.text.Mid(static_cast<size_t>(at) + 6);
    if (!AllDigits(digits)) return AssemblerFailure("ERRORR!!!! Label for jumpto is not number!");
    int32_t label = 0;
    auto found = ReadLabelNumber(digits, label) ? labels.find(label) : labels.end();
    if (found == labels.end()) {
      return AssemblerFailure("ERROR!!!!!!!!!!!!! Label nr " + digits + " dos not exist!!!!!!!!");
    }
    record.text = record.text.Left(static_cast<size_t>(at)) + std::to_wstring(found->second);
  }
  bool encoded = EncodeInstructions();
  if (SarnTraceOn()) {
    for (size_t i = 0; i < records.size(); ++i) {
      const auto& record = records[i];
      SarnTrace(wxString::Format("%zu(%d): ", i, record.lineNr) + record.text + " (" + record.hex + ")");
    }
  }
  return encoded ? 0 : 1;
}

// Stops at the first instruction that fails, so later records keep an empty hex and bytecodeBuilt
// stays false.
bool cSarnBatchParser::EncodeInstructions() {
  for (auto& record : records) {
    wxString message;
    if (!EncodeSarnInstruction(record.text, record.lineNr, record.hex, &message)) {
      assemblerMessage = message;
      SarnTrace("Constructing bytecode failed");
      return false;
    }
  }
  bytecodeBuilt = true;
  return true;
}

int32_t cSarnBatchParser::AddString(const wxString& text) {
  constexpr size_t most = 100;
  size_t keep = text.length();
  if (keep > most) {
    // A "$" left behind by the cut would read as a placeholder: the cut goes before a "$hh" or "$$" it would split.
    keep = 0;
    for (size_t i = 0; i < most;) {
      // Reading text[i + 1] stays in range, as the text has at least 101 characters here and i is
      // at most 99. A "$0A" at 98 would end at 101, so the cut falls at 98; at 97 it just fits.
      size_t unit = text[i] != '$' ? 1 : text[i + 1] == '$' ? 2 : 3;
      if (i + unit > most) break;
      i += unit;
      keep = i;
    }
    Warning(wxString::Format("Text cut to %zu characters", keep));
  }
  strings.push_back(text.Left(keep));
  return static_cast<int32_t>(strings.size()) - 1;
}

// A leading dollar is taken off, so the first piece is then a variable name: "$x$ V" gives "x" and
// " V" and returns false, "T=$x$" gives "T=" and "x" and returns true. The pieces are added to the
// vector without clearing it.
bool SplitAtDollar(const wxString& text, std::vector<wxString>& pieces) {
  bool literalFirst = !text.StartsWith("$");
  wxArrayString cut = wxSplit(literalFirst ? text : text.Mid(1), '$', '\0');
  while (!cut.empty() && cut.back().empty()) cut.pop_back();
  for (const auto& piece : cut) {
    SarnTrace("token: " + piece);
    pieces.push_back(piece);
  }
  return literalFirst;
}
