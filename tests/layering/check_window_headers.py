"""Fails when a window-free library includes a window header: a wx GUI header or a header of a folder with windows.

Usage: check_window_headers.py <source root> <window-free folder>...
"""
import pathlib
import re
import sys

# wx headers that belong to the GUI libraries. Directories first, then single headers.
GUI_DIRS = {"gtk", "gtk1", "generic", "html", "richtext", "stc", "aui", "propgrid", "ribbon", "xrc", "webview",
            "persist", "x11", "unix/glx11", "univ"}
GUI_HEADERS = """
wx accel access activityindicator addremovectrl animate app_gui appprogress artprov bannerwindow bitmap bmpbuttn
bmpcbox bookctrl brush busyinfo button calctrl caret checkbox checklst choicdlg choice choicebk clipbrd clrpicker
collpane colordlg colour combo combobox commandlinkbutton control ctrlsub cursor dataobj dataview datectrl dc
dcbuffer dcclient dcgraph dcmemory dcmirror dcprint dcps dcscreen dcsvg dialog dirctrl dirdlg display dnd
editlbox filectrl filedlg filepicker font fontdlg fontenum fontpicker frame gauge gbsizer gdicmn gdiobj glcanvas
graphics grid headerctrl htmllbox hyperlink icon iconbndl imaglist image infobar laywin listbook listbox listctrl
mask mdi mediactrl menu menuitem minifram msgdlg nonownedwnd notebook numdlg odcombo overlay palette panel pen
pickerbase popupwin print printdlg prntbase progdlg radiobox radiobut region renderer richmsgdlg richtooltip
sashwin scrolbar scrolwin settings sizer slider spinbutt spinctrl splash splitter srchctrl statbmp statbox
statline stattext statusbr taskbar textctrl textdlg tglbtn tipwin toolbar toolbook tooltip toplevel treebook
treectrl treelist validate valtext vlbox vscroll window wizard wrapsizer wupdlock
""".split()
GUI_HEADERS.remove("wx")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def offending(path, gui_folders):
    for n, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        inc = m.group(1)
        if inc.startswith("wx/"):
            rest = inc[3:]
            stem = rest.rsplit(".", 1)[0]
            if stem == "wx" or stem in GUI_HEADERS or any(rest.startswith(d + "/") for d in GUI_DIRS):
                yield n, inc
        elif any(inc.startswith(f + "/") for f in gui_folders):
            yield n, inc


def main():
    root = pathlib.Path(sys.argv[1])
    base = set(sys.argv[2:])
    gui_folders = {"ui", "app", "report", "charts", "engine", "settings", "spectrum", "updater"}
    bad = []
    for folder in sorted(base):
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in {".h", ".hpp", ".cpp", ".c", ".inc"}:
                continue
            for n, inc in offending(path, gui_folders):
                # A window-free sub-folder of a window folder (updater/cbifile) may be included from logic.
                if not any(inc.startswith(b + "/") for b in base):
                    bad.append(f"{path.relative_to(root)}:{n}: window header {inc}")
    if bad:
        print("Window-free libraries include window headers:")
        print("\n".join(bad))
        return 1
    print(f"{len(base)} window-free folders include no window header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
