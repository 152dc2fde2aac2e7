// What a plug-in file declares about itself: lines "Plugin.Key" followed by quoted values, wherever they stand
// in the file, and the alias commands that an Alias declaration offers to other programs.
#pragma once
#include <optional>
#include <vector>
#include <wx/string.h>

#include "engine/run/globalvalues.h"

struct cPluginDeclaration {
  wxString key;
  std::vector<wxString> values;
};

// The line read as a declaration; none when it is no declaration (a stray character, a tab between values,
// a key with other characters than letters). A value without its closing quote is dropped with the rest.
std::optional<cPluginDeclaration> ReadDeclarationLine(const wxString& line);

// The values of an Alias declaration (signature first, then one bound name per "<", ">" or "=" token) as an
// alias; none when they do not form one.
std::optional<cAliasDeclaration> ParseAliasDeclaration(const std::vector<wxString>& values);
