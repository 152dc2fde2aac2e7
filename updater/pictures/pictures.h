// The pictures built into the update program: the two background pictures of the update window and the icon
// of both windows, decoded with the image handlers that the program registers at start.
#pragma once
#include <wx/icon.h>
#include <wx/image.h>

namespace fwupdate {

// Picture 1 backs the window and its titles, picture 2 the panels and their texts.
wxImage BackgroundPicture(int number);
// The icon "mondrian".
wxIcon ProgramIcon();

}  // namespace fwupdate
