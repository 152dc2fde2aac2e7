#include "tests/support/xrequests.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace qvtest {

namespace {

// The toolkit's libraries are in the process already (the window library links them); found at run time,
// so that the test support needs none of their headers.
using GetWindow = void* (*)(void* widget);
using GetXid = unsigned long (*)(void* window);

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Runs the request on a connection of its own and waits until the server has taken it.
template <class Request>
bool OnServer(void* widget, Request request) {
  const Window window = XWindowOf(widget);
  if (window == 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const auto previous = XSetErrorHandler(&IgnoreError);
  request(display, window);
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return true;
}

}  // namespace

unsigned long XWindowOf(void* widget) {
  const auto window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  const auto xid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  if (!widget || !window || !xid) return 0;
  void* gdkWindow = window(widget);
  return gdkWindow ? xid(gdkWindow) : 0;
}

bool SendCloseRequest(void* widget) {
  return OnServer(widget, [](Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  });
}

bool ResizeOnServer(void* widget, int width, int height) {
  return OnServer(widget, [=](Display* display, Window window) {
    XResizeWindow(display, window, unsigned(width), unsigned(height));
  });
}

bool FocusOnServer(void* widget) {
  return OnServer(
      widget, [](Display* display, Window window) { XSetInputFocus(display, window, RevertToParent, CurrentTime); });
}

bool MappedOnServer(void* widget) {
  bool mapped = false;
  OnServer(widget, [&mapped](Display* display, Window window) {
    XWindowAttributes attributes{};
    mapped = XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
  });
  return mapped;
}

}  // namespace qvtest
