/*
 * Splits a logger upload text into words at blanks, tabs and line ends, and checks whether a word
 * has the form of an upload command.
 */
#include "devices/loggerupload.h"

namespace {

constexpr size_t kUploadInstructionDigits = 32;

bool IsLowerHex(const wxString& text, size_t from) {
  for (size_t i = from; i < text.length(); ++i) {
    const wxUniChar c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::vector<wxString> LoggerUploadTokens(const wxString& text) {
  std::vector<wxString> tokens;
  wxString token;
  bool prefix = true;
  // Runs one step past the end, where a blank stands in, so that the last word is closed too.
  for (size_t i = 0; i <= text.length(); ++i) {
    const wxUniChar c = i < text.length() ? text[i] : wxUniChar(' ');
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      token += c;
      continue;
    }
    if (token.empty()) continue;
    if (!prefix) tokens.push_back(token);
    // The first word is dropped, whatever it holds.
    prefix = false;
    token.clear();
  }
  return tokens;
}

bool IsLoggerUploadCommand(const wxString& token) {
  if (token == "SW0401") return true;
  if (!IsLowerHex(token, 4)) return false;
  if (token.StartsWith("IW00")) {
    if (token.length() < 10) return false;
    const wxString count = token.Mid(4, 2);
    const size_t n = count == "01" ? 1 : count == "02" ? 2 : 0;
    // Count "01" needs 10 + 32 = 42 characters, "02" needs 74.
    return n > 0 && token.length() == 10 + n * kUploadInstructionDigits;
  }
  if (token.StartsWith("IC00")) return token.length() >= 8 && token.length() % 2 == 0;
  return false;
}
