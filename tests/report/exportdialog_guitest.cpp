// The "Export Parameters" dialog and the save chooser after it, answered by script: the defaults it opens
// with, what each answer writes, and the filter kept between exports.
#include "report/exportdialog.h"

#include <fstream>
#include <sstream>

#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include "tests/report/clipboardtext.h"
#include "tests/report/fakereport.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/screenshot.h"
#include "tests/ui/support/testprompts.h"

namespace exportdialog_guitest {

using qvtest::cModalScript;
using reporttest::Measure;

// Runs the export dialog without a user and checks what comes out. A script answers the modal
// dialogs in the order they open, prompts.choices holds the reply to the save chooser, and
// Export() runs the dialog over the fake report's rows. The outcome is read back from the recorded
// choosers, the bytes of the file or clipboard, and the filter index under DataExportFormat.
// Answers and choices have to be in place before the export starts.
constexpr int64_t T0 = 1426863903000;

// A label that is not found and a control of another class both end as null here, which is
// recorded as a failure but does not stop the test.
template <class T>
T* Control(wxDialog& dialog, const char* label) {
  auto* control = dynamic_cast<T*>(wxWindow::FindWindowByLabel(label, &dialog));
  EXPECT_NE(control, nullptr) << label;
  return control;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened yields an empty
// string, so a missing export fails the comparison with its text.
std::string FileBytes(const wxString& path) {
  std::ifstream file(path.utf8_string(), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class ExportDialogTest : public ::testing::Test {
 protected:
  ExportDialogTest()
      : frame(new wxFrame(nullptr, wxID_ANY, "main")),
        config("", "", qvtest::TestHome() + "/export.ini", "", wxCONFIG_USE_LOCAL_FILE),
        report({Measure(T0, {"SAT", "1", "A", "0.800", "~0.5"}), Measure(T0 + 250, {"SAT", "2", "-", "1", "2"})}) {
    frame->Show();
    // The ini file lies in the test folder and can outlast a test, so a filter stored earlier is
    // dropped first.
    config.DeleteAll();
  }
  ~ExportDialogTest() override { frame->Destroy(); }

  static wxString TempPath(const std::string& name) { return wxString::FromUTF8(qvtest::TestHome() + "/" + name); }
  void Export() { ShowExportDialog(report, 0, report.GetRowCount() - 1, frame, prompts, config); }
  // A key that was not written reads as "none", which sets an untouched store apart from a stored
  // first filter, "0".
  wxString StoredFormat() { return config.Read("DataExportFormat", "none"); }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  qvtest::cTestGuiPrompts prompts;
  wxFileConfig config;
  reporttest::cFakeReport report;
};

TEST_F(ExportDialogTest, OpensWithItsDefaultsAndWritesTheChosenFile) {
  struct cState {
    const char* label;
    bool value;
  };
  const cState checks[] = {
      {"Tabular measurement data", true},
      {"Headers", true},
      {"Comments and metadata", true},
      {"Semicolon as delimiter", false},
      {"Regression data", true},
      {"Start/end marks:", true},
      {"Datetime format: 'YYYY-MM-DD HH:MM:SS.000'", false},
      {"Timestamp (abs/ms)", false},
      {"Relative time in milliseconds", true},
      {"Remove ~ marks", true},
  };
  const cState radios[] = {
      {"Separate Lines", true},
      {"Marking Column", false},
      {"File (semicolon separated)", true},
      {"File (MS Excel)", false},
      {"Clipboard (tab separated)", false},
  };
  cModalScript script;
  script.Then([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Export Parameters");
    EXPECT_EQ(dialog.GetParent(), frame);
    for (const auto& check : checks)
      if (auto* box = Control<wxCheckBox>(dialog, check.label)) {
        EXPECT_EQ(box->GetValue(), check.value) << check.label;
      }
    for (const auto& radio : radios)
      if (auto* button = Control<wxRadioButton>(dialog, radio.label)) {
        EXPECT_EQ(button->GetValue(), radio.value) << radio.label;
      }
    EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    dialog.Show();
    qvtest::SaveScreenshot(dialog, "export_parameters");
    dialog.Hide();
    return wxID_OK;
  });
  prompts.choices = {{TempPath("defaults.csv"), 0}};
  Export();
  // Fatal, since the next line takes the first element.
  ASSERT_EQ(prompts.choosers.size(), 1u);
  const auto& chooser = prompts.choosers[0];
  EXPECT_EQ(chooser.title, "Export Lines");
  EXPECT_EQ(chooser.wildcard, "CSV File (*.csv)|*.csv|TextFile (*.txt)|*.txt");
  EXPECT_EQ(chooser.folder, "");
  EXPECT_EQ(chooser.file, "");
  EXPECT_EQ(chooser.style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  EXPECT_EQ(chooser.parent, frame);
  EXPECT_EQ(chooser.filterIndex, 0);
  EXPECT_EQ(StoredFormat(), "0");
  const std::string bytes = FileBytes(TempPath("defaults.csv"));
  // The search starts inside the first line and leaves the text before it open. The second row is
  // 250 ms after the first, 0.800 is written as 0.8, ~0.5 loses its tilde and the "-" mark becomes
  // an empty cell.
  EXPECT_NE(bytes.find(";Quorvantel (rev1255) report file\nTime (rel/ms);Type;No.;Mark;Fo';Y(II)\n0;SAT;1;A;0.8;0.5\n"
                       "250;SAT;2;;1;2\n"),
            std::string::npos)
      << bytes;
}

// The choices reach the export, and the filter chosen is kept for the next chooser of any export; a filter the
// workbook's chooser does not have starts it on its only one.
TEST_F(ExportDialogTest, ChoicesReachTheExportAndTheFilterIsKept) {
  cModalScript script;
  script.Then([&](wxDialog& dialog) {
    Control<wxCheckBox>(dialog, "Headers")->SetValue(false);
    Control<wxCheckBox>(dialog, "Relative time in milliseconds")->SetValue(false);
    Control<wxCheckBox>(dialog, "Comments and metadata")->SetValue(false);
    Control<wxCheckBox>(dialog, "Remove ~ marks")->SetValue(false);
    Control<wxRadioButton>(dialog, "Marking Column")->SetValue(true);
    return wxID_OK;
  });
  prompts.choices = {{TempPath("second.txt"), 1}};
  Export();
  EXPECT_EQ(StoredFormat(), "1");
  // No headers and no time column remain. The leading semicolon is the empty marking cell, and the
  // tilde stays while 0.800 is still shortened to 0.8.
  EXPECT_EQ(FileBytes(TempPath("second.txt")), ";SAT;1;A;0.8;~0.5\n;SAT;2;;1;2\n");

  script.Then([&](wxDialog& dialog) {
    Control<wxRadioButton>(dialog, "File (MS Excel)")->SetValue(true);
    return wxID_OK;
  });
  prompts.choices = {{TempPath("book.xlsx"), 0}};
  Export();
  ASSERT_EQ(prompts.choosers.size(), 2u);
  EXPECT_EQ(prompts.choosers[1].wildcard, "MS Excel File (*.xlsx)|*.xlsx");
  EXPECT_EQ(prompts.choosers[1].filterIndex, 0) << "the stored 1 is clamped to the one filter";
  EXPECT_EQ(StoredFormat(), "0");
  EXPECT_TRUE(wxFileName::FileExists(TempPath("book.xlsx")));

  // The workbook export left 0, which is also where a chooser opens without a stored filter, so 1
  // is put back to tell the two apart.
  config.Write("DataExportFormat", "1");
  script.Answer(wxID_OK);
  prompts.choices = {{TempPath("third.csv"), 1}};
  Export();
  ASSERT_EQ(prompts.choosers.size(), 3u);
  EXPECT_EQ(prompts.choosers[2].filterIndex, 1) << "the semicolon file's chooser opens on the stored filter";
}

// The stored 1 differs from the 0 that comes with the empty path, so a cancelled export that saved
// its filter would show.
TEST_F(ExportDialogTest, CancelOfEitherDialogWritesNothing) {
  config.Write("DataExportFormat", "1");
  {
    cModalScript script;
    script.Answer(wxID_CANCEL);
    Export();
    EXPECT_TRUE(prompts.choosers.empty());
  }
  {
    cModalScript script;
    script.Answer(wxID_OK);
    prompts.choices = {{"", 0}};
    Export();
    EXPECT_EQ(prompts.choosers.size(), 1u);
  }
  EXPECT_EQ(StoredFormat(), "1");
  // An empty result means no match, so the check needs a test folder without csv files from
  // elsewhere.
  EXPECT_EQ(wxFindFirstFile(TempPath("*.csv")), "");
}

TEST_F(ExportDialogTest, ReportWithoutRowsOrWithFewerThanTwoColumnsOpensNothing) {
  cModalScript script;  // any dialog would fail the test
  reporttest::cFakeReport empty({});
  ShowExportDialog(empty, 0, -1, frame, prompts, config);
  // Two rows remain, so the single column alone has to stop the dialog.
  report.titles = {"#"};
  Export();
  EXPECT_TRUE(prompts.choosers.empty());
}

TEST_F(ExportDialogTest, FileThatCannotBeWrittenBringsTheErrorBox) {
  // A plain file where the path below needs a folder makes the write fail whatever the
  // permissions. The temporary stream closes at the end of the statement.
  std::ofstream(qvtest::TestHome() + "/regular") << "x";
  cModalScript script;
  script.Answer(wxID_OK).Then([&](wxDialog& dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
    EXPECT_NE(box, nullptr);
    // EXPECT_NE carries on after a failure, and the ASSERT macros cannot be used in a lambda that
    // returns a value.
    if (!box) return wxID_CANCEL;
    EXPECT_EQ(box->GetCaption(), "Error");
    EXPECT_EQ(box->GetMessage(), "Error writing to file.");
    EXPECT_EQ(box->GetParent(), frame);
    return wxID_OK;
  });
  prompts.choices = {{TempPath("regular/lines.csv"), 0}};
  Export();
}

TEST_F(ExportDialogTest, ClipboardTargetAsksForNoFile) {
  cModalScript script;
  script.Then([&](wxDialog& dialog) {
    Control<wxRadioButton>(dialog, "Clipboard (tab separated)")->SetValue(true);
    return wxID_OK;
  });
  // Row 7 is past the end of the two-row report, so the export stops at row 1. That row's time
  // becomes 0, as relative time counts from the first exported row and not from T0.
  ShowExportDialog(report, 1, 7, frame, prompts, config);
  EXPECT_TRUE(prompts.choosers.empty());
  EXPECT_EQ(StoredFormat(), "none");
  EXPECT_EQ(reporttest::ReadClipboard().text, "Time (rel/ms)\tType\tNo.\tMark\tFo'\tY(II)\n0\tSAT\t2\t\t1\t2\n");
}

}  // namespace exportdialog_guitest
