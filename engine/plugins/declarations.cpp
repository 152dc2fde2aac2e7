/*
 * Turns text lines into plug-in declarations, and the values of an Alias declaration into an alias
 * with its descriptors. ReadDeclarationLine works on one line at a time and keeps no state.
 * ParseAliasDeclaration takes the values it produced, splits the first into tokens, checks every
 * one of them and only then builds the descriptors. That order matters, because Descriptor reads
 * characters by position and relies on the checks of IsParameterToken.
 */
#include "engine/plugins/declarations.h"

#include "batch/literals.h"

namespace {

const wxString kDeclarationStart = "Plugin.";

bool IsLetter(wxUniChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }
bool IsKindLetter(wxUniChar c) { return c == '#' || c == 'T'; }

// The signature's pieces between runs of blanks.
std::vector<wxString> SplitAtBlanks(const wxString& text) {
  std::vector<wxString> tokens;
  wxString token;
  for (wxUniChar c : text) {
    if (c == ' ') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

bool IsBound(const wxString& token) { return token[0] == '<' || token[0] == '>' || token[0] == '='; }

// Accepts "#" and "T" alone, ">#" or ">T", "<#" or "<T" with an optional "!" and then "-", and "="
// with digits. "<T!-" passes, "=2.5" does not, since the point is no digit.
bool IsParameterToken(const wxString& token) {
  const size_t n = token.length();
  switch (static_cast<char>(token[0].GetValue())) {
    case '#':
    case 'T': return n == 1;
    case '>': return n == 2 && IsKindLetter(token[1]);
    case '<': {
      if (n < 2 || !IsKindLetter(token[1])) return false;
      size_t i = 2;
      if (i < n && token[i] == '!') ++i;
      // After a "-" nothing more is looked at.
      return i == n || token[i] == '-';
    }
    case '=': {
      size_t i = 1;
      if (i < n && token[i] == '-') ++i;
      if (i == n) return i == 2;  // "=-" alone counts, "=" does not
      for (; i < n; ++i)
        if (!IsDigit(token[i])) return false;
      return true;
    }
    default: return false;
  }
}

cAliasDescriptor Descriptor(const wxString& token) {
  cAliasDescriptor d;
  switch (static_cast<char>(token[0].GetValue())) {
    case '=':
      d.prefix = cAliasDescriptor::ePrefix::Constant;
      d.constant = ReadCDouble(token.Mid(1).utf8_string());
      break;
    case '<': {
      d.prefix = cAliasDescriptor::ePrefix::Result;
      d.text = token[1] == 'T';
      size_t i = 2;
      d.mustExist = i < token.length() && token[i] == '!';
      if (d.mustExist) ++i;
      d.remove = i < token.length() && token[i] == '-';
      break;
    }
    case '>':
      d.prefix = cAliasDescriptor::ePrefix::Input;
      d.text = token[1] == 'T';
      break;
    default: d.text = token == "T"; break;
  }
  return d;
}

}  // namespace

std::optional<cPluginDeclaration> ReadDeclarationLine(const wxString& line) {
  const wxString text = wxString(line).Trim(true).Trim(false);
  if (!text.StartsWith(kDeclarationStart)) return std::nullopt;
  cPluginDeclaration declaration;
  size_t i = kDeclarationStart.length();
  const size_t n = text.length();
  while (i < n && IsLetter(text[i])) declaration.key += text[i++];
  // The key must end at a blank or at the line's end: "Plugin.Name2" stops at the digit and is
  // refused.
  if (declaration.key.empty() || (i < n && text[i] != ' ')) return std::nullopt;
  while (i < n) {
    const wxUniChar c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == '/') {
      break;
    } else if (c == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == wxString::npos) break;
      // Quotes cannot be escaped: the text up to the very next quote is the value, blanks and
      // slashes included, and two quotes in a row give an empty one.
      declaration.values.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      return std::nullopt;
    }
  }
  return declaration;
}

std::optional<cAliasDeclaration> ParseAliasDeclaration(const std::vector<wxString>& values) {
  if (values.size() < 2) return std::nullopt;
  const std::vector<wxString> tokens = SplitAtBlanks(values[0]);
  if (tokens.size() < 2) return std::nullopt;
  const size_t dot = tokens[0].find('.');
  if (dot == wxString::npos || tokens[0].find('.', dot + 1) != wxString::npos) return std::nullopt;
  size_t bound = 0;
  for (size_t t = 1; t < tokens.size(); ++t) {
    if (!IsParameterToken(tokens[t])) return std::nullopt;
    if (IsBound(tokens[t])) ++bound;
  }
  // The signature itself is values[0], hence the one extra: "calc.add # <T" has one bound token
  // and needs two values in all.
  if (bound + 1 != values.size()) return std::nullopt;

  cAliasDeclaration alias;
  alias.nameSpace = tokens[0].Left(dot);
  alias.command = tokens[0].Mid(dot + 1);
  size_t nextName = 1;
  for (size_t t = 1; t < tokens.size(); ++t) {
    cAliasDescriptor d = Descriptor(tokens[t]);
    // Only bound tokens take a name, in order, so nextName can lag behind t; the count check above
    // keeps it in range.
    if (IsBound(tokens[t])) d.name = values[nextName++];
    alias.descriptors.push_back(d);
  }
  return alias;
}
