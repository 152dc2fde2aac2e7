// The "Algae Analysis Settings" page with a stand-in for the bus device, a recorder of what it posts, and its
// questions and file choosers answered through the prompts' interface.
#include "spectrum/algaesettingspanel.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/data.h"
#include "data/dynmeasure.h"
#include "spectrum/chartpanel.h"
#include "spectrum/model/algaecalculator.h"
#include "support/testsupport.h"
#include "tests/spectrum/algaepagebus.h"
#include "tests/ui/support/controltest.h"
#include "tests/ui/support/screenshot.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/viewfield.h"

namespace algaesettings_guitest {

constexpr int N = NO_VALUE;
using algaepagebus::cBusStandIn;
using algaepagebus::cRecorder;

// The file choosers answered from a queue of paths ("" cancels), each noted as "title wildcard".
class cFilePrompts : public qvtest::cScriptedControlPrompts {
 public:
  // Used from the front, one path per chooser. A chooser that finds the queue empty is cancelled
  // too.
  std::deque<wxString> paths;
  std::vector<std::string> choosers;
  bool ChooseOpenFile(wxWindow*, const wxString& title, const wxString& wildcard, const wxString&, const wxString&,
                      wxString& path, int&) override {
    return Next(title, wildcard, path);
  }
  bool ChooseSaveFile(wxWindow*, const wxString& title, const wxString& wildcard, const wxString&,
                      wxString& path, int&) override {
    return Next(title, wildcard, path);
  }

