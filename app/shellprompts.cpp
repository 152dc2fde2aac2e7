/*
 * Each question becomes a modal message box whose button is mapped to the caller's answer, and
 * EndProcessNow ends the program without unwinding.
 */
#include "app/shellprompts.h"

#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>

bool cMessageBoxPrompts::AskLoadAutosave() {
  // Any answer but Yes counts as no.
  return wxMessageBox(
             "It seems like Quorvantel crashed last time.\nDo you want to load the autosave-file?\n If "
             "you do not load it, the file will be deleted",
             "Existing Autosave - File", wxYES_NO, nullptr) == wxYES;
}

void cMessageBoxPrompts::TellOtherInstance() {
  wxMessageBox("There's another instance of Quorvantel\nrunning. Autosave is disabled!", "Other instance found", wxOK,
               nullptr);
}

cShellPrompts::cRetry cMessageBoxPrompts::AskRetrySearch(wxWindow* parent) {
  const int answer = wxMessageBox(
      "Please make sure that the device(s) is/are\nproperly connected to the PC and "
      "no other\nsoftware is using the connection.\nRetry Search?",
      "No device found", wxYES_NO | wxCANCEL, parent);
  // Whatever is neither Yes nor No ends the program, Cancel included.
  if (answer == wxYES) return retrySearch;
  return answer == wxNO ? workOffline : endProgram;
}

void EndProcessNow(int status) {
  // _Exit need not flush the stdio buffers, so pending output could be lost without this.
  std::fflush(stdout);
  std::_Exit(status);
}
