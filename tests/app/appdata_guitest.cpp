// The application's data object with its window side over a real device collection: loading through the open
// chooser and its filters, the unsaved-data question in real boxes, the error box of a failed save, arming a
// merge in the real merge dialog, the record file from the menu, the command, start-up and exit, and the
// device-type conflict box.
#include "app/appdata.h"

#include <fstream>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/tokenzr.h>

#include "data/onlinemeasure.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/testprompts.h"

namespace appdata_guitest {

using qvtest::cModalScript;

// Runs cAppData on the device collection of DeviceFixture with a real main frame. File and folder
// choosers are answered from prompts.choices in order, while message boxes and dialogs really open
// and are answered by the steps of a cModalScript.
class AppDataTest : public qvtest::DeviceFixture {
 protected:
  AppDataTest()
      : frame(new wxFrame(nullptr, wxID_ANY, "main")),
        config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/appdata.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        app(MakeCollection(), config.get(), &prompts) {
    frame->Show();
  }
  // A wxWidgets top-level window is closed with Destroy, which defers the deletion until its
  // pending events are handled, and not with delete.
  ~AppDataTest() override { frame->Destroy(); }

  // Called from the initializer of app. That works because collection belongs to the base class,
  // which is complete by then, and the model overrides are in place before the device is created.
  cDevices& MakeCollection() {
    SetModelMakerOverride(1, &qvtest::MakeTestDevice<0>);   // the older text export's instrument
    SetModelMakerOverride(23, &qvtest::MakeTestDevice<0>);  // its Karsel variant
    Change([&] { collection->CreateDevice(4, 2, 3, 0x90, false, "", 0); });
    return *collection;
  }
  static wxString Write(const std::string& name, const std::string& bytes) {
    const std::string path = qvtest::TestHome() + "/" + name;
    // Binary mode keeps the "\r\n" line ends as given on every platform. The temporary stream is
    // destroyed at the end of the statement, so the file is closed before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return wxString::FromUTF8(path);
  }
  void MakeModified() {
    Change([&] { app.Data().InsertEntry(new cOnlineMeasure(1614861005000, 2, 3, 1, 100, 235), false); });
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(app.Data().Entries().IsModified());
  }
  bool AnyDeviceOfType(int type) const {
    for (int i = 0; i < collection->Count(); ++i)
      if (collection->At(i)->ModelNumber() == type) return true;
    return false;
  }
  // A box step that checks caption and parent (null: the window library picks one) and answers.
  static cModalScript::cStep Box(const std::string& caption, wxWindow* parent, int answer) {
    // Captures by value because the step runs later, when the arguments of Box no longer exist.
    return [=](wxDialog& dialog) -> int {
      EXPECT_EQ(qvtest::DialogTitle(dialog), caption);
      if (parent) {
        EXPECT_EQ(dialog.GetParent(), parent) << caption;
      }
      return answer;
    };
  }

  // Members are initialized in declaration order. config and prompts must stay above app, whose
  // constructor receives pointers to both, and they are also destroyed after it.
  qvtest::cModalGuard guard;
  wxFrame* frame;
  std::unique_ptr<wxFileConfig> config;
  qvtest::cTestGuiPrompts prompts;
  cAppData app;
};

// clang-format off
const std::string kExportFile = "No. ,Mark,   H:M:S,x\r\n"
                                "  1,l   ,10:00:00,12.05.98,300,1200,0.500,0.0,0,23.5,3.2,0,18.0,0.1,0.2,0.3\r\n";
// clang-format on
const char* const kNative = "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file\r\n";

TEST_F(AppDataTest, LoadsThroughTheOpenChooserWithItsFourFilters) {
  const wxString path = Write("karsel.txt", kExportFile);
  // The second value is the zero-based filter index, so 3 picks the fourth filter. The empty path
  // of the second choice stands for a cancelled chooser.
  prompts.choices = {{path, 3}, {"", 0}};
  ASSERT_TRUE(app.Load(frame));
  ASSERT_EQ(prompts.choosers.size(), 1u);
  const auto& open = prompts.choosers[0];
  EXPECT_EQ(open.title, "Open Data File");
  EXPECT_EQ(open.parent, frame);
  // GTK matches patterns case-sensitively: each filter carries its upper-case form too.
  const std::vector<std::pair<wxString, wxString>> expected = {
      {"TOV Data File (*.tov)", "*.tov;*.TOV"},
      {"Quorvantel-2 File (*.csv;*.txt)", "*.csv;*.txt;*.CSV;*.TXT"},
      {"Quorvantel-2 Chart File (*.tcf)", "*.tcf;*.TCF"},
      {"Quorvantel-2 Karsel-TOV File (*.csv;*.txt)", "*.csv;*.txt;*.CSV;*.TXT"},
  };
  // Descriptions and patterns alternate, so four filters give eight parts, with filter i at 2i and
  // 2i + 1. Keeping empty tokens means a missing part shows up as an empty string and does not
  // shift the rest.
  const wxArrayString parts = wxStringTokenize(open.wildcard, "|", wxTOKEN_RET_EMPTY_ALL);
  ASSERT_EQ(parts.size(), expected.size() * 2) << open.wildcard;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(parts[2 * i], expected[i].first) << "filter " << i;
    EXPECT_EQ(parts[2 * i + 1], expected[i].second) << "filter " << i;
  }
  EXPECT_TRUE(AnyDeviceOfType(23)) << "the fourth filter reads the Karsel variant into a virtual device";
  // A progress dialog still open after loading would be found among the top-level windows.
  for (wxWindow* window : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<wxProgressDialog*>(window), nullptr);
  EXPECT_TRUE(frame->IsEnabled()) << "the Load bar is gone";

