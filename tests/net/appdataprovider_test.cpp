// The program's HTTP provider: values by name (never a secret), the mode of the device collection, and exec
// lines handed to the runner with the source HTTP, whose verdict becomes the status. Then the same through
// the real server, read by curl and by python3's http.client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/busfakes.h"
#include "core/outsidecommands.h"
#include "net/appdataprovider.h"
#include "net/httpserver/looprun.h"
#include "net/linerunner.h"

namespace appdataprovider_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Refuses what the outside table refuses, as the engine will; other lines go to the command-line parser.
// A line "fail" fails with an error text.
struct Runner : cLineRunner {
  // Stops at the first line that fails or is refused; lines before it have already been parsed and
  // stay in effect. BeforeFirst gives the whole line when it has no equals sign, so a bare command
  // name is looked up as well. The empty outcome at the end is the success that the provider
  // answers with 200.
  cLineOutcome Run(const wxArrayString& lines, eCommandLineSource source) override {
    for (const wxString& line : lines) {
      // Noted before any verdict, so that runs shows failed and refused lines too and a test can
      // tell them from requests that never reached the runner.
      runs.push_back(CommandLineSourceName(source).utf8_string() + ": " + line.utf8_string());
      if (line == "fail") return {cLineOutcome::eVerdict::Failed, "Batch parse error in line 0: fail"};
      const wxString refusal = OutsideCommandRefusal(source, line.BeforeFirst('='), false);
      if (!refusal.empty()) return {cLineOutcome::eVerdict::Refused, refusal};
      caller.ParseCommandLine(line, source);
    }
    return {};
  }
  std::vector<std::string> runs;
  // Accepted lines are parsed through this processor, which puts their commands on the bus where
  // the recorder of the fixture can see them.
  cCommandProcessor caller;
};

class Provider : public bustest::BusTest {
 protected:
  // Fills the command table and the variable store that the requests read. The name mode differs
  // only in case from the provider's own Mode, and the password is really stored, so its refusal
  // cannot be mistaken for a missing value. Wide holds a character that the code page lacks.
  Provider() {
    table->Register("IntTime", ch_Setting, true);
    table->Register("InternalTestingOnly.AddOD", ch_Unknown, true);
    store.Update(cVarCommand(ch_OtherVars, "Temp", 0, "21.5", -1, false));
    store.Update(cVarCommand(ch_OtherVars, "mode", 0, "lower", -1, false));
    store.Update(cVarCommand(ch_OtherVars, "GPRSPassword", 0, "hunter2", -1, false));
    store.Update(cVarCommand(ch_OtherVars, "Wide", 0, wxString(L"\u013d"), -1, false));
    store.Update(cVarCommand(ch_OtherVars, wxString(L"\u00e4"), 0, wxString(L"\u20ac1"), -1, false));
    // The recorder writes what it hears on these channels into log, which the last test compares.
    Make("rec", {ch_Unknown, ch_Setting, ch_Info});
  }
  // Checks the type and the absence of extra headers on each read, then folds status and body into
  // one string, so an empty answer reads as 200 and a blank.
  std::string Get(const std::string& path) {
    cHttpResponse r = provider.Get(path);
    EXPECT_EQ(r.contentType, "text/plain");
    EXPECT_THAT(r.extraHeaders, IsEmpty());
    return std::to_string(r.status) + " " + r.body;
  }
  std::string Post(const std::string& path, const std::string& body) {
    cHttpResponse r = provider.Post(path, body);
    return std::to_string(r.status) + " " + r.body;
  }

  bool offline = false;
  Runner runner;
  // Declared after the flag and the runner it refers to, so it is destroyed before them. The
  // lambda reads the flag at the time of a request, which lets a test switch it later.
  cQuorvantelHttpDataProvider provider{&runner, [this] { return offline; }, "3.40"};
};

TEST_F(Provider, ValuesByName) {
  // Unknown names and paths answer 200 with an empty body, not 404. WIFI_PW was never stored and
  // is still refused, so the refusal goes by the name, and an index such as (#3) after the name
  // does not get past it. The answer \x80 is split from the 1 because a hex escape would take the
  // digit in.
  struct Row {
    const char* path;
    std::string answer;
  } rows[] = {
      {"/rest/get/AppVersion", "200 3.40"},
      {"/rest/get/Mode", "200 Online"},
      {"/rest/get/mode", "200 lower"},
      {"/rest/get/Temp", "200 21.5"},
      {"/rest/get/Unknown", "200 "},
      {"/rest/get/", "200 "},
      {"/rest/get", "200 "},
      {"/rest/exec", "200 "},
      {"/values.xml", "200 "},
      {"/rest/get/Wide", "200 "},           // outside the code page: nothing rather than a mangled value
      {"/rest/get/\xe4", "200 \x80" "1"},  // names and values in the code page
      {"/rest/get/GPRSPassword", "403 Secret values are not served"},
      {"/rest/get/GPRSPassword(#3)", "403 Secret values are not served"},
      {"/rest/get/WIFI_PW", "403 Secret values are not served"},
      {"/rest/get/UPLOAD_PASSWORD(#12)", "403 Secret values are not served"},
  };
  for (const Row& row : rows) EXPECT_EQ(Get(row.path), row.answer) << row.path;
  offline = true;
  EXPECT_EQ(Get("/rest/get/Mode"), "200 Offline");
  // Reads must not reach the runner, whatever their path.
  EXPECT_THAT(runner.runs, IsEmpty());
}