 private:
  bool Next(const wxString& title, const wxString& wildcard, wxString& path) {
    // Noted before the answer is looked up, so cancelled choosers count as well; the assignment
    // test relies on this, as it queues no paths.
    choosers.push_back((title + " " + wildcard).utf8_string());
    if (paths.empty() || paths.front().empty()) {
      // An empty path is used up by its cancel, otherwise it would cancel the next chooser too.
      if (!paths.empty()) paths.pop_front();
      return false;
    }
    path = paths.front();
    paths.pop_front();
    return true;
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class AlgaeSettingsTest : public qvtest::cControlWindowTest {
 protected:
  // The static state is reset before the page exists, and the recorder is emptied at the end, so a
  // test starts without the posts made while the page was built.
  AlgaeSettingsTest() {
    cAlgaeAnalysisSettingsPanel::s_lastMeasuringState = -1;
    frame->SetSize(1100, 600);
    page = new cAlgaeAnalysisSettingsPanel(frame);
    frame->Layout();
    wxYield();
    recorder.Take();
  }
  std::string Folder() { return qvtest::TestHome() + "/"; }
  // All 18 reference settings of the three groups: F values 1000 × (group + 1) + wavelength, gain 20 + group,
  // chlorophyll 100 × (group + 1).
  void ReportReferences() {
    const char* groups[3] = {"CYANO", "GREEN", "BROWN"};
    const char* wavelengths[4] = {"_F450", "_F520", "_F630", "_F660"};
    for (int g = 0; g < 3; ++g) {
      // The step is 300 per wavelength index: green gets 2000, 2300, 2600 and 2900, the numbers
      // the recalculation test hands to its own calculator.
      for (int k = 0; k < 4; ++k) bus.Setting(wxString("ALGAE_REF_") + groups[g] + wavelengths[k], 1000 * (g + 1) + 300 * k);
      bus.Setting(wxString("ALGAE_REF_") + groups[g] + "_GAIN", 20 + g);
      bus.Setting(wxString("ALGAE_REF_") + groups[g] + "_CHLOROPHYLL", 100 * (g + 1));
    }
  }

  cFilePrompts prompts;
  cAlgaeAnalysisSettingsPanel* page;
  cBusStandIn bus;
  cRecorder recorder;
};

TEST_F(AlgaeSettingsTest, ReferenceSettingsFillTheCopiesAndTheChart) {
  struct Row {
    const char* name;
    // Chooses the form of the command: a text such as "12.3" is read with its decimals into
    // hundredths, 1230, while a number is taken as it is.
    bool asText;
    int value;
    const char* text;
    bool redraws;
    // Points into the page's own copies, indexed by group (cyano, green, brown) and then by
    // wavelength, so the table is valid only as long as this page.
    int32_t* copy;
    int32_t want;
  } rows[] = {
      {"ALGAE_REF_BROWN_F630", false, 700, "", true, &page->m_references.f[2][2], 700},
      {"ALGAE_REF_CYANO_F450", false, 1200, "", true, &page->m_references.f[0][0], 1200},
      {"ALGAE_REF_BROWN_GAIN", false, 18, "", false, &page->m_references.gain[2], 18},
      {"ALGAE_REF_BROWN_CHLOROPHYLL", false, 250, "", false, &page->m_references.chlorophyll[2], 250},
      {"ALGAE_REF_GREEN_CHLOROPHYLL", true, 0, "1.00", false, &page->m_references.chlorophyll[1], 100},
      {"ALGAE_REF_GREEN_CHLOROPHYLL", true, 0, "12.3", false, &page->m_references.chlorophyll[1], 1230},
  };
  for (const Row& r : rows) {
    const int renders = page->m_chart->RenderCount();
    if (r.asText) {
      bus.PostCommand(std::make_unique<cVarCommand>(ch_Setting, r.name, wxString(r.text), -1));
    } else {
      bus.Setting(r.name, r.value);
    }
    EXPECT_EQ(*r.copy, r.want) << r.name;
    // Only the F values are drawn, so a gain or chlorophyll must not cause a rendering.
    EXPECT_EQ(page->m_chart->RenderCount() > renders, r.redraws) << r.name;
  }
  EXPECT_EQ(page->m_provider.m_referenceSpectra[2][2], 700);
  EXPECT_EQ(page->m_provider.m_referenceSpectra[0][0], 1200);
  // Cyano has received only its F450, and one value out of a group doesn't make the group set.
  EXPECT_FALSE(page->m_references.IsSet(0)) << "copies start as no value";
}

TEST_F(AlgaeSettingsTest, MeasurementProgress) {
  struct Row {
    // State, four F values and the gain. With fewer than six numbers the list is ignored.
    std::vector<int> list;
    std::vector<std::string> texts;  // four fields and the gain field
    std::vector<bool> blinking;
    bool redraws;
    const char* shows;
  } rows[] = {
      {{2, 10, 20, N, 40, 25}, {"10", "20", "-", "40", "25"}, {false, true, false, false}, true, "state 2: 520 nm"},
      {{2, 10, 20, N, 40, 26}, {"10", "20", "-", "40", "26"}, {false, true, false, false}, false,
       "the same spectrum with a new gain: no redraw"},
      {{3, 10, 20, 30, 40, 26}, {"10", "20", "30", "40", "26"}, {false, false, true, false}, true, "state 3"},
      {{3, 10, 20, 30, 40, 26}, {"10", "20", "30", "40", "26"}, {false, false, true, false}, false, "the same again"},
      {{0, 1, 2, 3, 4}, {"10", "20", "30", "40", "26"}, {false, false, true, false}, false, "five values: nothing"},
      {{0, 1, 2, 3, 4, -2}, {"1", "2", "3", "4", "- 2"}, {false, false, false, false}, true, "state 0 stops"},
  };
  for (const Row& r : rows) {
    // Rows follow each other on one page, so a redraw is expected only when the spectrum differs
    // from the previous row's; a new gain updates its field alone.
    const int renders = page->m_chart->RenderCount();
    bus.List("AlgaeAnalysisF", r.list);
    std::vector<std::string> texts;
    std::vector<bool> blinking;
    for (cBlinkingViewField* f : page->m_measuredFields) {
      texts.push_back(f->GetText().utf8_string());
      blinking.push_back(f->IsBlinking());
    }
    texts.push_back(page->m_gainField->GetText().utf8_string());
    EXPECT_EQ(texts, r.texts) << r.shows;
    EXPECT_EQ(blinking, r.blinking) << r.shows;
    EXPECT_EQ(page->m_chart->RenderCount() > renders, r.redraws) << r.shows;
  }
  // The raw numbers are kept next to the shown texts: the gain stays -2 although its field reads
  // "- 2".
  EXPECT_EQ(page->m_measuredGain, -2);
  EXPECT_EQ(page->m_measuredF[3], 4);
}

// The comment field posts a text it is given twice: once as typed, once more as sent.
TEST_F(AlgaeSettingsTest, AssigningAMeasuredSpectrum) {
  const std::string invalid = "Invalid Values: Reference values can only be assigned\nif all values are valid.";
  const std::string question = "Assign Reference Spectrum: Please enter a description for the reference "
                               "spectrum.\nThis operation will overwrite the current one. []";
  struct Row {
    std::vector<int> progress;  // empty: no "AlgaeAnalysisF" before
    const char* group;
    const char* answer;         // "\x18" cancels
    // Recorded lines start with the channel number. The spectrum goes out first, with the gain as
    // its fifth number, then the chlorophyll as text, then the description.
    std::vector<std::string> asked, posted;
    // The page hears its own chlorophyll post and stores it in hundredths. The four F values sum
    // to 4 * 6811 = 27244, which at gain 30 gives 1.00, stored as 100. Two gain steps halve or
    // double it: 28 gives 2.00, 32 gives 0.50, and the single step to 31 divides by the square
    // root of 2, giving 0.71.
    int32_t chlorophyllCopy;    // the echo's, of the group
    const char* shows;
  } rows[] = {
      {{0, 6811, 6811, 6811, 6811, 30}, "CYANO", "lake", {question},
       {"16 ALGAE_REF_SPECTRUM_CYANO=6811 6811 6811 6811 30", "11 ALGAE_REF_CYANO_CHLOROPHYLL=1.00",
        "16 ALGAE_REF_COMMENT_CYANO=lake", "16 ALGAE_REF_COMMENT_CYANO=lake"}, 100, "27244 at gain 30"},
      {{0, 6811, 6811, 6811, 6811, 28}, "GREEN", "", {question},
       {"16 ALGAE_REF_SPECTRUM_GREEN=6811 6811 6811 6811 28", "11 ALGAE_REF_GREEN_CHLOROPHYLL=2.00",
        "16 ALGAE_REF_COMMENT_GREEN=", "16 ALGAE_REF_COMMENT_GREEN="}, 200, "gain 28, an empty description"},
      {{0, 6811, 6811, 6811, 6811, 32}, "BROWN", "x", {question},
       {"16 ALGAE_REF_SPECTRUM_BROWN=6811 6811 6811 6811 32", "11 ALGAE_REF_BROWN_CHLOROPHYLL=0.50",
        "16 ALGAE_REF_COMMENT_BROWN=x", "16 ALGAE_REF_COMMENT_BROWN=x"}, 50, "gain 32"},
      {{0, 6811, 6811, 6811, 6811, 31}, "CYANO", "y", {question},
       {"16 ALGAE_REF_SPECTRUM_CYANO=6811 6811 6811 6811 31", "11 ALGAE_REF_CYANO_CHLOROPHYLL=0.71",
        "16 ALGAE_REF_COMMENT_CYANO=y", "16 ALGAE_REF_COMMENT_CYANO=y"}, 71, "gain 31"},
      {{0, 6811, N, 6811, 6811, 30}, "CYANO", "", {invalid}, {}, N, "a missing value"},
      {{0, 6811, 6811, 6811, 6811, N}, "CYANO", "", {invalid}, {}, N, "a gain field without a value"},
      {{0, 6811, 6811, 6811, 6811, 30}, "CYANO", "\x18", {question}, {}, N, "the description cancelled"},
      {{}, "GREEN", "z", {question},
       {"16 ALGAE_REF_SPECTRUM_GREEN=0 0 0 0 0", "11 ALGAE_REF_GREEN_CHLOROPHYLL=0.00", "16 ALGAE_REF_COMMENT_GREEN=z", "16 ALGAE_REF_COMMENT_GREEN=z"},
       0, "before any measurement: zeros and the gain field's 0"},
  };
  for (const Row& r : rows) {
    // A new page for each row: the reference copies must start at no value again, and the last row
    // needs a page that has seen no measurement.
    page->Destroy();
    page = new cAlgaeAnalysisSettingsPanel(frame);
    if (!r.progress.empty()) bus.List("AlgaeAnalysisF", r.progress);
    // The recorder has also heard the progress list, which would otherwise head the recorded
    // posts.
    recorder.Take();
    prompts.asked.clear();
    prompts.choosers.clear();
    // Invalid values are refused before a description is asked for, so an answer queued for such a
    // row would be left over and answer the next row's question.
    if (r.asked[0] != invalid) prompts.texts.push_back(wxString::FromUTF8(r.answer));
    page->AssignReference(r.group);
    EXPECT_EQ(prompts.asked, r.asked) << r.shows;
    EXPECT_EQ(recorder.Take(), r.posted) << r.shows;
    // The group is a plain char pointer; comparing with a std::string compares the characters and
    // not the addresses.
    const int group = r.group == std::string("CYANO") ? 0 : r.group == std::string("GREEN") ? 1 : 2;
    EXPECT_EQ(page->m_references.chlorophyll[group], r.chlorophyllCopy) << r.shows;
    // Every assignment that went out offers to save the new reference; cancelling writes nothing.
    EXPECT_EQ(prompts.choosers.size(), r.posted.empty() ? 0u : 1u) << r.shows;
  }
}

TEST_F(AlgaeSettingsTest, AssignButtonsNameTheirGroups) {
  bus.List("AlgaeAnalysisF", {0, 1, 2, 3, 4, 30});
  recorder.Take();
  std::vector<wxButton*> buttons;
  std::function<void(wxWindow*)> find = [&](wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
      if (auto* b = dynamic_cast<wxButton*>(child); b && (b->GetLabel() == "Brown")) buttons.push_back(b);
      find(child);
    }
  };
  find(page);
  // Exactly one button may carry the label, or the click below could test the wrong one.
  ASSERT_EQ(buttons.size(), 1u);
  prompts.texts.push_back("b");
  qvtest::ClickButton(*buttons[0]);
  const std::vector<std::string> posted = recorder.Take();
  ASSERT_FALSE(posted.empty());
  // The first post is enough here: its name shows which group the button stands for, and its
  // numbers come from the progress list.
  EXPECT_EQ(posted[0], "16 ALGAE_REF_SPECTRUM_BROWN=1 2 3 4 30");
}

TEST_F(AlgaeSettingsTest, RecalculationChangesOnlyAlgaeRecords) {
  cData data;
  // The page isn't given the data object, so the test makes sure that the local one is what
  // cData::First() returns.
  ASSERT_EQ(cData::First(), &data);
  std::vector<int32_t> ids;
  // Relies on the ids from vt_F450 to vt_RefBrownChl being consecutive; a value's index is then
  // its id minus vt_F450.
  for (int id = vt_F450; id <= vt_RefBrownChl; ++id) ids.push_back(id);
  auto algae = [&](int32_t f450, int32_t gain) {
    std::vector<int32_t> values(ids.size(), N);
    // The first four ids are taken as the F values; apart from these and the gain the record
    // starts without values.
    values[0] = f450, values[1] = 2000, values[2] = 3000, values[3] = 4000;
    values[size_t(vt_PMGain - vt_F450)] = gain;
    return new cAlgaeAnalysisMeasure(1000, 37, 1, 1, ids, values, kDynKindAlgaeAnalysis, true);
  };
  // Carries the same ids as an algae record but is of another class. It is added between the two
  // algae records, so the recalculation has to pass over it and still reach the second one.
  auto* other = new cUserDeviceMeasure(900, 99, 2, 1, ids, std::vector<int32_t>(ids.size(), 7), kDynKindUserDevice, true);
  data.Entries().Add(algae(5000, 18), true);
  data.Entries().Add(other, true);
  data.Entries().Add(algae(1000, 25), true);
  ReportReferences();
  // All three groups have references by now, but with only green active the other two must stay
  // out of the result.
  bus.Setting("ALGAE_REF_GREEN_ACTIVE", 1);  // green alone
  ASSERT_EQ(page->m_activeCheckbox[1]->Get3StateValue(), wxCHK_CHECKED);
  // Cleared after the records are added, so the modified flag checked below can only come from the
  // recalculation.
  data.Entries().ClearModified();
  recorder.Take();

  testing::internal::CaptureStdout();
  // Further words after the command are accepted, whereas the longer word ALGAE_REF_RECALCULATE at
  // the end of the test is not taken for it.
  bus.Plain("ALGAE_REF_RECALC now");
  testing::internal::GetCapturedStdout();
  // The recorder hears the command itself first. Two records were recalculated, but "Update" goes
  // out once.
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"plain ALGAE_REF_RECALC now", "plain Update"}));
  EXPECT_TRUE(data.Entries().IsModified());
  for (int i : {0, 2}) {
    const auto& record = dynamic_cast<const cAlgaeAnalysisMeasure&>(*data.Entries().Item(i));
    // The expected values come from a separate calculator that knows green alone. It reads the
    // record after the recalculation, so it depends on the measured values and the gain having
    // been left in place.
    cAlgaeAnalysisCalculator alone;
    alone.ClearGroups();
    alone.ReadMeasurement(record);
    alone.SetReference(1, 2000, 2300, 2600, 2900, 21, 200);
    testing::internal::CaptureStdout();
    alone.Calculate();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(record.GetValue(vt_ChlGreen), alone.m_chlorophyll[1]) << i;
    EXPECT_EQ(record.GetValue(vt_ChlCyano), N) << i;
    // With a single active group the total equals that group's chlorophyll.
    EXPECT_EQ(record.GetValue(vt_ChlTotal), alone.m_chlorophyll[1]) << i;
    EXPECT_EQ(record.GetValue(vt_AAError), alone.m_error) << i;
    EXPECT_EQ(record.GetValue(vt_RefGreenGain), 21) << i;
  }
  // Must run before DeleteAll() below, while the record still exists.
  for (int id : ids) EXPECT_EQ(other->GetValue(id), 7) << id;

  // Without an algae record nothing changes, and "Update" still goes out once.
  data.Entries().DeleteAll();
  bus.Plain("ALGAE_REF_RECALC");
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"plain ALGAE_REF_RECALC", "plain Update"}));
  bus.Plain("ALGAE_REF_RECALCULATE");
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"plain ALGAE_REF_RECALCULATE"}));
}

