// The web mirror against a python3 http.server on 127.0.0.1 that reads each request with the mail parser and
// json.loads: the element list and the values as the service receives them, one request at a time, texts that
// survive any content, passwords that never leave, and a mirror that ends with its program.
#include "tests/engine/windows/windowsfixture.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <gmock/gmock.h>

#include "engine/windows/htmlbatchwindow.h"
#include "support/testsupport.h"
#include "tests/net/fakeservice.h"

namespace htmlbatchwindow_guitest {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One request as the service read it.
struct Received {
  std::string path;
  std::string text;  // the part as sent
  std::string json;  // what json.loads made of it, written back as JSON
};

// Ends when its standard input closes.
class MirrorService : public fakeservice::FakeService {
 public:
  MirrorService() : FakeService("tests/engine/windows/mirrorservice.py", {}) {}
};

class HtmlBatchWindowTest : public windowstest::WindowsTest {
 protected:
  HtmlBatchWindowTest() : config("127.0.0.1", service.port) {}

  // Slow ticks drive the clients; the requests that reached the service meanwhile, until count have come or
  // the time is up.
  std::vector<Received> Receive(size_t count, int timeoutMs = 5000) {
    std::vector<Received> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::string line;
      // The timeout of 0 makes this a poll. After a line the loop tries again at once, so lines
      // already waiting are read before the clients are ticked further.
      if (service.ReadLine(line, 0)) {
        got.push_back(Parse(line));
        continue;
      }
      cGlobalTimerHelper::Instance()->TickClients(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Holds fewer than count when the time ran out, so callers check the size before they index.
    // The mirror may still be waiting for the answer to the last request at this point, which is
    // why tests call Settle next.
    return got;
  }
  // Ticks until the window has no request left.
  void Settle(cHtmlBatchWindow& window) {
    // Gives up after four seconds without reporting a failure, so a test that depends on the end
    // has to check IsRequestInFlight itself.
    for (const qvtest::Deadline deadline(4000); !deadline.Passed() && window.IsRequestInFlight();) {
      cGlobalTimerHelper::Instance()->TickClients(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Splits a line into a word, the path, the text in hex and the JSON as the rest: POST /x 5b5d []
  // gives path /x, text [] and json []. The JSON may hold blanks, so getline reads it and substr
  // drops the blank in front. A POST line must go on after the hex, since substr throws on an
  // empty rest. Any other first word gives an empty text and the whole line after BAD, which makes
  // a failed comparison readable.
  static Received Parse(const std::string& line) {
    std::istringstream in(line);
    std::string word, path, hex;
    in >> word >> path >> hex;
    if (word != "POST") return {path, "", "BAD " + line};
    std::string json;
    std::getline(in, json);
    return {path, fakeservice::Unhex(hex), json.substr(1)};
  }
  // A blank follows each path, the last one too, so an expected string must end with a blank.
  static std::string Paths(const std::vector<Received>& got) {
    std::string paths;
    for (const Received& r : got) paths += r.path + " ";
    return paths;
  }

  // Must stay in front of config: members are constructed in the order of their declaration, and
  // config is built from service.port. Destruction runs the other way, so config goes first.
  MirrorService service;
  fakeservice::MonitoringConfig config;
};

TEST_F(HtmlBatchWindowTest, ShowPostsTheElementsThenTheValuesInTheBlankLayout) {
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddCheckbox("Pump", "P");
  window.Show();
  EXPECT_TRUE(window.IsRequestInFlight());
  const std::vector<Received> got = Receive(2);
  ASSERT_EQ(got.size(), 2u) << Paths(got);
  EXPECT_EQ(got[0].path, "/cgi-bin/createwin.pl");
  EXPECT_EQ(got[0].text, R"J( [  { "Element": "Checkbox", "Info": "Pump", "AInfo": "P" } ] )J");
  EXPECT_EQ(got[0].json, R"J([{"Element": "Checkbox", "Info": "Pump", "AInfo": "P"}])J");
  EXPECT_EQ(got[1].path, "/cgi-bin/varhandler.fcg");
  // text is compared down to its blanks and line end, json for its content. P has not changed yet
  // and is sent as 0.
  EXPECT_EQ(got[1].text, " [  { \"Variable\": \"P\", \"Value\": \"0\" }  ]\n");
  EXPECT_EQ(got[1].json, R"J([{"Variable": "P", "Value": "0"}])J");
  Settle(window);
  EXPECT_FALSE(window.IsRequestInFlight());
}

TEST_F(HtmlBatchWindowTest, TheServiceReadsTheMirrorsRequestAsItReadsAFormThatCurlSends) {
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddLabel(wxString::FromUTF8("\"Licht\" \xC3\xA4"));
  window.Show();
  const std::vector<Received> mirrored = Receive(1);
  ASSERT_EQ(mirrored.size(), 1u);
  Settle(window);
  // Takes the values request that follows the element list out of the way, so that the next line
  // read is the one from curl.
  Receive(1);
  // The same text as a file named Datei, sent the way a browser form would send it.
  const std::string folder = qvtest::TestHome() + "/curlform";
  ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
  {
    std::ofstream file(folder + "/Datei", std::ios::binary);
    file << window.ElementListText().utf8_string();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(service.port) + "/cgi-bin/createwin.pl";
  // The @ makes curl upload the content of the file under its name Datei, and type sets the
  // content type of that part. system waits for curl, so the request is over before Receive looks
  // for it.
  const std::string curl = "curl -s -o /dev/null -F 'Datei=@" + folder + "/Datei;type=text/plain' " + url;
  ASSERT_EQ(system(curl.c_str()), 0);
  const std::vector<Received> sent = Receive(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, mirrored[0].path);
  EXPECT_EQ(sent[0].text, mirrored[0].text);
  EXPECT_EQ(sent[0].json, mirrored[0].json);
  EXPECT_EQ(sent[0].json, R"J([{"Element": "Label", "Info": "\"Licht\" \u00e4"}])J");
}

TEST_F(HtmlBatchWindowTest, EachOperationRecordsItsElement) {
  // These windows are not shown: ElementListText gives the list from the recorded operations,
  // without a request.
  struct {
    const char* name;
    void (*build)(cHtmlBatchWindow& w);
    const char* text;
  } cases[] = {
      {"a label without text holds its kind alone", [](cHtmlBatchWindow& w) { w.AddLabel(""); },
       R"J( [  { "Element": "Label" } ] )J"},
      {"a grid and its end",
       [](cHtmlBatchWindow& w) {
         w.BeginGrid(2);
         w.EndBox();
       },
       " [  { \"Element\": \"GridSizer\", \"Info\": \"2\" },\n { \"Element\": \"SizerEnd\" } ] "},
      {"boxes with and without a title",
       [](cHtmlBatchWindow& w) {
         // Boxes left open get no SizerEnd in the expected text: the list follows the calls and
         // does not complete the nesting.
         w.BeginBox(wxVERTICAL, "Pumps");
         w.BeginBox(wxHORIZONTAL, "");
       },
       " [  { \"Element\": \"VerticalBoxSizer\", \"Info\": \"Pumps\" },\n { \"Element\": \"HorizontalBoxSizer\" } ] "},
      {"bound elements and graphs",
       [](cHtmlBatchWindow& w) {
         w.AddVariableViewField("Fo(#2)", 3, "not sent");
         w.AddActivationButton("Go", "go");
         // Device -1 is listed as "- 1", with a blank between sign and digit, and the exact
         // comparison includes that blank.
         w.AddSatGraphPanel(-1);
         w.AddSatGraphPanel(2);
       },
       " [  { \"Element\": \"VariableViewField\", \"Info\": \"Fo(#2)\" },\n"
       " { \"Element\": \"ActivationButton\", \"Info\": \"Go\", \"AInfo\": \"go\" },\n"
       " { \"Element\": \"SatGraphPanel\", \"Info\": \"- 1\" },\n"
       " { \"Element\": \"SatGraphPanel\", \"Info\": \"2\" } ] "},
      {"input fields and charts are not mirrored",
       [](cHtmlBatchWindow& w) {
         w.AddVariableInputField("x", cNumber(0, 0), cNumber(1, 0), cNumber(1, 0));
         w.AddChartPanel();
       },
       " [  ] "},
  };
  for (const auto& row : cases) {
    cHtmlBatchWindow window(&agent, "Html Batch Window");
    row.build(window);
    EXPECT_EQ(window.ElementListText().utf8_string(), row.text) << row.name;
  }
}

TEST_F(HtmlBatchWindowTest, ChangesDuringARequestGoWithTheNextOneEachNameOnceWithItsNewestValue) {
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddCheckbox("Pump", "P");
  window.AddVariableViewField("P", 100, "");  // the same variable: one entry
  window.AddVariableViewField("Q", 100, "");
  window.Show();
  ASSERT_EQ(Receive(2).size(), 2u);
  Settle(window);
  window.VariableChanged("P", "1");  // sent at once
  EXPECT_TRUE(window.IsRequestInFlight());
  // The request with P as 1 is under way, so these changes wait. The 3 replaces the waiting 2, and
  // nobody belongs to no element and is dropped.
  window.VariableChanged("P", "2");
  window.VariableChanged("P", "3");
  window.VariableChanged("Q", "7");
  window.VariableChanged("nobody", "5");
  std::vector<Received> got = Receive(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "P", "Value": "1"}])J");
  EXPECT_EQ(got[1].text, " [  { \"Variable\": \"P\", \"Value\": \"3\" } , { \"Variable\": \"Q\", \"Value\": \"7\" }  ]\n");
  Settle(window);
  // P back to the value last sent while a request runs: the next request still goes, and carries nothing.
  window.VariableChanged("Q", "8");
  window.VariableChanged("P", "4");
  window.VariableChanged("P", "3");
  got = Receive(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "Q", "Value": "8"}])J");
  EXPECT_EQ(got[1].text, " [  ]\n");
  EXPECT_EQ(got[1].json, "[]");
}