TEST_F(Provider, ExecHandsOneLineToTheRunnerAndAnswersItsVerdict) {
  // A verdict of Failed becomes 400 and Refused becomes 403, each with the runner's text as the
  // body. The path has to match exactly: with a slash at the end the answer is still 200, but runs
  // stays empty. A body with a line break goes over as one line and is not split.
  struct Row {
    const char* path;
    std::string body;
    std::string answer;
    std::vector<std::string> runs;
  } rows[] = {
      {"/rest/exec", "IntTime=5", "200 ", {"HTTP: IntTime=5"}},
      {"/rest/exec", "a\r\nb", "200 ", {"HTTP: a\r\nb"}},
      {"/rest/exec", "fail", "400 Batch parse error in line 0: fail", {"HTTP: fail"}},
      {"/rest/exec", "InternalTestingOnly.AddOD", "403 InternalTestingOnly.AddOD is refused from HTTP clients "
                                                 "(setting AllowRemoteSystemCommands is 0)",
       {"HTTP: InternalTestingOnly.AddOD"}},
      {"/rest/exec", "System.Exec=rm", "403 System.Exec is refused from HTTP clients (setting "
                                       "AllowRemoteSystemCommands is 0)",
       {"HTTP: System.Exec=rm"}},
      {"/rest/exec/", "IntTime=5", "200 ", {}},
      {"/other", "IntTime=5", "200 ", {}},
  };
  for (const Row& row : rows) {
    // The runner gathers its lines across rows, so each row starts with an empty list.
    runner.runs.clear();
    EXPECT_EQ(Post(row.path, row.body), row.answer) << row.body;
    EXPECT_EQ(runner.runs, row.runs) << row.body;
  }
  // With neither a runner nor a mode function, an exec is answered with 400.
  cQuorvantelHttpDataProvider withoutEngine(nullptr, {}, "3.40");
  EXPECT_EQ(withoutEngine.Post("/rest/exec", "IntTime=5").status, 400);
}

TEST_F(Provider, CurlAndHttpClientReadTheRealServer) {
  // Port 0 lets the system choose a free port, which Port then reports. The server is a local
  // object and so goes before the provider of the fixture that it points to.
  cHttpServer server(&provider, 0);
  ASSERT_TRUE(server.IsListening());
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  // The provider alone answers /values.xml with an empty text, as the first test shows, so the XML
  // here comes from the server itself.
  struct Row {
    const char* path;
    std::string answer;
  } rows[] = {
      {"/values.xml",
       "HTTP/1.1 200 OK\r\nServer: Quorvantel-3\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/xml\r\n"
       "Content-Length: 20\r\n\r\n<values>100</values>"},
      {"/rest/get/AppVersion",
       "HTTP/1.1 200 OK\r\nServer: Quorvantel-3\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n"
       "Content-Length: 4\r\n\r\n3.40"},
  };
  for (const Row& row : rows) {
    // The option -D - sends the headers to standard output ahead of the body, so out holds the
    // complete answer. The client is a child process and the server lives in this one, so the loop
    // has to run while curl waits.
    qvtest::ProcessResult curl = looprun::RunWhileLooping({"/usr/bin/curl", "-sS", "-D", "-", base + row.path}, "");
    EXPECT_EQ(curl.status, 0) << row.path;
    EXPECT_EQ(curl.out, row.answer) << row.path;
  }
  qvtest::ProcessResult python = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpread.py", std::to_string(server.Port()),
       "/values.xml", "/rest/get/AppVersion"},
      "");
  EXPECT_EQ(python.status, 0);
  EXPECT_EQ(python.out,
            "200 OK\nServer: Quorvantel-3\nAccess-Control-Allow-Origin: *\nContent-Type: application/xml\n"
            "Content-Length: 20\nbody <values>100</values>\nclosed True\n"
            "200 OK\nServer: Quorvantel-3\nAccess-Control-Allow-Origin: *\nContent-Type: text/plain\n"
            "Content-Length: 4\nbody 3.40\nclosed True\n");

  // An exec by curl runs its line; a refused one answers 403 with the warning and posts nothing.
  const std::vector<std::string> exec = {"/usr/bin/curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}",
                                         "-H", "Content-Type: text/plain", "--data-binary"};
  std::vector<std::string> run = exec;
  // The shared arguments end with --data-binary, so the first item added is the body and the
  // second the address. The answer body is thrown away and only the status is printed.
  run.insert(run.end(), {"IntTime=7", base + "/rest/exec"});
  EXPECT_EQ(looprun::RunWhileLooping(run, "").out, "200");
  std::vector<std::string> refused = exec;
  refused.insert(refused.end(), {"InternalTestingOnly.AddOD", base + "/rest/exec"});
  EXPECT_EQ(looprun::RunWhileLooping(refused, "").out, "403");
  // The match is on the whole log, so it also proves that the refused command left no entry.
  EXPECT_THAT(log, ElementsAre("rec Variable 11 IntTime=7"));
}

}  // namespace appdataprovider_test
