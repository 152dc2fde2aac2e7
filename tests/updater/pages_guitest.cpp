// The expert window's pages against the device simulator: the message log's lines and colours, the device
// list and details after a scan, the address change through its dialog, the view fields' sizes, the
// firmware-versions page and "Quit".
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>

#include <regex>

#include "tests/ui/support/closerequest.h"
#include "tests/ui/support/modaltest.h"
#include "tests/updater/engine/fwtestbed.h"
#include "tests/updater/windowtestbed.h"
#include "updater/devicespanel.h"
#include "updater/engine/portmanager.h"
#include "updater/infopanel.h"
#include "updater/mainframe.h"
#include "updater/viewfield.h"

namespace pages_guitest {

using namespace fwupdate;

// The expert window as the program builds it, hidden, for one test.
struct Expert {
  Expert() : frame(new cMainFrame()) {}
  ~Expert() {
    if (frame) frame->Destroy();
    windowtestbed::Settle();
  }
  // Becomes null when the frame is destroyed. The destructor relies on this to avoid a second
  // Destroy, and the tests on it to see that the window is gone.
  wxWeakRef<cMainFrame> frame;
};

// Leaves out empty lines, such as the one after a final line break. An index into the result
// equals the control's line number only while no empty line stands between messages, which the
// colour check below depends on.
std::vector<std::string> LogLines(cInfoPanel& page) {
  std::vector<std::string> lines;
  for (int i = 0; i < page.Text().GetNumberOfLines(); ++i)
    if (!page.Text().GetLineText(i).empty()) lines.push_back(page.Text().GetLineText(i).utf8_string());
  return lines;
}

TEST(UpdaterPages, MessagesAreTimeStampedAndColoured) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench({{"com1", {fwtestbed::Device("a", 5, "41", 0x46, 1, "type02")}}}, "messages");
  ASSERT_TRUE(bench.Ready());
  Expert expert;
  cInfoPanel& page = expert.frame->MessagesPage();
  // The answer is the address 05 in hex, a V, then 41 and 46 as given to the device above, 0x46
  // being version 70. Identifying the device writes the first log line, so six lines are expected
  // from the four kinds of call here.
  ASSERT_TRUE(GetDevices().IdentifyDevice(0, "05V4146"));
  testing::internal::CaptureStdout();
  GetDevices().OnMessage("Scanning for COM devices");
  GetDevices().OnWarning("old firmware");
  GetDevices().OnMessage("after the warning");
  GetDevices().OnError("Timeout");
  GetDevices().OnMessage("after the error");
  // Only index 0 exists. An unknown index is reported on standard output and adds no line to the
  // log, which is why the line count below stays at six.
  page.OnNewDevice(9);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("AddWarning"), std::string::npos) << said;
  EXPECT_NE(said.find("AddErrorTimeout"), std::string::npos) << said;
  EXPECT_NE(said.find("Error NotifyNewDevice, devid: 9"), std::string::npos) << said;

  const std::vector<std::string> texts{"Found device on port COM1: #5 - SARN-HEAD-II", "Scanning for COM devices",
                                       "old firmware", "after the warning", "Timeout", "after the error"};
  const std::vector<wxColour> colours{*wxBLACK, *wxBLACK, wxColour(0, 0, 255), *wxBLACK, wxColour(255, 0, 0),
                                      *wxBLACK};
  const std::vector<std::string> lines = LogLines(page);
  // Must hold before the loop, which uses the line's index for the texts and the colours too.
  ASSERT_EQ(lines.size(), texts.size());
  const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} -> (.*))");
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, stamp));
    // The message's length also gives its start in the line: the stamp takes 19 characters and the
    // arrow with its spaces 4, so the text begins at column 23.
    EXPECT_EQ(match[1].str(), texts[i]);
    // The colour of the text's first character, read back from the control.
    long start = page.Text().XYToPosition(0, static_cast<long>(i)) + static_cast<long>(lines[i].size() - texts[i].size());
    wxTextAttr style;
    ASSERT_TRUE(page.Text().GetStyle(start, style));
    // Text written before any colour was set carries none: it shows in the control's black.
    const wxColour shown = style.HasTextColour() && style.GetTextColour().IsOk() ? style.GetTextColour() : *wxBLACK;
    EXPECT_EQ(shown.GetRGB(), colours[i].GetRGB());
  }
  windowtestbed::Shoot(*expert.frame, "updater_messages");
}

