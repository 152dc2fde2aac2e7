// The batch window without a screen: it records the elements a program creates, posts that list once to the
// monitoring service, and then posts the values of the variables they show whenever those change. One request
// at a time; changes that arrive meanwhile go with the next one, each variable once with its newest value.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/commandprocessor.h"
#include "core/namehash.h"
#include "engine/run/batchengine.h"
#include "net/httpclient.h"

class cHtmlBatchWindow : public cBatchWindowBase, public cCommandProcessor, public cHttpClientNotify {
 public:
  static constexpr const char* kWindowPath = "/cgi-bin/createwin.pl";
  static constexpr const char* kValuesPath = "/cgi-bin/varhandler.fcg";

  // The service is the one of the settings "MonitoringServerHost" and "MonitoringServerPort".
  cHtmlBatchWindow(cVariableSetAgent* agent, const wxString& title);
  ~cHtmlBatchWindow() override;

  void Show() override;
  void BeginBox(int orientation, const wxString& title) override;
  void BeginGrid(int columns) override;
  void EndBox() override;
  void AddActivationButton(const wxString& text, const wxString& variable) override;
  void AddSatGraphPanel(int channel) override;
  void AddChartPanel() override {}
  void AddVariableViewField(const wxString& variable, int decimals, const wxString& label) override;
  void AddVariableInputField(const wxString&, cNumber, cNumber, cNumber) override {}
  void AddCheckbox(const wxString& text, const wxString& variable) override;
  void AddLabel(const wxString& text) override;
  void VariableChanged(const wxString& name, const wxString& value) override;

  void OnVariableCommand(cVarCommand* command) override;
  void OnPlainCommand(cCommand* command) override;
  wxString GetProcessorName() const override { return "cHtmlBatchWindow"; }

  void OnError() override;
  void OnResponse(const wxString& body) override;

  // The texts as they go out.
  wxString ElementListText() const;
  // Marks what it carries as sent.
  wxString TakeValueText();
  bool IsRequestInFlight() const { return request != nullptr; }

 private:
  struct cElement {
    wxString kind;
    wxString info;
    wxString additionalInfo;
  };
  struct cMirrored {
    wxString name;
    wxString current = "0";
    wxString sent;
  };

  void Record(const wxString& kind, const wxString& info = wxString(), const wxString& additionalInfo = wxString());
  void AddMirroredVariable(const wxString& name);
  // The next request when none is running: the element list first, then the values.
  void SendNext();
  void Post(const wxString& path, const wxString& text);
  void RequestEnded(const char* trace);

  wxString title;
  std::vector<cElement> elements;
  std::vector<cMirrored> mirrored;
  std::unordered_map<wxString, size_t, cNameHash> mirroredIndex;  // name -> entry of mirrored
  std::unique_ptr<cHttpClient> request;  // the one running, deleted once it has told its end
  bool listPending = false;     // Show came while a request ran
  bool changesPending = false;  // a value changed since the last value request was built
  bool hostWarned = false;
};

// JSON string content (RFC 8259): the quote, the backslash and control characters escaped, and every character
// beyond ASCII as \u escapes, so that the text reaches the service whatever code page the request goes in.
wxString JsonEscaped(const wxString& text);
