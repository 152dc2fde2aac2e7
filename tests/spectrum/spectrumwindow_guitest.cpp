// The "Spectrum" page with the real data object: a loaded data file's spectra in the list, the texts of the
// selected one, comment edits, the bound controls' posts and questions, and both exports.
#include "spectrum/spectrumwindow.h"

#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/variablestore.h"
#include "data/spectrum.h"
#include "data/windata.h"
#include "spectrum/chartpanel.h"
#include "tests/data/loadfakes.h"
#include "tests/data/support/datafixture.h"
#include "tests/ui/support/controltest.h"
#include "tests/ui/support/screenshot.h"
#include "ui/buttons.h"

namespace spectrumwindow_guitest {

// "channel text" for plain commands, "channel name=text" for variables.
struct cRecorder : cCommandProcessor {
  // The four channels are those whose traffic the tests compare. The recorded lines carry the
  // channel's number, so a command posted on ch_Sync reads "4 SyncChanged 8 0".
  cRecorder() { Subscribe({ch_Unknown, ch_Sync, ch_Status, ch_Setting}, cc_None, false); }
  void OnPlainCommand(cCommand* command) override {
    seen.push_back(std::to_string(command->channel) + " " + command->text.utf8_string());
  }
  void OnVariableCommand(cVarCommand* command) override {
    seen.push_back(std::to_string(command->channel) + " " + command->name.utf8_string() + "=" +
                   command->text.utf8_string());
  }
  // Hands over the log and leaves it empty, so each comparison covers only what was posted since
  // the previous call. Tests also call it just to drop earlier traffic.
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

// The save chooser answered with a path ("" cancels), its title noted.
class cPrompts : public qvtest::cScriptedControlPrompts {
 public:
  wxString savePath;
  std::vector<std::string> choosers;
  bool ChooseSaveFile(wxWindow*, const wxString& title, const wxString& wildcard, const wxString&, wxString& path,
                      int&) override {
    // Noted before the answer is worked out, so a cancelled chooser is recorded too.
    choosers.push_back((title + " " + wildcard).utf8_string());
    path = savePath;
    return !savePath.empty();
  }
};

// Binary mode keeps the "\r\n" line ends that the export tests compare. A file that cannot be
// opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Spectrum k (from 1): samples k, 2k, 3k from 400 nm on, ten seconds apart.
cSpectrum* NumberedSpectrum(int k, std::array<double, 6> coefficients = {400, 10, 0, 0, 0, 0}) {
  // For k = 3 the samples are 3, 6, 9 at 400, 410 and 420 nm, stamped 30 s after the base time.
  // With the 10000 passed here a sample of 3 is exported as 0.0003. The caller owns the result
  // until Deliver takes it.
  return new cSpectrum(datatest::kBaseTime + 10'000 * k, wxString::Format("Sensor %d", k),
                       wxString::Format("comment %d", k), {k, 2 * k, 3 * k}, coefficients, 10000, 1, 1, 0, 0);
}

// Fixture that puts the real data object, a command recorder and the page on one private router,
// with scripted prompts and fake devices around them. Tests drive the page through window events
// or bus commands, then read its list, its texts and the recorder.
class SpectrumWindowTest : public qvtest::cControlWindowTest {
 protected:
  // The store, router and name table are installed before the data object, bus and recorder are
  // built, so that these find the test's own instances.
  SpectrumWindowTest() {
    // The expected headers hold literal clock times, so local time must be UTC on every machine.
    // The base time then reads 22:13:20.
    setenv("TZ", "UTC", 1);
    tzset();
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    names = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(names.get());
    SetDeviceCollection(&devices);
    data = std::make_unique<cWinData>(prompts, loadDevices, timer);
    data->SetDevices(&devices);
    // On the bus of the router above, not on the process's own.
    bus = std::make_unique<cCommandProcessor>();
    recorder = std::make_unique<cRecorder>();
    frame->SetSize(wxSize(1000, 650));
  }
  // The page goes first, while the data object and the router still exist. The global overrides
  // are cleared last, but still ahead of the members they point to, which are destroyed after this
  // body.
  ~SpectrumWindowTest() override {
    frame->DestroyChildren();
    recorder.reset();
    bus.reset();
    data.reset();
    SetDeviceCollection(nullptr);
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }
  // The frame owns the page, and the destructor removes it with the frame's other children. The
  // final Take drops whatever was posted while the page was built, so tests start with an empty
  // log.
  void MakePage() {
    page = new cSpectrumWindow(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(page, 1, wxEXPAND);
    frame->Layout();
    wxYield();
    recorder->Take();
  }
  // Takes ownership of the record. The command is handled within the call: tests read the list
  // straight afterwards without yielding.
  void Deliver(cRecord* record) {
    bus->PostCommand(std::make_unique<cDataDeliveryCommand>(std::unique_ptr<cDataEntry>(record)));
  }
  // A data file with the spectra, saved, cleared and loaded again while the page shows.
  void LoadFileWith(std::vector<cSpectrum*> spectra) {
    // The spectra are delivered and saved before a page exists, and the page is made only after
    // ClearAll, so whatever it lists later came from LoadFile. A failed ASSERT_TRUE returns from
    // this helper only, not from the calling test.
    for (cSpectrum* s : spectra) Deliver(s);
    const wxString path = qvtest::TestHome() + "/spectra.tov";
    ASSERT_TRUE(data->SaveDataFile(path));
    data->ClearAll();
    MakePage();
    ASSERT_TRUE(data->LoadFile(path));
    wxYield();
  }
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (const wxString& item : page->spectrumList->GetStrings()) items.push_back(item.utf8_string());
    return items;
  }
  // Looks through the page's direct children only and returns the first of type T whose label
  // matches in full, or null.
  template <class T>
  T* Find(const wxString& label) {
    for (wxWindow* child : page->GetChildren())
      if (auto* found = dynamic_cast<T*>(child); found && found->GetLabel() == label) return found;
    return nullptr;
  }
  std::string Header() const { return page->plot->headerField->GetValue().utf8_string(); }
  std::string Comment() const { return page->plot->commentField->GetValue().utf8_string(); }
  // SetSelection sends no event in wxWidgets, so the click's event is built by hand. The index
  // counts from 0 while the list's texts count from 1: Select(0) picks "1".
  void Select(int item) {
    page->spectrumList->SetSelection(item);
    wxCommandEvent event(wxEVT_LISTBOX, page->spectrumList->GetId());
    event.SetEventObject(page->spectrumList);
    event.SetInt(item);
    page->spectrumList->ProcessWindowEvent(event);
  }

