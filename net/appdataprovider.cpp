/*
 * Answers the GET and POST paths of the program's local HTTP server. A GET is resolved in a fixed
 * order: the prefix, two built-in names, the check for secrets, then the variable store. A POST
 * hands its body as one line to the runner and turns the verdict into a status. Text is converted
 * between bytes and wxString at this boundary, and every reply is text/plain.
 */
#include "net/appdataprovider.h"

#include "core/commandnametable.h"
#include "core/tools/codepage.h"
#include "core/variablestore.h"
#include "net/linerunner.h"

namespace {

const std::string getPrefix = "/rest/get/";

cHttpResponse PlainText(std::string body, int status = 200) { return {"text/plain", std::move(body), {}, status}; }

// Empty when a character lies outside the code page: a value is served whole or not at all.
std::string ValueBytes(const wxString& text) {
  std::string bytes;
  for (wxUniChar c : text) {
    uint8_t byte = 0;
    if (!CodePageByte(static_cast<wchar_t>(c.GetValue()), byte)) return {};
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

}  // namespace

cQuorvantelHttpDataProvider::cQuorvantelHttpDataProvider(cLineRunner* runner, std::function<bool()> offline,
                                                         std::string version)
    : runner(runner), offline(std::move(offline)), version(std::move(version)) {}

cHttpResponse cQuorvantelHttpDataProvider::Get(const std::string& path) {
  // The size test demands at least one character behind the prefix, so the bare prefix gets the
  // same empty 200 as a foreign path.
  if (path.size() <= getPrefix.size() || path.compare(0, getPrefix.size(), getPrefix) != 0) return PlainText("");
  const wxString name = BytesToText(path.substr(getPrefix.size()));
  if (name == "AppVersion") return PlainText(version);
  if (name == "Mode") return PlainText(offline && offline() ? "Offline" : "Online");
  // Must stay ahead of the store lookup, so that a secret's value is not even read.
  if (cCommandNameTable::IsSecret(name)) return PlainText("Secret values are not served", 403);
  return PlainText(ValueBytes(GetVariableStore()->GetVariableText(name, -1)));
}

cHttpResponse cQuorvantelHttpDataProvider::Post(const std::string& path, const std::string& body) {
  if (path != "/rest/exec") return PlainText("");
  if (runner == nullptr) return PlainText("No batch engine runs lines in this program", 400);
  wxArrayString lines;
  lines.Add(BytesToText(body));
  const cLineOutcome outcome = runner->Run(lines, eCommandLineSource::Http);
  switch (outcome.verdict) {
    case cLineOutcome::eVerdict::Ran: return PlainText("");
    case cLineOutcome::eVerdict::Refused: return PlainText(TextToBytes(outcome.text), 403);
    // Leaves the switch for the 400 below, with the runner's text as the body.
    case cLineOutcome::eVerdict::Failed: break;
  }
  return PlainText(TextToBytes(outcome.text), 400);
}