TEST(UpdaterPages, DevicesFoundAndTheirDetails) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  // In the order of the "T" answer: model number, serial number, model, comment.
  const std::string details = R"("details": ["N-42", "S-0815", "BRAMEL model", "bench unit"])";
  // Only the first device carries details. The second shows what the page displays without them.
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("a", 5, "41", 0x46, 1, "type02", details),
                            fwtestbed::Device("b", 7, "41", 0x46, 1, "type02")}}},
                         "devices");
  ASSERT_TRUE(bench.Ready());
  Expert expert;
  expert.frame->Show();
  cDevicesPanel& page = expert.frame->DevicesPage();
  GetDevices().ScanAndUpdate();
  ASSERT_EQ(page.List().GetCount(), 2u);
  EXPECT_EQ(page.List().GetString(0), "#5: SARN-HEAD-II");
  EXPECT_EQ(page.List().GetString(1), "#7: SARN-HEAD-II");
  // The first device found is selected and shown without a click.
  EXPECT_EQ(page.List().GetSelection(), 0);
  EXPECT_EQ(page.Details().ShownDevice(), 0);
  // Reads a value by its caption: it finds the label and takes the child created right after it,
  // provided that is a view field. The order in which the panel creates its children therefore
  // matters. A caption without such a neighbour gives "?", which fails the comparison instead of
  // crashing.
  auto field = [&](const char* caption) {
    wxWindowList& children = page.Details().GetChildren();
    for (auto it = children.begin(); it != children.end(); ++it) {
      auto label = dynamic_cast<wxStaticText*>(*it);
      if (label == nullptr || label->GetLabel() != caption) continue;
      if (++it == children.end()) break;
      if (auto value = dynamic_cast<cViewField*>(*it)) return value->GetText().utf8_string();
    }
    return std::string("?");
  };
  expert.frame->ShowResults();
  EXPECT_EQ(field("Model: "), "BRAMEL model");
  EXPECT_EQ(field("Model-Nr.: "), "N-42");
  EXPECT_EQ(field("Ser.-Nr.: "), "S-0815");
  EXPECT_EQ(field("Comment: "), "bench unit");
  // The 0x46 given to the device, shown in decimal.
  EXPECT_EQ(field("Firmware version: "), "70");
  auto button = dynamic_cast<wxButton*>(page.Details().FindWindow("button"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsShown());
  windowtestbed::Shoot(*expert.frame, "updater_devices");

  // A click on the second entry shows it.
  page.List().SetSelection(1);
  // SetSelection from code raises no event, so the one a click would send is built by hand, with
  // the entry's index and the list as its source.
  wxCommandEvent select(wxEVT_LISTBOX, page.List().GetId());
  select.SetInt(1);
  select.SetEventObject(&page.List());
  page.List().GetEventHandler()->ProcessEvent(select);
  EXPECT_EQ(page.Details().ShownDevice(), 1);
  EXPECT_EQ(field("Model: "), "serial");
}