TEST_F(HtmlBatchWindowTest, DeviceValuesAndPulseGraphsComeFromTheBus) {
  instruments->state = [](cCommandList& list) {
    list.push_back(std::make_unique<cVarCommand>(ch_ValueVar, "Fo", "999", 2));
  };
  instruments->Subscribe({ch_Devices}, cc_None, false);
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddVariableViewField("Fo(#2)", 100, "");
  // A graph panel is bound to a variable as well: %SATGraph(#2) for device 2, and plain %SATGraph
  // for -1.
  window.AddSatGraphPanel(2);
  window.AddSatGraphPanel(-1);
  window.Show();
  std::vector<Received> got = Receive(2);
  ASSERT_EQ(got.size(), 2u);
  // The replay came before the element existed: the value is "0" until it changes.
  EXPECT_EQ(got[1].json, R"J([{"Variable": "Fo(#2)", "Value": "0"}, {"Variable": "%SATGraph(#2)", "Value": "0"}, )J"
                         R"J({"Variable": "%SATGraph", "Value": "0"}])J");
  Settle(window);
  PostVariable("Fo", "12", 2);
  // Matches no element. If it were taken, a second values request would follow, and the Receive
  // for the graph below would read that one first.
  PostVariable("Fo", "13", 1);
  got = Receive(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "Fo(#2)", "Value": "12"}])J");
  Settle(window);
  // The text before the equals sign names the graph, which the mirror holds with a percent sign in
  // front; the rest is the value, commas included.
  instruments->PostCommand(std::make_unique<cCommand>(ch_Unknown, "SATGraph(#2)=1,2,3"));
  got = Receive(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "%SATGraph(#2)", "Value": "1,2,3"}])J");
  Settle(window);
}

