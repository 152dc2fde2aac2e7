// A check of UTF-8 that takes its text in pieces, as the fragments of one message come: strict, so overlong
// forms, surrogates and code points past U+10FFFF fail, and a piece may end inside a character.
#pragma once
#include <string_view>

class cUtf8Check {
 public:
  // False as soon as the bytes so far cannot begin valid UTF-8; it stays false until Reset.
  bool Add(std::string_view bytes);
  // Whether the bytes so far are valid UTF-8 and end on a whole character.
  bool Complete() const { return valid && needed == 0; }
  void Reset() { *this = cUtf8Check(); }

 private:
  bool valid = true;
  int needed = 0;             // continuation bytes still to come in the character begun
  unsigned char low = 0x80;   // the range the next continuation byte must lie in
  unsigned char high = 0xBF;
};

// The same for one whole text.
bool IsWholeUtf8(std::string_view bytes);
