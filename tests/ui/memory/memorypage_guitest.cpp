// The "Memory" page against a real device collection with fake memory instruments: announcement sequences
// as a table (the choice's items and numbers, the selection, the panel shown, which panels exist and which
// throttles run, what the page posts), the end marker's error, the empty panel, and the page's own
// activation passed on to the shown panel only.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include "tests/ui/memory/memoryfixture.h"
#include "tests/ui/support/screenshot.h"
#include "ui/memory/filepanel.h"
#include "ui/memory/memorypanel.h"
#include "ui/memory/ringpanel.h"

namespace memorypage_guitest {

using qvtest::kEndMarkerType;
using qvtest::kFileType;
using qvtest::kNoMemoryType;
using qvtest::kPlainType;
using qvtest::kRingType;

// Drives the memory page through its device choice and through announced device actions, then
// compares what it shows and posts. Devices go into the collection first, the page is made for one
// of them, and later additions and announcements reach it while it exists. PanelState and Items
// turn panels and choice into plain text and lists that a table row can hold. Take hands over the
// posts gathered so far, so it is called once after the page is made to drop those of its
// construction.
struct Device {
  int number;
  int type;
  bool isVirtual = false;
};

struct Announcement {
  const char* action;
  int number;
};

// A panel as "type@device", "+" after a shown one and "*" after an active one: "2@5+*".
std::string PanelState(cMemoryPanel& page) {
  std::string state;
  // ddt_End is the bound and is never asked for. Types are printed as numbers, in the tables 0 for
  // the empty panel, 1 for ring and 2 for files.
  for (int type = ddt_None; type < ddt_End; ++type) {
    cDownloadPanel* panel = page.Panel(type);
    // A panel that was not made leaves no entry, so the string also tells which panels exist.
    if (!panel) continue;
    if (!state.empty()) state += " ";
    state += std::to_string(type) + "@" + std::to_string(panel->GetDevice());
    if (panel->IsShown()) state += "+";
    // A panel that is no cUpdateable gives a null throttle and simply gets no star.
    if (auto* throttle = dynamic_cast<cUpdateable*>(panel); throttle && throttle->IsUpdateActive()) state += "*";
  }
  return state;
}

std::vector<std::string> Items(const wxComboBox& choice) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < choice.GetCount(); ++i) items.push_back(choice.GetString(i).utf8_string());
  return items;
}

class MemoryPageTest : public qvtest::MemoryWindowTest {
 protected:
  cMemoryPanel& MakePage(int number) {
    // The device must already be in the collection, since the command carries the pointer found
    // here.
    cDeviceCommand command("AddChannel", collection->FindDevice(number));
    recorder->Run([&] { page = new cMemoryPanel(frame, &command); });
    return *page;
  }
  // Belongs to the frame as its parent window; a test that destroys it early must also clear this
  // pointer.
  cMemoryPanel* page = nullptr;
};

TEST_F(MemoryPageTest, AnnouncementSequences) {
  struct Row {
    const char* name;
    std::vector<Device> devices;  // made before the page, in this order
    int pageFor;
    std::vector<Device> later;  // made after the page (their "AddChannel" reaches it)
    std::vector<Announcement> announcements;
    std::vector<std::string> items;
    // -1 when the choice is empty and nothing is selected.
    int selection;
    std::string panels;
    std::vector<std::string> posts;  // after the page was made
  };
  // In the row that loses the selected device 5, the choice falls back to index 0, ring device 2
  // becomes "1@2+*", and the file panel stays hidden with its old number as "2@5". When the only
  // device is lost, the panel state does not change; the page just asks to be hidden. "0@-1" is an
  // empty panel that was made but never given a device.
  const Row rows[] = {
      {"the page for a stored-file device", {{5, kFileType}}, 5, {}, {},
       {"#5: Files"}, 0, "2@5+*", {}},
      {"a ring device added before the selected one", {{5, kFileType}}, 5, {{3, kRingType}}, {},
       {"#3: Ring", "#5: Files"}, 1, "1@3 2@5+*", {}},
      {"the same device again changes nothing", {{5, kFileType}}, 5, {}, {{"AddChannel", 5}, {"DevirtualizeChannel", 5}},
       {"#5: Files"}, 0, "2@5+*", {}},
      {"devices of the collection come with the replay", {{2, kRingType}, {5, kFileType}}, 5, {}, {},
       {"#2: Ring", "#5: Files"}, 1, "1@2 2@5+*", {}},
      {"the selected one lost of two: the first is selected", {{2, kRingType}, {5, kFileType}}, 5, {},
       {{"VirtualizeChannel", 5}}, {"#2: Ring"}, 0, "1@2+* 2@5", {}},
      {"the only one lost hides the page", {{5, kFileType}}, 5, {}, {{"VirtualizeChannel", 5}},
       {}, -1, "2@5+*", {"23 HideMemoryPanel"}},
      {"a device not selected lost: nothing else changes", {{2, kRingType}, {5, kFileType}}, 5, {},
       {{"VirtualizeChannel", 2}}, {"#5: Files"}, 0, "1@2 2@5+*", {}},
      {"a lost device that is not listed changes nothing", {{5, kFileType}, {7, kRingType, true}}, 5, {},
       {{"VirtualizeChannel", 7}}, {"#5: Files"}, 0, "1@7 2@5+*", {}},
      {"a virtual device is not added; found again it is", {{5, kFileType}, {3, kRingType, true}}, 5, {},
       {{"AddChannel", 3}}, {"#5: Files"}, 0, "1@3 2@5+*", {}},
      {"... and found again", {{5, kFileType}, {3, kRingType, true}}, 5, {}, {{"DevirtualizeChannel", 3}},
       {"#3: Ring", "#5: Files"}, 1, "1@3 2@5+*", {}},
      {"a device without memory and other actions change nothing", {{5, kFileType}, {4, kPlainType}}, 5, {},
       {{"AddChannel", 4}, {"DevirtualizeChannel", 4}, {"RemoveChannel", 5}, {"ChannelVirtualized", 5}},
       {"#5: Files"}, 0, "0@-1 2@5+*", {}},
      {"a device of kind 0 shows the empty panel", {{6, kNoMemoryType}}, 6, {}, {},
       {"#6: Plain"}, 0, "0@6+", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const Device& d : row.devices) ASSERT_NE(Add(d.number, d.type, d.isVirtual), nullptr);
    cMemoryPanel& p = MakePage(row.pageFor);
    Take();
    for (const Device& d : row.later) ASSERT_NE(Add(d.number, d.type, d.isVirtual), nullptr);
    for (const Announcement& a : row.announcements) {
      cDevice* device = collection->FindDevice(a.number);
      // Stops the test here, because the next lines write through the pointer.
      ASSERT_NE(device, nullptr);
      // The flag is set before the announcement, as the page looks at it: in the table
      // "AddChannel" for a device that is still virtual adds nothing.
      if (std::string(a.action) == "VirtualizeChannel") device->isVirtual = true;
      if (std::string(a.action) == "DevirtualizeChannel") device->isVirtual = false;
      Announce(a.action, device);
    }
    EXPECT_EQ(Items(*p.Choice()), row.items);
    std::vector<int> numbers;
    // Skips the "#"; stoi then stops at the colon, so "#5: Files" gives 5. This checks that the
    // numbers kept by the page match the item texts in order.
    for (const std::string& item : row.items) numbers.push_back(std::stoi(item.substr(1)));
    EXPECT_EQ(p.Numbers(), numbers);
    EXPECT_EQ(p.Choice()->GetSelection(), row.selection);
    EXPECT_EQ(PanelState(p), row.panels);
    EXPECT_EQ(Take(), row.posts);
    // The page goes first, while the devices it was made for still exist.
    page->Destroy();
    page = nullptr;
    // Frees the old collection before the new one is built; the assignment alone would build the
    // new one while the old still lived. A fresh collection lets the next row use the same device
    // numbers again.
    collection.reset();
    collection = std::make_unique<qvtest::TestCollection>();
  }
}

