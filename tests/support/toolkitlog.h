// Window tests fail on every critical line of the toolkit: a line that GTK prints for a control given less
// room than it needs, or a call it refuses, is a fault of the window even when the window looks right.
#pragma once

namespace qvtest {

// Installs the process's log writer once, before the toolkit starts; the lines still reach the standard
// error as before.
void FailTestsOnToolkitCriticals();

}  // namespace qvtest