TEST(UpdaterPages, AddressChangeThroughItsDialog) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  fwtestbed::Bench bench({{"com1",
                           {fwtestbed::Device("a", 1, "41", 0x46, 1, "type02"),
                            fwtestbed::Device("b", 3, "41", 0x46, 1, "type02")}}},
                         "address");
  ASSERT_TRUE(bench.Ready());
  Expert expert;
  cDevicesPanel& page = expert.frame->DevicesPage();
  GetDevices().ScanAndUpdate();
  ASSERT_EQ(page.List().GetCount(), 2u);
  std::vector<wxString> offered;
  std::string result;
  // Both answers are queued before the click, because the button's handler runs the dialogs
  // modally and ProcessEvent returns only when they are closed. The first step answers the choice
  // of address, the second the message box with the result.
  qvtest::cModalScript script;
  script
      .Then([&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Change Address");
        auto combo = dynamic_cast<wxComboBox*>(dialog.FindWindow("comboBox"));
        // Without the combo box the dialog is cancelled, and the test then fails on the number of
        // offered addresses rather than on a null pointer.
        if (combo == nullptr) return wxID_CANCEL;
        // Copied now, as the dialog is not available after its answer.
        for (unsigned i = 0; i < combo->GetCount(); ++i) offered.push_back(combo->GetString(i));
        EXPECT_EQ(combo->GetSelection(), 0);
        // FindString compares whole entries, so "9" does not match "19" or "29". With 1 and 3 left
        // out, it stands at index 6.
        combo->SetSelection(combo->FindString("9"));
        return wxID_OK;
      })
      .Then([&](wxDialog& dialog) {
        result = dynamic_cast<wxMessageDialogBase&>(dialog).GetMessage().utf8_string();
        return wxID_OK;
      });
  wxCommandEvent click(wxEVT_BUTTON);
  page.Details().FindWindow("button")->GetEventHandler()->ProcessEvent(click);
  ASSERT_EQ(offered.size(), 28u);  // 1 to 30 without 1 and 3
  EXPECT_EQ(offered.front(), "2");
  EXPECT_EQ(offered[1], "4");
  EXPECT_EQ(result, "Address changed successfully.");
  // The entry keeps its place in the list, though 9 is now greater than the 3 below it.
  EXPECT_EQ(page.List().GetString(0), "#9: SARN-HEAD-II");
  EXPECT_EQ(page.List().GetString(1), "#3: SARN-HEAD-II");
  const std::vector<std::string> log = LogLines(expert.frame->MessagesPage());
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("-> SARN-HEAD-II: changed address from 1 to 9") != std::string::npos;
  }));
  std::string version;
  // Asks the simulated device itself at its new address, so the check does not rest on the list's
  // text alone.
  EXPECT_EQ(GetPortManager().QueryVersion(0, 9, version, false), kOk);
  EXPECT_EQ(version, "09V4146");

  // Cancelled, nothing changes and nothing is said.
  qvtest::cModalScript cancel;
  cancel.Answer(wxID_CANCEL);
  page.Details().FindWindow("button")->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(page.List().GetString(0), "#9: SARN-HEAD-II");
}

TEST(UpdaterPages, NoFreeAddressNeedsNoDialog) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  // Nobody answers on this port. The devices are entered below by handing over their answers
  // directly.
  fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}}, "nofree");
  ASSERT_TRUE(bench.Ready());
  Expert expert;
  cDevicesPanel& page = expert.frame->DevicesPage();
  // The address goes into the answer as two hex digits: 10 becomes "0a" and 30 becomes "1e".
  // Together they take up every address the dialog could offer.
  for (int address = 1; address <= 30; ++address)
    ASSERT_TRUE(GetDevices().IdentifyDevice(0, wxString::Format("%02xV4146", address).ToStdString()));
  ASSERT_EQ(page.List().GetCount(), 30u);
  std::vector<std::string> seen;
  qvtest::cModalScript script;
  // Records the title of whatever dialog comes, and the text only of a message box. The choice
  // dialog would leave just a title, so the two expected entries prove that the message came in
  // its place.
  script.Then([&](wxDialog& dialog) {
    seen.push_back(dialog.GetTitle().utf8_string());
    if (auto box = dynamic_cast<wxMessageDialogBase*>(&dialog)) seen.push_back(box->GetMessage().utf8_string());
    return wxID_OK;
  });
  wxCommandEvent click(wxEVT_BUTTON);
  page.Details().FindWindow("button")->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(seen, (std::vector<std::string>{"Change Address",
                                            "Address change not possible, no free addresses available."}));
}

TEST(UpdaterPages, ButtonOnlyForDevicesThatMoveTheirAddress) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}}, "button");
  ASSERT_TRUE(bench.Ready());
  struct Row {
    const char* answer;
    bool button;
  } rows[] = {{"05V4146", true}, {"05V4050", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    // Drops the previous row's device, so that the new window shows only the one identified in
    // this row.
    GetDevices().Reset();
    Expert expert;
    ASSERT_TRUE(GetDevices().IdentifyDevice(0, row.answer));
    EXPECT_EQ(expert.frame->DevicesPage().Details().FindWindow("button")->IsShown(), row.button);
  }
}