TEST_F(AlgaeSettingsTest, SaveThenLoadAReferenceFile) {
  bus.Setting("ALGAE_REF_CYANO_F450", 100);
  // One value is left out on purpose, to see how a gap is written and read back.
  bus.Setting("ALGAE_REF_CYANO_F520", N);
  bus.Setting("ALGAE_REF_CYANO_F630", 300);
  bus.Setting("ALGAE_REF_CYANO_F660", 400);
  bus.Setting("ALGAE_REF_CYANO_GAIN", -3);
  bus.Setting("ALGAE_REF_CYANO_CHLOROPHYLL", 5);
  // ChangeValue() sends no text event, so the description is in the field without having been
  // posted.
  page->m_commentCtrl[0]->ChangeValue(wxString::FromUTF8("Lake \xC3\xA9t\xC3\xA9"));
  const std::string path = Folder() + "cyano.prs";
  // The old content is longer than a reference file, so any remainder of it would show up in the
  // check.
  std::ofstream(path) << std::string(500, 'x') << "\n";  // replaced whole
  prompts.paths = {wxString::FromUTF8(path)};
  page->SaveReference(0);
  EXPECT_EQ(prompts.choosers, std::vector<std::string>{"Save Spectrum to Disk *.prs"});
  // The script reads the file on its own, so a mistake shared by the page's writing and reading
  // would still be noticed.
  const auto check = qvtest::RunPython("tests/spectrum/prsfile_check.py", {path});
  EXPECT_EQ(check.status, 0) << check.out;
  // Numbers are written as the fields show them: no value as "-", the gain -3 as "- 3", the
  // chlorophyll 5 as 0.05.
  EXPECT_EQ(check.out, "Description=Lake \xC3\xA9t\xC3\xA9\nF450=100\nF520=-\nF630=300\nF660=400\nGain=- 3\n"
                       "Chlorophyll=0.05\n");

  // The file as saved loads back: "-" is no value for F520, sent as such (the instrument's driver refuses a
  // spectrum with a missing value rather than take it as 0), and nothing is refused.
  recorder.Take();
  prompts.asked.clear();
  prompts.paths = {wxString::FromUTF8(path)};
  page->LoadReference(1);
  // The file names no group, so what was saved from cyano can be loaded into green. The
  // description and chlorophyll go out first, the spectrum last with the gain as its fifth number.
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"16 ALGAE_REF_COMMENT_GREEN=Lake \xC3\xA9t\xC3\xA9",
                                                        "16 ALGAE_REF_COMMENT_GREEN=Lake \xC3\xA9t\xC3\xA9",
                                                        "11 ALGAE_REF_GREEN_CHLOROPHYLL=0.05",
                                                        "16 ALGAE_REF_SPECTRUM_GREEN=100 " + std::to_string(N) +
                                                            " 300 400 -3"}));
  EXPECT_TRUE(prompts.asked.empty());
  // Emptied without an event, so that the later check proves the second load filled the field
  // again.
  page->m_commentCtrl[1]->ChangeValue("");

  bus.Setting("ALGAE_REF_CYANO_F520", 200);
  prompts.paths = {wxString::FromUTF8(path)};
  page->SaveReference(0);
  recorder.Take();
  prompts.paths = {wxString::FromUTF8(path)};
  page->LoadReference(1);
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"16 ALGAE_REF_COMMENT_GREEN=Lake \xC3\xA9t\xC3\xA9",
                                                        "16 ALGAE_REF_COMMENT_GREEN=Lake \xC3\xA9t\xC3\xA9",
                                                        "11 ALGAE_REF_GREEN_CHLOROPHYLL=0.05",
                                                        "16 ALGAE_REF_SPECTRUM_GREEN=100 200 300 400 -3"}));
  EXPECT_EQ(page->m_commentCtrl[1]->GetValue(), wxString::FromUTF8("Lake \xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(page->m_references.chlorophyll[1], 5) << "the echo, read with its decimals";
  // Sending a spectrum doesn't touch the page's F copies, unlike the chlorophyll, which comes back
  // as an echo.
  EXPECT_EQ(page->m_references.f[1][0], N) << "the spectrum waits for the instrument's report";
  qvtest::SaveScreenshot(*frame, "algaesettingspage");
}

TEST_F(AlgaeSettingsTest, LoadingPostsInFileOrder) {
  struct Row {
    std::string file;
    // The first row shows the reading rules: keys may come in any order and case, only the first
    // "=" separates, and the last Gain wins, here 4. Chlorophyll is posted once per line as
    // written, while the F values wait for the end. In "F450=1.5" the point is dropped, which
    // gives 15.
    std::vector<std::string> posted;
    const char* shows;
  } rows[] = {
      {"CHLOROPHYLL=1.5\nF660=7\nGain=3\nDescription=a=b\nF630=6\nchlorophyll=2\nGain=4\nF520=5\nF450=1.5\n",
       {"11 ALGAE_REF_BROWN_CHLOROPHYLL=1.5", "16 ALGAE_REF_COMMENT_BROWN=a=b", "16 ALGAE_REF_COMMENT_BROWN=a=b", "11 ALGAE_REF_BROWN_CHLOROPHYLL=2",
        "16 ALGAE_REF_SPECTRUM_BROWN=15 5 6 7 4"},
       "at once while reading, the numbers after the last line"},
      // Damaged files never reach the instrument, whose reference they would overwrite with zeros.
      {"F450 = 100\nno key\n", {}, "no numeric keys"},
      {"", {}, "an empty file"},
      {"Description=x\nF450=1\nF520=2\nF630=3\nF660=4\nGa", {}, "cut short"},
      {"Description=x\nF450=1\nF520=2\nF630=3\nF660=4\nGain=5\nChlorophyll=NaN\n", {}, "a chlorophyll of no number"},
      {"Description=x\nF450=1\nF520=2\nF630=3\nF660=99999999999\nGain=5\nChlorophyll=1\n", {}, "beyond 32 bits"},
  };
  for (const Row& r : rows) {
    const std::string path = Folder() + "load.prs";
    std::ofstream(path, std::ios::binary) << r.file;
    prompts.paths = {wxString::FromUTF8(path)};
    prompts.asked.clear();
    page->LoadReference(2);
    // The refused rows contain a good description too and still post nothing, so a file has to be
    // judged as a whole before its first post.
    EXPECT_EQ(recorder.Take(), r.posted) << r.shows;
    // A refused file gives exactly one message, an accepted one none.
    EXPECT_EQ(prompts.asked.size(), r.posted.empty() ? 1u : 0u) << r.shows;
  }
  // 200 comes from the last "chlorophyll=2" of the first row; the refused files after it changed
  // nothing.
  EXPECT_EQ(page->m_references.chlorophyll[2], 200);
  EXPECT_EQ(page->m_commentCtrl[2]->GetValue(), "a=b") << "a refused file leaves the description";
}

TEST_F(AlgaeSettingsTest, CancelledOrFailingFiles) {
  // The folder doesn't exist, so opening fails for writing as well as for reading.
  const std::string missing = Folder() + "no/such/folder/x.prs";
  struct Row {
    bool save;
    wxString path;
    std::vector<std::string> asked;
  } rows[] = {
      {true, "", {}},
      {false, "", {}},
      {true, wxString::FromUTF8(missing), {"Save Spectrum to Disk: The reference could not be saved to\n" + missing}},
      {false, wxString::FromUTF8(missing), {"Load Spectrum from Disk: The reference could not be read from\n" + missing}},
  };
  for (const Row& r : rows) {
    prompts.asked.clear();
    prompts.paths = {r.path};
    if (r.save) {
      page->SaveReference(0);
    } else {
      page->LoadReference(0);
    }
    // A cancelled chooser ends silently, and only a path that fails leads to a message that names
    // it.
    EXPECT_EQ(prompts.asked, r.asked) << r.save << " " << r.path;
    EXPECT_TRUE(recorder.Take().empty());
  }
}

}  // namespace algaesettings_guitest
