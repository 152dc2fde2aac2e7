// How a memory or file download ended, and the warning that says a download stopped before its end.
#pragma once
#include <wx/string.h>

class cDevice;

// Damaged: every part was asked for, but a reply broke off and its rest was lost.
enum class eDownloadEnd { Complete, Aborted, Lost, Damaged };

// "memory download incomplete (aborted): 12 of 40 blocks received"
wxString IncompleteDownloadText(const wxString& download, eDownloadEnd why, int received, int expected,
                                const wxString& unit);
// Posts the text as the device's warning, after "#" number ", " model name ": ", kept in the data set.
void PostIncompleteDownloadWarning(cDevice& device, const wxString& text);
// A device that became virtual ends the downloads of the helpers it carries at once, as lost.
void EndDownloadsOfLostDevice(cDevice& device);