TEST_F(HtmlBatchWindowTest, TextsReachTheServiceAsTheyAreWhateverTheyHold) {
  const wxString label = wxString::FromUTF8("Pump \"A\" \\ x\ty\r\nz \xC3\xA4\xC3\xB6 \xE2\x82\xAC \xF0\x9F\x98\x80 \x01");
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  // Put into the JSON unescaped, this name would end its string and begin a second object. The
  // service must read it back as one name.
  window.AddCheckbox(label, "P\"}, {\"Variable\": \"forged");
  window.Show();
  std::vector<Received> got = Receive(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].json,
            R"J([{"Element": "Checkbox", "Info": "Pump \"A\" \\ x\ty\r\nz \u00e4\u00f6 \u20ac \ud83d\ude00 \u0001", )J"
            R"J("AInfo": "P\"}, {\"Variable\": \"forged"}])J");
  Settle(window);
  window.VariableChanged("P\"}, {\"Variable\": \"forged", "\"1\"\n");
  got = Receive(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "P\"}, {\"Variable\": \"forged", "Value": "\"1\"\n"}])J");
  Settle(window);
}

TEST_F(HtmlBatchWindowTest, PasswordsAreNeverMirrored) {
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddVariableViewField("WIFI_PW", 100, "");
  window.AddVariableViewField("GPRSPassword(#2)", 100, "");
  window.AddCheckbox("Pump", "P");
  window.Show();
  std::vector<Received> got = Receive(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].json, R"J([{"Variable": "P", "Value": "0"}])J");
  Settle(window);
  PostVariable("WIFI_PW", "hunter2", -1, ch_Setting);
  PostVariable("GPRSPassword", "hunter3", 2, ch_Setting);
  window.VariableChanged("WIFI_PW", "hunter4");
  // A change of a password does not even start a request, although the mirror is idle here and a
  // change of P would go at once.
  EXPECT_FALSE(window.IsRequestInFlight());
  window.VariableChanged("P", "1");
  // Asks for two and expects one: running into the 500 ms is the normal course, and gives a
  // surplus request the time to show up.
  got = Receive(2, 500);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "P", "Value": "1"}])J");
  Settle(window);
}