TEST_F(MemoryPageTest, SwitchingKindsSwapsPanelsAndThrottles) {
  Add(3, kRingType);
  Add(5, kFileType);
  cMemoryPanel& p = MakePage(5);
  EXPECT_EQ(PanelState(p), "1@3 2@5+*") << "the ring panel made ahead, hidden and inactive";
  Take();
  // Setting the selection in code sends no event, so the test sends the one a user's pick would
  // cause.
  p.Choice()->SetSelection(0);
  wxCommandEvent pick(wxEVT_COMBOBOX, p.Choice()->GetId());
  p.Choice()->ProcessWindowEvent(pick);
  EXPECT_EQ(p.CurrentType(), ddt_RingBuffer);
  EXPECT_EQ(PanelState(p), "1@3+* 2@5");
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "the ring panel was made for device 3";
  p.Choice()->SetSelection(1);
  // The same event object serves again although the choice now stands at 1, so the page has to
  // read the selection from the control, not from the event.
  p.Choice()->ProcessWindowEvent(pick);
  EXPECT_EQ(PanelState(p), "1@3 2@5+*");

  // Switching the page off takes the star from the shown panel but leaves it visible. Switching on
  // must not wake the hidden ring panel.
  p.SetUpdateActive(false);
  EXPECT_EQ(PanelState(p), "1@3 2@5+");
  p.SetUpdateActive(true);
  EXPECT_EQ(PanelState(p), "1@3 2@5+*") << "only the panel of the current type";
  qvtest::SaveScreenshot(*frame, "memory_page_files");
}

TEST_F(MemoryPageTest, EndMarkerIsNeverShown) {
  Add(5, kFileType);
  cMemoryPanel& p = MakePage(5);
  Take();
  Add(7, kEndMarkerType);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "listed behind the selected device";
  // Device 7 sorts behind 5, so index 1 is the end marker.
  p.Choice()->SetSelection(1);
  wxCommandEvent pick(wxEVT_COMBOBOX, p.Choice()->GetId());
  p.Choice()->ProcessWindowEvent(pick);
  // The error comes before the request to hide, and its text carries the choice's index, not the
  // device number 7.
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "24 AddError cMemoryPanel: SetDeviceSelection called on Index: 1 - DeviceDownloadType ddt_End",
                        "23 HideMemoryPanel"}));
  EXPECT_EQ(p.CurrentType(), ddt_Files) << "the shown panel stays";
  // No panel was made for the end marker, and the file panel keeps device 5 and its throttle.
  EXPECT_EQ(PanelState(p), "2@5+*");
}

TEST_F(MemoryPageTest, EmptyPanelKeepsItsNumberUntilSet) {
  cEmptyDownloadPanel panel(frame);
  EXPECT_EQ(panel.GetDevice(), -1);
  // Counted before SetDevice, so the comparison below shows that setting a number leaves the panel
  // with as many child windows as before.
  const size_t children = panel.GetChildren().size();
  panel.SetDevice(5);
  EXPECT_EQ(panel.GetDevice(), 5);
  EXPECT_EQ(panel.GetChildren().size(), children);
}

}  // namespace memorypage_guitest