  // Uses up the cancelled choice: Load reports false, yet the chooser was opened with the folder
  // and file name of the load before.
  EXPECT_FALSE(app.Load(frame));
  ASSERT_EQ(prompts.choosers.size(), 2u);
  EXPECT_EQ(prompts.choosers[1].folder, wxString::FromUTF8(qvtest::TestHome())) << "starts where the last ended";
  EXPECT_EQ(prompts.choosers[1].file, "karsel.txt");
}

// Goes through the answers to the question: Yes with a cancelled save asks again, No clears
// without saving, Yes with a path saves and then clears, and Cancel keeps the data and its
// modified state. Each block needs MakeModified first, since a successful Clear leaves nothing
// unsaved.
TEST_F(AppDataTest, UnsavedDataQuestionInRealBoxes) {
  const std::string text = "The current data has not been saved.\nDo you want to save before clearing all data?";
  MakeModified();
  {
    cModalScript script;
    // Written out instead of using Box, because this step checks the message and the buttons.
    // EXPECT_NE does not stop the step, so the if guards the null case; ASSERT cannot be used in a
    // lambda that returns int.
    script.Then([&](wxDialog& dialog) -> int {
      auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
      EXPECT_NE(box, nullptr);
      if (box) {
        EXPECT_EQ(box->GetMessage(), text);
        // The mask drops icon and other style bits. What remains must be exactly Yes, No and
        // Cancel, so an OK button would fail the check too.
        EXPECT_EQ(box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO | wxCANCEL);
      }
      return wxID_YES;
    });
    script.Then(Box("Clear", frame, wxID_NO));
    prompts.choices = {{"", 0}};  // Yes, then the save is cancelled: asked again
    EXPECT_TRUE(app.Clear(frame));
    // Two boxes in a row prove that the cancelled save led back to the question.
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Clear", "Clear"}));
    ASSERT_EQ(prompts.choosers.size(), 1u);
    EXPECT_EQ(prompts.choosers[0].title, "Save Data File");
    EXPECT_FALSE(app.Data().Entries().IsModified());
  }
  MakeModified();
  {
    cModalScript script;
    script.Then(Box("Clear", frame, wxID_YES));
    const wxString saved = wxString::FromUTF8(qvtest::TestHome() + "/before-clear.tov");
    prompts.choices = {{saved, 0}};
    EXPECT_TRUE(app.Clear(frame));
    EXPECT_TRUE(wxFileExists(saved));
  }
  MakeModified();
  {
    cModalScript script;
    script.Then(Box("Clear", frame, wxID_CANCEL));
    EXPECT_FALSE(app.Clear(frame));
    EXPECT_TRUE(app.Data().Entries().IsModified());
  }
}

// The target folder does not exist, so the file cannot be created. The data must stay marked as
// modified after the error box, or a later Clear would drop it without asking.
TEST_F(AppDataTest, FailedSaveShowsTheErrorBox) {
  MakeModified();
  cModalScript script;
  script.Then(Box("Error", nullptr, wxID_OK));
  prompts.choices = {{wxString::FromUTF8(qvtest::TestHome() + "/no-such-folder/x.tov"), 0}};
  EXPECT_FALSE(app.SaveAs(frame));
  EXPECT_TRUE(app.Data().Entries().IsModified());
}

