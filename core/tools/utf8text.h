// Text to UTF-8 bytes that any strict decoder accepts.
#pragma once
#include <string>
#include <wx/string.h>

// UTF-8 without byte-order mark; code points that UTF-8 cannot carry (lone surrogates) become U+FFFD.
std::string ToStrictUtf8(const wxString& text);
