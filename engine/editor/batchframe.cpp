/*
 * Holds the open batch programs as pages of a notebook and tells the rest of the program when
 * batches start or stop running. The buttons and the received commands open pages through AddPage,
 * while the run itself is left to the page and its engine. The field running keeps the state last
 * asked for or announced; BroadcastRunningState compares it with the engines' present states and
 * posts a difference. Code here that starts, stops or removes a page therefore ends with that
 * comparison.
 */
#include "engine/editor/batchframe.h"

#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "engine/editor/batchicons.h"
#include "engine/editor/chosenpath.h"
#include "engine/editor/batchpanel.h"
#include "engine/run/batchengine.h"
#include "engine/run/trustedfile.h"

using namespace batchframe;

wxBEGIN_EVENT_TABLE(cBatchFrame, wxPanel)
    EVT_BUTTON(idLoadBatchFile, cBatchFrame::OnLoadBatchFile)
    EVT_BUTTON(idNewBatch, cBatchFrame::OnNewBatch)
wxEND_EVENT_TABLE()

cBatchFrame::cBatchFrame(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* newBatch = new wxBitmapButton(this, idNewBatch, BlankPageIcon());
  newBatch->SetToolTip("New Batch");
  auto* load = new wxBitmapButton(this, idLoadBatchFile, OpenFolderIcon());
  load->SetToolTip("Load Batch File");
  row->Add(newBatch, 0);
  row->Add(load, 0);
  top->Add(row, 0);
  notebook = new wxNotebook(this, 0, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  top->Add(notebook, 1, wxEXPAND);
  SetSizer(top);
  // Subscribing comes last because the command handlers reach into notebook, which has to exist
  // before a command can arrive.
  Subscribe({ch_Unknown, ch_Status}, cc_None, true);
}

// A page's recording is switched off before its engine closes. The pages still exist here, since
// wxWidgets destroys child windows only after this body has run.
cBatchFrame::~cBatchFrame() {
  closingAll = true;
  for (size_t i = notebook->GetPageCount(); i-- > 0;) {
    auto* page = dynamic_cast<cBatchPanel*>(notebook->GetPage(i));
    if (page == nullptr || page->Engine() == nullptr) continue;
    if (page->IsRecording()) page->SetRecording(false);
    page->Engine()->Close();
  }
  Unsubscribe();
}

cBatchPanel* cBatchFrame::AddPage(const wxString& name, const wxString& path, const wxString& title,
                                  const std::string* checkedBytes) {
  auto* page = new cBatchPanel(notebook, this, name, path, checkedBytes);
  notebook->AddPage(page, title, true);
  return page;
}

void cBatchFrame::OnNewBatch(wxCommandEvent&) { AddPage(wxString(), wxString(), kNewTitle); }

bool cBatchFrame::AskBatchFile(const wxString& folder, wxString& name, wxString& path, wxString& chosenFolder) {
  wxFileDialog dialog(this, "Choose a batch file", folder, wxString(),
                      "Quorvantel-3 Batch File|*.qvb|Text File (*.txt)|*.txt", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  name = dialog.GetFilename();
  path = ChosenPath(dialog);
  chosenFolder = dialog.GetDirectory();
  return true;
}

void cBatchFrame::OnLoadBatchFile(wxCommandEvent&) {
  wxConfigBase* config = wxConfigBase::Get();
  wxString name, path, folder;
  if (!AskBatchFile(config->Read(batchpage::kFolderKey, wxString()), name, path, folder)) return;
  AddPage(name, path, name);
  // The folder is stored only after a choice, so cancelling the dialog keeps the remembered one.
  config->Write(batchpage::kFolderKey, folder);
}

void cBatchFrame::OpenAndRun(const wxString& path, const std::string& bytes) {
  // "/data/run.qvb" gives the name "run.qvb"; a path without a slash is used whole.
  const wxString name = path.AfterLast('/');
  cBatchPanel* page = AddPage(name, path, name, &bytes);
  page->Run();
  BroadcastRunningState();
}

bool cBatchFrame::AnyPageRunning() const {
  for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
    auto* page = dynamic_cast<cBatchPanel*>(notebook->GetPage(i));
    if (page == nullptr || page->Engine() == nullptr) continue;
    const eEngineState state = page->Engine()->GetState();
    if (state == eEngineState::Running || state == eEngineState::Delaying) return true;
  }
  return false;
}

// With two pages running, the end of one posts nothing, as now stays true; the end of the second
// posts 0.
void cBatchFrame::BroadcastRunningState() {
  const bool now = AnyPageRunning();
  if (now == running) return;
  running = now;
  PostCommand(std::make_unique<cVarCommand>(ch_Status, kRunningName, now ? 1 : 0, -1));
}

// RemovePage only detaches the page and does not delete it. Broadcasting afterwards leaves its
// engine out of the count, even if it is still running.
void cBatchFrame::RemoveBatchPage(cBatchPanel* page) {
  const int index = notebook->FindPage(page);
  if (index != wxNOT_FOUND) notebook->RemovePage(static_cast<size_t>(index));
  BroadcastRunningState();
}

void cBatchFrame::SetBatchPageTitle(cBatchPanel* page, const wxString& title) {
  const int index = notebook->FindPage(page);
  if (index != wxNOT_FOUND) notebook->SetPageText(static_cast<size_t>(index), title);
}

// The first page that refuses ends the round, so the pages after it are not asked.
bool cBatchFrame::QueryCloseAll() {
  for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
    auto* page = dynamic_cast<cBatchPanel*>(notebook->GetPage(i));
    if (page != nullptr && !page->QueryClose()) return false;
  }
  return true;
}

void cBatchFrame::OnPlainCommand(cCommand* command) {
  const wxString& text = command->text;
  // BeforeFirst gives the whole text when there is no blank, so the bare word passes here and is
  // dropped by the next test.
  if (text.BeforeFirst(' ') != kAutoStartWord) return;
  // Without a path there is nothing to start.
  if (!text.Contains(" ") || text.AfterFirst(' ').empty()) return;
  // Everything after the first blank is the path, so the path may contain blanks itself.
  const wxString path = text.AfterFirst(' ');
  const cTrustedFile file = ReadTrustedFile(path);
  if (!file.untrusted.empty()) {
    SendWarning("The start-up batch " + path + " is not run: " + file.untrusted);
    return;
  }
  if (!file.read) {
    SendWarning("The start-up batch " + path + " is not run: it cannot be read");
    return;
  }
  OpenAndRun(path, file.bytes);
}

void cBatchFrame::OnVariableCommand(cVarCommand* command) {
  // A variable without value (a control that reports its state before it has one) asks for nothing.
  if (command->name != kRunningName || command->value == NO_VALUE) return;
  if (command->value != 0) {
    // Taking the request as the known state lets the closing broadcast correct it: if the file
    // dialog is cancelled and no page runs, false differs from true and 0 is posted. If a run did
    // start, nothing is posted.
    running = true;
    if (notebook->GetPageCount() > 0) {
      if (auto* first = dynamic_cast<cBatchPanel*>(notebook->GetPage(0))) first->Run();
    } else {
      wxString name, path, folder;
      if (AskBatchFile(wxString(), name, path, folder)) AddPage(name, path, name)->Run();
    }
  } else {
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
      auto* page = dynamic_cast<cBatchPanel*>(notebook->GetPage(i));
      if (page == nullptr || page->Engine() == nullptr) continue;
      const eEngineState state = page->Engine()->GetState();
      if (state == eEngineState::Running || state == eEngineState::Delaying) page->StopOrPause();
    }
  }
  BroadcastRunningState();
}
