// The per-user application-data folder, where the autosave file and the copies kept of an unread one live.
#pragma once
#include <wx/string.h>

// The folder, "Quorvantel-3" included.
wxString AppDataFolder();

// Makes the folder, mode 0700, when it is missing, and answers "" when it may hold the user's files: a
// private folder of the user's (IsPrivateFolder, the runtime folder's rule), which no other user may read,
// write, have made beforehand or replace. Otherwise the warning that says why it is not used; the caller then
// keeps no autosave file there and offers none from there.
wxString AppDataFolderRefusal();
