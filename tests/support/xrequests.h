// Requests that reach a program's windows from outside, as a window manager, a task switcher or any other
// client of the X server sends them, and not through the toolkit's own calls.
#pragma once

namespace qvtest {

// The X window of a top-level widget of the toolkit (the handle that wxWindow::GetHandle gives); 0 while it
// has none (a window never shown).
unsigned long XWindowOf(void* widget);

// The close request of a window manager: a WM_PROTOCOLS client message holding WM_DELETE_WINDOW, sent from a
// connection of its own; false when the window has no X window.
bool SendCloseRequest(void* widget);

// Resizes the window on the X server itself, as a client may where no window manager holds it to its size
// hints; false when the window has no X window.
bool ResizeOnServer(void* widget, int width, int height);

// Gives the window the keyboard, as a window manager gives it to the window the user picks: a bare X server
// has none, and its keys go wherever the pointer stands. False when the window has no X window.
bool FocusOnServer(void* widget);

// Whether the X server holds the window mapped: what the display shows, whatever the toolkit says of it.
bool MappedOnServer(void* widget);

}  // namespace qvtest
