// Where the main window opens and what its close stores: the placement of stored values against a display,
// the keys as texts under a temporary HOME, and a restart that reopens where the last run was closed.
#include "app/windowgeometry.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/shellprompts.h"
#include "core/guitexts.h"
#include "core/tools/novalue.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"

namespace windowgeometry_guitest {

// Checks the round trip of a window's place: PlaceWindow chooses between the stored rectangle and
// a default, StoreGeometry writes a frame's rectangle as texts, and two main frames in a row share
// one config, so the second must open where the first was left. The placement table needs no real
// screen, because a lambda over this rectangle answers which points are visible. The other tests
// use wx frames and the fixture's own config.
const wxRect kDisplay(0, 0, 1280, 1024);

const char* const kKeys[] = {"MainFrameX", "MainFrameY", "MainFrameWidth", "MainFrameHeight"};

TEST(WindowPlacement, StoredValuesAgainstTheDisplay) {
  struct Row {
    const char* name;
    cStoredGeometry stored;
    wxRect expected;
    bool maximize;
    bool growToPages;  // a place of the window's own, not the user's
  };
  const wxRect fallback(10, 10, 800, 600);
  // The last column of kDisplay is 1279 and its last row 1023: 379 + 900 = 1279 still counts as
  // inside, 600 + 900 = 1500 does not, and 950 + 100 = 1050 lies below the bottom. Each side is
  // raised to the minimum on its own, so 0 x 700 becomes 740 x 700.
  const Row rows[] = {
      {"closed maximised", {0, 0, 0, 0}, fallback, true, false},
      {"as stored", {20, 30, 900, 700}, wxRect(20, 30, 900, 700), false, false},
      {"too small: raised to the minimum", {50, 60, 300, 200}, wxRect(50, 60, 740, 610), false, false},
      {"width 0 alone is no maximised window", {50, 60, 0, 700}, wxRect(50, 60, 740, 700), false, false},
      {"texts that did not convert", {50, 60, NO_VALUE, NO_VALUE}, wxRect(50, 60, 740, 610), false, false},
      {"X of -1", {-1, 60, 900, 700}, fallback, false, true},
      {"nothing stored", {-1, -1, -1, -1}, fallback, false, true},
      {"the right edge on no display", {600, 60, 900, 700}, fallback, false, true},
      {"100 pixels below on no display", {50, 950, 900, 700}, fallback, false, true},
      {"the corner left of the display", {-8, 60, 900, 700}, fallback, false, true},
      {"the right edge exactly inside", {379, 0, 900, 700}, wxRect(379, 0, 900, 700), false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const cWindowPlacement placed = PlaceWindow(r.stored, [](const wxPoint& p) { return kDisplay.Contains(p); });
    EXPECT_EQ(wxRect(placed.position, placed.size), r.expected);
    EXPECT_EQ(placed.maximize, r.maximize);
    EXPECT_EQ(placed.growToPages, r.growToPages);
  }
}

// The close's side: a frame that reports itself maximised when told so.
class cStoredFrame : public wxFrame {
 public:
  cStoredFrame() : wxFrame(nullptr, wxID_ANY, "stored") {}
  bool IsMaximized() const override { return maximized; }
  bool maximized = false;
};

class WindowGeometryTest : public qvtest::DeviceFixture {
 protected:
  WindowGeometryTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/geometry.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()) {
    InitGuiTexts();
  }
  std::vector<std::string> Stored(const wxString& prefix) const {
    std::vector<std::string> values;
    // The default "missing" keeps an absent key apart from a stored 0. The values come in the
    // order of kKeys, which the expected lists must follow.
    for (const char* key : kKeys) values.push_back(config->Read(prefix + key, "missing").utf8_string());
    return values;
  }

  // Must stay declared before appData, which gets the raw pointer: members are built in this order
  // and destroyed in reverse.
  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  cMessageBoxPrompts prompts;
  qvtest::cModalGuard guard;
};

TEST_F(WindowGeometryTest, CloseStoresTexts) {
  struct Row {
    const char* name;
    const char* prefix;
    wxRect rect;
    bool maximized;
    std::vector<std::string> stored;
    int readBackX;
  };
  // The rows share one config: the second overwrites the first's keys with zeros, while the prefix
  // T gives the third its own keys, such as TMainFrameX. A negative X is stored with a space after
  // the sign and must still read back as -8.
  const Row rows[] = {
      {"left of the screen", "", wxRect(-8, 20, 900, 700), false, {"- 8", "20", "900", "700"}, -8},
      {"maximised", "", wxRect(30, 40, 900, 700), true, {"0", "0", "0", "0"}, 0},
      {"the teaching window's keys", "T", wxRect(30, 40, 900, 700), false, {"30", "40", "900", "700"}, 30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* frame = new cStoredFrame;
    frame->SetSize(r.rect);
    frame->maximized = r.maximized;
    StoreGeometry(*frame, *config, r.prefix);
    EXPECT_EQ(Stored(r.prefix), r.stored);
    EXPECT_EQ(ReadStoredGeometry(*config, r.prefix).x, r.readBackX);
    frame->Destroy();
  }
}

TEST_F(WindowGeometryTest, RestartReopensWhereTheWindowWasClosed) {
  auto* first = new cMainFrame(appData, *collection, prompts);
  // On GTK the pages may need more than 800 x 610, and the window then opens as large as it needs.
  const wxSize least = first->GetMinSize();
  EXPECT_EQ(first->GetRect(), wxRect(10, 10, std::max(800, least.x), std::max(600, least.y))) << "nothing stored yet";
  // Larger than the minimum on both sides, so the second frame has no need to grow and must match
  // it exactly.
  const wxRect closed(60, 70, least.x + 100, least.y + 50);
  first->SetSize(closed);
  StoreGeometry(*first, *config, "");
  first->Destroy();
  auto* second = new cMainFrame(appData, *collection, prompts);
  EXPECT_EQ(second->GetRect(), closed);
  second->Destroy();
}

}  // namespace windowgeometry_guitest
