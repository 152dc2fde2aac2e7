/*
 * Takes the user's lock named tov-firmware-update.lock, built from kApplicationName.
 */
#include "updater/instancelock.h"

#include "updater/programtexts.h"

namespace fwupdate {

cInstanceLockFile::eTake cInstanceLock::Take() { return lock.Take(wxString(kApplicationName) + ".lock"); }

}  // namespace fwupdate