  // Members are destroyed in reverse order, so what is handed to the data object is declared ahead
  // of it.
  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> names;
  datatest::TestDevices devices;
  cPrompts prompts;
  datatest::cFakeLoadDevices loadDevices;
  cDataTimer timer;
  std::unique_ptr<cWinData> data;
  std::unique_ptr<cCommandProcessor> bus;
  std::unique_ptr<cRecorder> recorder;
  // Owned by the frame; null until MakePage has run.
  cSpectrumWindow* page = nullptr;
};

TEST_F(SpectrumWindowTest, ALoadedFileListsItsSpectraAndShowsTheLast) {
  LoadFileWith({NumberedSpectrum(1), NumberedSpectrum(2), NumberedSpectrum(3)});
  EXPECT_EQ(Items(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(page->spectrumList->GetSelection(), 2);
  // The keys are wavelengths in thousandths of a nanometre, 400 nm being 400000. The values are
  // the samples of spectrum 3 alone, the selected one.
  EXPECT_EQ(page->provider->spectrumPoints, (std::map<int, int>{{400000, 3}, {410000, 6}, {420000, 9}}));
  EXPECT_EQ(Header(), "2023-11-14 22:13:50; Sensor 3");
  EXPECT_EQ(Comment(), "comment 3");
  EXPECT_TRUE(page->provider->HasData());
  qvtest::SaveScreenshot(*frame, "spectrum_page");
}

TEST_F(SpectrumWindowTest, TheListFollowsTheDataObject) {
  MakePage();
  for (int k = 1; k <= 3; ++k) Deliver(NumberedSpectrum(k));
  ASSERT_EQ(Items(), (std::vector<std::string>{"1", "2", "3"}));
  recorder->Take();
  // The rows run in order on one page, each starting from the state the previous one left: editing
  // item 2, for example, happens in the list of four that the row before it produced.
  struct Row {
    const char* shows;
    std::function<void()> act;
    std::vector<std::string> items;
    int selection;
    std::string header, comment;
    std::vector<std::string> posted;
  } rows[] = {
      {"selecting an item shows it", [&] { Select(0); }, {"1", "2", "3"}, 0, "2023-11-14 22:13:30; Sensor 1",
       "comment 1", {}},
      {"a command that leaves the count refreshes the texts only",
       [&] {
         // This changes the text in the data object, and the command after it tells the page. Its
         // last number is the index from 0, and the recorder hears this command too, hence the one
         // expected line.
         data->SetSyncText(0, "changed", kSyncSpectrum);
         bus->PostCommand(std::make_unique<cCommand>(ch_Sync, "SyncChanged 8 0"));
       },
       {"1", "2", "3"}, 0, "2023-11-14 22:13:30; Sensor 1", "changed", {"4 SyncChanged 8 0"}},
      {"a new spectrum is selected and shown", [&] { Deliver(NumberedSpectrum(4)); }, {"1", "2", "3", "4"}, 3,
       "2023-11-14 22:14:00; Sensor 4", "comment 4", {}},
      {"editing the comment of item 2 posts its number once per change",
       [&] {
         // Selecting also fills the comment field, yet must post nothing. The two expected lines
         // come from SetValue and AppendText, one each.
         Select(1);
         page->plot->commentField->SetValue("new");
         page->plot->commentField->AppendText("er");
       },
       {"1", "2", "3", "4"}, 1, "2023-11-14 22:13:40; Sensor 2", "newer", {"4 SyncChanged 8 1", "4 SyncChanged 8 1"}},
      {"DataCleared empties the list, the texts and the plot", [&] { data->ClearAll(); }, {}, -1, "", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shows);
    r.act();
    wxYield();
    EXPECT_EQ(Items(), r.items);
    EXPECT_EQ(page->spectrumList->GetSelection(), r.selection);
    EXPECT_EQ(Header(), r.header);
    EXPECT_EQ(Comment(), r.comment);
    std::vector<std::string> posted;
    // Other traffic on the recorded channels is ignored here; only lines that begin with the sync
    // message count.
    for (const std::string& line : recorder->Take())
      if (line.rfind("4 SyncChanged", 0) == 0) posted.push_back(line);
    EXPECT_EQ(posted, r.posted);
  }
  EXPECT_FALSE(page->provider->HasData());
}

TEST_F(SpectrumWindowTest, EditedCommentsMarkTheDataSetChanged) {
  LoadFileWith({NumberedSpectrum(1), NumberedSpectrum(2)});
  // Loading must leave the set unmodified, otherwise the later checks could not tell an edit from
  // the load.
  EXPECT_FALSE(data->Entries().IsModified());
  Select(1);
  EXPECT_FALSE(data->Entries().IsModified()) << "showing a record is no edit";
  page->plot->commentField->SetValue("edited");
  EXPECT_TRUE(data->Entries().IsModified());
  EXPECT_EQ(data->GetSyncText(1, kSyncSpectrum), "edited");
}

TEST_F(SpectrumWindowTest, ControlsPostTheSpectrometerVariables) {
  MakePage();
  // Searches by window name first, then falls back to the first combo box among the page's
  // children.
  auto* mode = dynamic_cast<wxComboBox*>(wxWindow::FindWindowByName("comboBox", page));
  if (!mode)
    for (wxWindow* child : page->GetChildren())
      if ((mode = dynamic_cast<wxComboBox*>(child))) break;
  ASSERT_NE(mode, nullptr);
  // The posted number is not the list index: "Fluorescence (blue)" is at index 5 but posts 11.
  const std::pair<const char*, int> choices[] = {
      {"PAR Cosine Air", 1},       {"PAR Cosine Water", 2},      {"PAR Sphere Air", 3}, {"PAR Sphere Water", 4},
      {"PAR Open Sensor", 5},      {"Fluorescence (blue)", 11}, {"Fluorescence (green)", 12},
      {"Reflectance", 15},
  };
  ASSERT_EQ(mode->GetCount(), std::size(choices));
  for (unsigned i = 0; i < std::size(choices); ++i) {
    EXPECT_EQ(mode->GetString(i), choices[i].first);
    mode->SetSelection(int(i));
    wxCommandEvent event(wxEVT_COMBOBOX, mode->GetId());
    event.SetEventObject(mode);
    event.SetInt(int(i));
    mode->ProcessWindowEvent(event);
    EXPECT_EQ(recorder->Take(), std::vector<std::string>{"11 SPEC_MODE=" + std::to_string(choices[i].second)})
        << choices[i].first;
  }

  // A refused question must still be asked but post nothing; an accepted one posts exactly one
  // plain command.
  struct Row {
    const char* button;
    std::vector<bool> answers;
    std::vector<std::string> asked, posted;
  } rows[] = {
      {"Calibr. Dark", {false}, {"Calibrate Dark: Are you sure that you want\nto calibrate the darkness level?"}, {}},
      {"Calibr. Dark", {true}, {"Calibrate Dark: Are you sure that you want\nto calibrate the darkness level?"},
       {"0 SPEC_CALIBDARK"}},
      {"Refl. 100%", {false}, {"Refl. 100%: Are you sure that you want\nto calibrate the 100% refl. level?"}, {}},
      {"Refl. 100%", {true}, {"Refl. 100%: Are you sure that you want\nto calibrate the 100% refl. level?"},
       {"0 SPEC_REFLECTZERO"}},
  };
  for (const Row& r : rows) {
    auto* button = Find<wxButton>(r.button);
    ASSERT_NE(button, nullptr) << r.button;
    // Answers and questions are reset for each row, so a row sees only its own dialog.
    prompts.okAnswers.assign(r.answers.begin(), r.answers.end());
    prompts.asked.clear();
    qvtest::ClickButton(*button);
    EXPECT_EQ(prompts.asked, r.asked) << r.button;
    EXPECT_EQ(recorder->Take(), r.posted) << r.button;
  }

  auto* measure = Find<wxButton>("Measure");
  ASSERT_NE(measure, nullptr);
  qvtest::ClickButton(*measure);
  // The click disables the button at once. A status of 1 keeps it disabled, and only the status of
  // 0 enables it again.
  EXPECT_EQ(recorder->Take(), std::vector<std::string>{"10 SPEC_MEASURE=1"});
  EXPECT_FALSE(measure->IsEnabled());
  bus->PostCommand(std::make_unique<cVarCommand>(ch_Status, "SPEC_MEASURE", 1, -1));
  EXPECT_FALSE(measure->IsEnabled());
  bus->PostCommand(std::make_unique<cVarCommand>(ch_Status, "SPEC_MEASURE", 0, -1));
  EXPECT_TRUE(measure->IsEnabled());
  for (const char* box : {"Auto", "SAT+Spec"}) {
    auto* check = Find<wxCheckBox>(box);
    ASSERT_NE(check, nullptr) << box;
    // The recorder also hears the status commands posted above; without this they would appear in
    // the first box's comparison.
    recorder->Take();
    qvtest::ClickBox(*check);
    const std::string name = std::string(box) == "Auto" ? "SPEC_AUTORANGE" : "SPEC_SATHOOK";
    EXPECT_EQ(recorder->Take(), std::vector<std::string>{"10 " + name + "=1"}) << box;
  }
}

TEST_F(SpectrumWindowTest, ASpectrumWithoutIntegrationTimeIsListedAndPlotsEmpty) {
  MakePage();
  // Same shape as the numbered spectra, but with 0 in place of 10000: the record is listed with
  // its header while the plot holds no data.
  Deliver(new cSpectrum(datatest::kBaseTime, "Dark", "", {5, 6, 7}, {400, 10, 0, 0, 0, 0}, 0, 1, 1, 0, 0));
  EXPECT_EQ(Items(), std::vector<std::string>{"1"});
  EXPECT_FALSE(page->provider->HasData());
  EXPECT_EQ(page->provider->axes[1].visibleTo, 110);
  EXPECT_EQ(Header(), "2023-11-14 22:13:20; Dark");
}

TEST_F(SpectrumWindowTest, ExportsThroughTheChooser) {
  MakePage();
  Deliver(NumberedSpectrum(1));
  Deliver(NumberedSpectrum(2));
  const std::string all = qvtest::TestHome() + "/all.csv";
  prompts.savePath = wxString::FromUTF8(all);
  page->ExportSpectrumList();
  // The wavelengths appear once, in the heading, since both spectra share them. Sample 2 of
  // spectrum 2 is 4, exported as 0.0004.
  EXPECT_EQ(ReadBytes(all),
            "nm;;400.000;410.000;420.000\r\n"
            "2023-11-14 22:13:30;\"Sensor 1; comment 1\";0.0001;0.0002;0.0003\r\n"
            "2023-11-14 22:13:40;\"Sensor 2; comment 2\";0.0002;0.0004;0.0006\r\n");

  // A spectrum of another spectrometer: the message, and the file stays as it was.
  Deliver(NumberedSpectrum(3, {401, 10, 0, 0, 0, 0}));
  // Spectrum 3 starts at 401 nm instead of 400, which is enough for the list export to refuse.
  prompts.asked.clear();
  page->ExportSpectrumList();
  EXPECT_EQ(prompts.asked, std::vector<std::string>{
                               "Export error: Only data recorded with the same\rspectrometer can be exported as list."});
  EXPECT_EQ(ReadBytes(all).substr(0, 6), "nm;;40");

  const std::string current = qvtest::TestHome() + "/current.csv";
  prompts.savePath = wxString::FromUTF8(current);
  // Sent to the plot as its menu would send it. The newest delivery is the selected one, so
  // spectrum 3 is exported, with its own wavelengths from 401 nm.
  wxCommandEvent menu(wxEVT_MENU, chart_ExportCurrent);
  page->plot->GetEventHandler()->ProcessEvent(menu);
  EXPECT_EQ(ReadBytes(current),
            "2023-11-14 22:13:50; Sensor 3; comment 3\r\nnm;nmol m⁻² s⁻¹ nm⁻¹\r\n"
            "401.000;0.0003\r\n411.000;0.0006\r\n421.000;0.0009\r\n");
  // The refused export is in this list as well: the chooser opens before the spectra are compared.
  EXPECT_EQ(prompts.choosers, (std::vector<std::string>{
                                  "Export Spectrum List Spectrum Data File (*.csv)|*.csv",
                                  "Export Spectrum List Spectrum Data File (*.csv)|*.csv",
                                  "Export Spectrum Spectrum Data File (*.csv)|*.csv"}));
  prompts.savePath.clear();
  page->ExportSpectrumList();  // cancelled: nothing asked beyond the chooser
  // The one question left is from the refused export. The spectra still differ, so a second
  // message would show that cancelling had not ended the export.
  EXPECT_EQ(prompts.asked.size(), 1u);
}

}  // namespace spectrumwindow_guitest
