// Reads a finished workbook file back before it is called written: the library that writes it checks neither
// its own temporary files nor every write of the zip, so a full disk or a size limit can leave a file whose
// parts are cut while the library reports success.
#pragma once
#include <string>

namespace Export {

// True when the file is a whole zip (its end record and directory in place, each member's bytes inflating to
// its size and CRC) and each XML part of it ends with the close of the element it opens.
bool IsWholeWorkbook(const std::string& path);

}  // namespace Export