TEST_F(AppDataTest, MergeIsArmedFromTheRealDialog) {
  // The cancel row has to come first: both rows share one app, and after the OK row its mode stays
  // at merging.
  const struct {
    const char* name;
    int button;
    bool armed;
  } rows[] = {{"cancel", wxID_CANCEL, false}, {"OK at once", wxID_OK, true}};
  for (const auto& row : rows) {
    cModalScript script;
    script.Then([&](wxDialog& dialog) -> int {
      EXPECT_EQ(dialog.GetTitle(), "Max. time distance");
      // The click is set up before kShowIt lets the dialog run, since the dialog blocks until a
      // button ends it.
      qvtest::WhenModal(dialog, [&](wxDialog& running) { qvtest::Click(running, row.button); });
      return cModalScript::kShowIt;
    });
    EXPECT_EQ(app.ArmMerge(frame), row.armed) << row.name;
    EXPECT_EQ(app.Data().Mode(), row.armed ? cData::kModeMerging : cData::kModeNormal) << row.name;
    if (row.armed) {
      // OK is pressed without touching the dialog, so this is the distance it offers by default.
      EXPECT_EQ(app.Data().MergeDistance(), 60000);
    }
  }
}

// One continuous sequence on a single app: each step starts from the recording state and
// configuration the step before left behind.
TEST_F(AppDataTest, RecordFileFromMenuCommandStartAndExit) {
  const wxString folder = wxString::FromUTF8(qvtest::TestHome() + "/records");
  ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  // Asks for the path anew at each use, because starting and ending a recording changes it.
  const auto recording = [&] {
    return app.Data().RecordPath();
  };

  prompts.choices = {{"", 0}, {folder, 0}};
  EXPECT_FALSE(app.OnRecordFileMenu(frame, true)) << "a cancelled folder chooser unchecks the item";
  EXPECT_TRUE(app.OnRecordFileMenu(frame, true));
  EXPECT_EQ(prompts.choosers.back().title, "Select Record File Directory");
  EXPECT_TRUE(recording().StartsWith(folder + "/Quorvantel-Record-")) << recording();
  EXPECT_TRUE(wxFileExists(recording()));

  // With a recording running, this stores its folder in the configuration and ends the recording;
  // ResumeRecording then starts from the stored folder.
  app.KeepRecordingForNextStart();
  EXPECT_EQ(config->Read("RecordFileDirectory", ""), folder);
  EXPECT_TRUE(recording().empty());
  EXPECT_TRUE(app.ResumeRecording(frame)) << "the next start records into the same folder";
  EXPECT_TRUE(recording().StartsWith(folder));

  EXPECT_FALSE(app.OnRecordFileMenu(frame, false));
  EXPECT_TRUE(recording().empty());
  // With no recording running, the same call removes the stored entry, so the next start does not
  // record.
  app.KeepRecordingForNextStart();
  EXPECT_FALSE(config->HasEntry("RecordFileDirectory"));
  EXPECT_FALSE(app.ResumeRecording(frame));

  // The space inside "Record File" makes it a different text, so the command is not recognized
  // even though a valid folder follows.
  EXPECT_FALSE(app.OnRecordFileCommand(frame, "Record File " + folder)) << "not the command";
  EXPECT_TRUE(app.OnRecordFileCommand(frame, "RecordFile " + folder));
  {
    cModalScript script;
    script.Then(Box("Error", frame, wxID_OK));
    // A plain file stands where a folder is needed, so the start must fail. The recording begun by
    // the command before is still running here, and the empty path shows that it ended as well.
    const wxString notAFolder = Write("plain-file", "x");
    EXPECT_FALSE(app.OnRecordFileCommand(frame, "RecordFile " + notAFolder));
    EXPECT_TRUE(recording().empty()) << "a failed start ends recording";
  }
}

// Pages of other subsystems reach the data object through the process's first one: a data object made later
// does not take its place.
TEST_F(AppDataTest, PagesReachTheFirstDataObject) {
  EXPECT_EQ(cData::First(), &app.Data());
  {
    // The second object lives only in this block. The check after it shows that its destruction
    // leaves the first one registered.
    cAppData later(*collection, config.get(), &prompts);
    EXPECT_EQ(cData::First(), &app.Data());
  }
  EXPECT_EQ(cData::First(), &app.Data());
}

// The file holds a row for device 2 that conflicts with the device already in the collection. Load
// must show the box and return false, and no device of type 5 may have been added.
TEST_F(AppDataTest, DeviceTypeConflictShowsItsBox) {
  prompts.choices = {
      {Write("conflict.tov", std::string(kNative) + "2021-03-04;12:00:00;D;2;5000;Device: x;\"\";\r\n"), 0}};
  cModalScript script;
  script.Then([](wxDialog& dialog) -> int {
    EXPECT_EQ(qvtest::DialogTitle(dialog), "Device Type Conflict");
    if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
      EXPECT_TRUE(box->GetMessage().StartsWith("This data file contains data of\ndevice #2 (")) << box->GetMessage();
    }
    return wxID_OK;
  });
  EXPECT_FALSE(app.Load(frame));
  EXPECT_FALSE(AnyDeviceOfType(5));
}

}  // namespace appdata_guitest