TEST_F(HtmlBatchWindowTest, ShowDuringAValueRequestWaitsForItsEnd) {
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddCheckbox("Pump", "P");
  window.VariableChanged("P", "1");  // before Show: a value request runs
  EXPECT_TRUE(window.IsRequestInFlight());
  window.Show();
  const std::vector<Received> got = Receive(3);
  // Compared before the size check, so that a failure lists the paths that did come. The element
  // list waits for the running request, and the values follow it.
  EXPECT_EQ(Paths(got), "/cgi-bin/varhandler.fcg /cgi-bin/createwin.pl /cgi-bin/varhandler.fcg ");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].json, R"J([{"Element": "Checkbox", "Info": "Pump", "AInfo": "P"}])J");
  EXPECT_EQ(got[2].text, " [  ]\n");  // P went with the first request
  Settle(window);
}

TEST_F(HtmlBatchWindowTest, AFailedRequestIsOnlyLoggedAndTheWaitingChangeGoesWithTheNext) {
  cHtmlBatchWindow window(&agent, "Html Batch Window");
  window.AddCheckbox("Pump", "P");
  std::optional<fakeservice::MonitoringConfig> nobody;
  nobody.emplace("127.0.0.1", 1);  // nothing listens there
  // The request started here keeps the address of nobody, although nobody is reset before the
  // first tick. The element list therefore fails, and the change of P, sent afterwards, is the
  // first thing the service reads.
  window.Show();
  window.VariableChanged("P", "1");
  nobody.reset();
  testing::internal::CaptureStdout();
  const std::vector<Received> got = Receive(1);
  Settle(window);
  // Ends the capture before the ASSERT below, which leaves the test when it fails and would
  // otherwise leave standard output captured. Settle comes earlier so that the end of the last
  // request is in the trace.
  const std::string trace = testing::internal::GetCapturedStdout();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].json, R"J([{"Variable": "P", "Value": "1"}])J");
  EXPECT_THAT(trace, HasSubstr("HTTP: BATCHWINDOW: ONERROR"));
  EXPECT_THAT(trace, HasSubstr("HTTP: BATCHWINDOW: ONCOMPLETE"));
}

TEST_F(HtmlBatchWindowTest, CloseAllAndTheProgramsEndDestroyTheMirror) {
  // CloseAll while the element list is in flight; the stop of a program whose mirror has sent everything.
  Start("Window.CreateHtml\nWindow.CreateVariableViewField $Fo(#2)\nWindow.Show\nWindow.CloseAll\n$x = 1\n");
  // Three steps run the script up to and including Show, so the window still counts; the next two
  // take in CloseAll and the assignment.
  Steps(3);
  ASSERT_EQ(engine->WindowCount(), 1u);
  Steps(2);
  EXPECT_EQ(engine->WindowCount(), 0u);
  PostVariable("Fo", "5", 2);
  // Neither the element list begun by Show nor a value for the change may arrive once the window
  // is gone.
  EXPECT_THAT(Receive(1, 300), IsEmpty());

  Start("Window.CreateHtml\nWindow.CreateVariableViewField $Fo(#2)\nWindow.Show\n");
  Steps(3);
  EXPECT_EQ(Receive(2).size(), 2u);
  auto& mirror = dynamic_cast<cHtmlBatchWindow&>(*engine->TopWindow()->window);
  // With the mirror idle, the empty result below concerns the change posted after the stop and not
  // a request that was cut off. The reference must not be used after Stop, which destroys the
  // window.
  Settle(mirror);
  engine->Stop();
  PostVariable("Fo", "6", 2);
  EXPECT_THAT(Receive(1, 300), IsEmpty());
}

}  // namespace
}  // namespace htmlbatchwindow_guitest
