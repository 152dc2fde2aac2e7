// The questions and notices of start-up and of the search window's ends, so that tests can answer them.
#pragma once
#include <wx/string.h>

class wxWindow;

class cShellPrompts {
 public:
  enum cRetry { retrySearch, workOffline, endProgram };

  virtual ~cShellPrompts() = default;
  // "Existing Autosave - File": true loads the crash's file.
  virtual bool AskLoadAutosave() = 0;
  // "Other instance found": autosave is off in this process.
  virtual void TellOtherInstance() = 0;
  // "No device found": Yes, No or Cancel of the retry question, with the search window as parent.
  virtual cRetry AskRetrySearch(wxWindow* parent) = 0;
};

// The message boxes themselves.
class cMessageBoxPrompts : public cShellPrompts {
 public:
  bool AskLoadAutosave() override;
  void TellOtherInstance() override;
  cRetry AskRetrySearch(wxWindow* parent) override;
};

// Ends the process at once: standard output flushed, no shutdown sequence, no static destructors.
[[noreturn]] void EndProcessNow(int status = 0);