TEST(UpdaterPages, ViewFieldsSizeToDigits) {
  auto frame = new wxFrame(nullptr, wxID_ANY, "fields");
  windowtestbed::cWindowGuard guard(frame);
  struct Row {
    const char* name;
    wxSize size;
    size_t digits;  // 0: the size is kept
  } rows[] = {
      {"default size", wxDefaultSize, 5},
      {"height 0 takes the width as digits", wxSize(20, 0), 20},
      {"a given size stands", wxSize(70, 30), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto field = new cViewField(frame, "12", wxDefaultPosition, row.size);
    if (row.digits == 0) {
      EXPECT_EQ(field->GetSize(), row.size);
      continue;
    }
    // The expected width is measured in the field's own font: as many zeros as digits, plus 6
    // pixels. A size of (20, 0) thus means room for 20 zeros, not 20 pixels.
    wxClientDC dc(field);
    dc.SetFont(field->GetFont());
    const wxSize sample = dc.GetTextExtent(wxString('0', row.digits));
    EXPECT_EQ(field->GetClientSize().GetWidth(), sample.GetWidth() + 6);
    // The minimum follows the computed size, so a sizer does not squeeze the field below its
    // digits.
    EXPECT_EQ(field->GetMinSize(), field->GetSize());
  }
}

TEST(UpdaterPages, FirmwareVersionsAndQuit) {
  windowtestbed::cPrivateRuntime runtime;
  fwtestbed::InstallImages();
  GetDevices().Reset();
  Expert expert;
  wxNotebook& book = expert.frame->Notebook();
  // The page with index 2 is fetched below, so a missing page has to end the test here.
  ASSERT_EQ(book.GetPageCount(), 3u);
  EXPECT_EQ(book.GetPageText(0), "Devices");
  EXPECT_EQ(book.GetPageText(1), "Messages");
  EXPECT_EQ(book.GetPageText(2), "Firmware versions");
  EXPECT_EQ(book.GetSelection(), 0);
  std::vector<std::string> shown;
  // The children come in the order of their creation, so the labels read as the heading, then name
  // and version in turn. The expected list is built in the same flat form.
  wxWindowList& children = book.GetPage(2)->GetChildren();
  for (wxWindow* child : children)
    if (auto text = dynamic_cast<wxStaticText*>(child)) shown.push_back(text->GetLabel().utf8_string());
  std::vector<std::string> expected{"Firmware versions included:"};
  // Taken from the engine and not written out here, so new images do not break the test.
  for (const auto& [name, version] : GetDevices().ListFirmwareVersions()) {
    expected.push_back(name.utf8_string());
    expected.push_back(std::to_string(version));
  }
  // The heading counts one and each firmware two, so more than 3 means at least two firmwares.
  // Otherwise an empty list on both sides would pass as equal.
  EXPECT_GT(expected.size(), 3u);
  EXPECT_EQ(shown, expected);
  expert.frame->Show();
  book.SetSelection(2);
  windowtestbed::Shoot(*expert.frame, "updater_firmware_versions");
  wxCommandEvent quit(wxEVT_MENU, cMainFrame::kQuitId);
  expert.frame->GetEventHandler()->ProcessEvent(quit);
  windowtestbed::Settle();
  // The weak reference has been cleared by the frame's end, and the destructor of the holder then
  // has nothing left to destroy.
  EXPECT_FALSE(expert.frame);
}

// A window manager's close request through the X server: while the update runs the expert window is hidden
// and the update window's, which shows or destroys it, so it stays; shown with the results, it closes.
TEST(UpdaterPages, ExpertWindowRefusesACloseRequestWhileHidden) {
  windowtestbed::cPrivateRuntime runtime;
  GetDevices().Reset();
  Expert expert;
  // Once shown, it has its window on the X server.
  expert.frame->Show();
  windowtestbed::Settle();
  expert.frame->Hide();
  windowtestbed::Settle();
  // True here and in the second request as well, though only the second closes the window: the
  // result does not tell whether the frame survived. The weak reference does.
  EXPECT_TRUE(qvtest::CloseFromOutside(*expert.frame));
  // Has to stop the test on failure, since the next line uses the frame again.
  ASSERT_TRUE(expert.frame) << "hidden, it stays";
  expert.frame->Show();
  windowtestbed::Settle();
  EXPECT_TRUE(qvtest::CloseFromOutside(*expert.frame));
  EXPECT_FALSE(expert.frame) << "shown, it closes";
}

}  // namespace pages_guitest
