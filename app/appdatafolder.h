// The per-user application-data folder, where the autosave file and the copies kept of an unread one live.
#pragma once
#include <wx/string.h>

// The folder, "Quorvantel-3" included.
wxString AppDataFolder();

// Makes the folder, mode 0700, when it is missing, and answers "" when it may hold the user's files: a folder
// of the user's, or the user's own link to one, that no other user can rename or replace, nor a folder above it
// (NoOtherUserCanReplace: a folder only the user's private group may write counts as the user's). Its group
// and other access is taken away (made 0700, with a trace line), unless others could write to it and left
// something there. Otherwise the warning that says why it is not used; the caller then keeps no autosave file
// there and offers none from there.
wxString AppDataFolderRefusal();
