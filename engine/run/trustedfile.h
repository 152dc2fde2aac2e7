// Batch files that run without the user opening them (plug-ins, the start-up batch) must not be ones that
// somebody else could have put there or changed.
#pragma once
#include <string>
#include <wx/string.h>

struct cTrustedFile {
  wxString untrusted;  // why the file must not run; "" when it may
  bool read = false;   // it may run and was read to its end
  std::string bytes;
};

// The file at path, read when it may run. The file and the folder that holds it must belong to the user or to
// root, and nobody else may write to either; a link counts as the file it names, and then the folders of both
// the link and that file are checked. The file is opened once and read from the descriptor that was checked,
// so a name swapped in between changes nothing. A file that passes but cannot be opened or read is not read.
cTrustedFile ReadTrustedFile(const wxString& path);
