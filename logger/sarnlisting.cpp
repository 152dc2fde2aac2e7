// The two forms in which a compiled program leaves the compiler: the listing behind an exported program, and the
// commands that write it into the logger.
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "logger/sarnbatchparser.h"
#include "logger/sarntrace.h"

namespace {

// Each character as its Windows-1252 byte, the code page the source was read in.
wxString TextBytesToHex(const wxString& text) {
  wxString hex;
  hex.reserve(text.length() * 2);
  for (wxUniChar c : text) {
    uint8_t byte = '?';
    CodePageByte(static_cast<wchar_t>(c.GetValue()), byte);
    hex += ByteToHex(byte);
  }
  return hex;
}

wxString WordToHex(size_t value) {
  return ByteToHex(static_cast<int32_t>(value >> 8)) + ByteToHex(static_cast<int32_t>(value));
}

}  // namespace

bool cSarnBatchParser::WriteListing(std::vector<wxString>& lines) const {
  if (!bytecodeBuilt) return false;
  lines.reserve(lines.size() + records.size() + strings.size() + 2);
  lines.emplace_back(":-----TEXT-----");
  for (const auto& record : records) lines.push_back(record.hex);
  lines.emplace_back(":-----DATA-----");
  for (const auto& text : strings) lines.push_back(TextBytesToHex(text));
  return true;
}

bool cSarnBatchParser::BuildUploadCommands(std::vector<wxString>& lines) const {
  if (!bytecodeBuilt) return false;
  lines.reserve(lines.size() + records.size() / 2 + strings.size() + 2);
  for (size_t i = 0; i < records.size(); i += 2) {
    size_t n = std::min<size_t>(2, records.size() - i);
    wxString command = "IW00" + ByteToHex(static_cast<int32_t>(n)) + WordToHex(i);
    for (size_t k = i; k < i + n; ++k) command += records[k].hex;
    lines.push_back(command);
  }
  for (size_t i = 0; i < strings.size(); ++i) {
    wxString command = "IC00" + WordToHex(i) + TextBytesToHex(strings[i]);
    if (SarnTraceOn()) {
      SarnTrace("String: " + strings[i]);
      SarnTrace("cmd: " + command);
    }
    lines.push_back(command);
  }
  lines.emplace_back("SW0401");
  return true;
}
