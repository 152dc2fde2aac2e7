/*
 * Connects one batch engine with the widgets that edit, run and show its program. Button handlers
 * call the engine, and the engine answers through OnBatchEvent, which refreshes the editor,
 * console and buttons and tells the frame when running starts or ends. The editor's text and the
 * engine's copy are separate: StoreToEngine carries the text over before a start, an upload or a
 * save, and ReloadFromEngine brings a loaded file into the editor. Closing goes from the close
 * button through QueryClose and the engine's Close to the engineClosing event, where the page lets
 * go of the engine and schedules its own deletion.
 */
#include "engine/editor/batchpanel.h"

#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/bookctrl.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/time.h>

#include "core/commands.h"
#include "core/variablestore.h"
#include "data/data.h"
#include "data/sync.h"
#include "engine/editor/batchframe.h"
#include "engine/editor/batchicons.h"
#include "engine/editor/chosenpath.h"
#include "engine/editor/console.h"
#include "engine/editor/batchexportdialog.h"
#include "engine/editor/sourcepanel.h"
#include "engine/interactiondialogs.h"
#include "engine/macrotemplates.h"
#include "engine/windows/windowmanager.h"
#include "engine/run/batchengine.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

using namespace batchpage;

namespace {

// What the buttons show in one engine state.
struct cButtonRow {
  // The key that UpdateButtons searches for; each state has one row.
  eEngineState state;
  const char* runLabel;
  bool runEnabled;
  const char* stopLabel;
  bool stopEnabled;
  bool stepEnabled;
  bool idleOnly;  // options and edit
};
// A program that failed, waits or did not load can be left with "Abort" without closing its page.
// clang-format off
constexpr cButtonRow kButtonRows[] = {
    {eEngineState::LoadFailed,    "Run",      false, "Abort", true,  false, false},
    {eEngineState::Paused,        "Continue", true,  "Abort", true,  true,  false},
    {eEngineState::Running,       "Run",      false, "Stop",  true,  false, false},
    {eEngineState::Delaying,      "Run",      false, "Stop",  true,  true,  false},
    {eEngineState::Failed,        "Run",      false, "Abort", true,  false, false},
    {eEngineState::PausedInDelay, "Continue", true,  "Abort", true,  true,  false},
    {eEngineState::Idle,          "Run",      true,  "Stop",  false, true,  true},
    {eEngineState::Waiting,       "Run",      false, "Abort", true,  false, false},
    {eEngineState::Halted,        "Run",      false, "Stop",  false, false, false},
};
// clang-format on

void SetLabelIfOther(wxButton& button, const char* label) {
  // UpdateButtons runs on every refresh, so an unchanged label is left alone to spare the button a
  // needless repaint.
  if (button.GetLabel() != label) button.SetLabel(label);
}

// A program in a delay still counts as running, while the paused and waiting states do not.
bool IsRunningState(eEngineState state) { return state == eEngineState::Running || state == eEngineState::Delaying; }

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(cBatchPanel, wxPanel)
    EVT_BUTTON(idSave,    cBatchPanel::OnSaveButton)
    EVT_BUTTON(idClose,   cBatchPanel::OnCloseButton)
    EVT_BUTTON(idRun,     cBatchPanel::OnRunButton)
    EVT_BUTTON(idStop,    cBatchPanel::OnStopButton)
    EVT_BUTTON(idStep,    cBatchPanel::OnStepButton)
    EVT_BUTTON(idOptions, cBatchPanel::OnOptionsButton)
    EVT_BUTTON(idEdit,    cBatchPanel::OnEditButton)
    EVT_MENU(idCheckSarnDA,       cBatchPanel::OnCheckSarnDACompatibility)
    EVT_MENU(idUpload,            cBatchPanel::OnUploadToDevice)
    EVT_MENU(idExport,            cBatchPanel::OnExport)
    EVT_MENU(idUpdateIndentation, cBatchPanel::OnUpdateIndentation)
    EVT_MENU_RANGE(idFirstTemplate, idLastTemplate, cBatchPanel::OnTemplate)
    EVT_MENU(idRecordMacro,       cBatchPanel::OnRecordMacro)
    EVT_MENU(idZoomIn,            cBatchPanel::OnZoomIn)
    EVT_MENU(idZoomOut,           cBatchPanel::OnZoomOut)
wxEND_EVENT_TABLE()
// clang-format on

cBatchPanel::cBatchPanel(wxWindow* parent, cBatchFrame* frame, const wxString& name, const wxString& path,
                         const std::string* checkedBytes)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), frame(frame) {
  // The controls come first, because the recorder's callback, the engine's events and the loading
  // below all use the source panel or the console.
  CreateControls();
  recorder = std::make_unique<cMacroRecorder>(
      [this](const wxString& text, int selStart, int selEnd) { sourcePanel->InsertCommandText(text, selStart, selEnd); });
  engine = new cBatchEngine(true);
  engine->SetFileDialogs(&BatchExportDialog());
  // The program's tab windows become pages of the notebook that holds this page.
  windowHost = std::make_unique<cBatchWindowManager>(dynamic_cast<wxNotebook*>(parent));
  engine->SetWindowHost(windowHost.get());
  // The page listens before a file is loaded, so that what the engine reports during loading
  // already reaches the console and the editor.
  engine->AddEventListener(this);
  engine->AddEngineEventListener(this);
  sourcePanel->SetEngine(engine);
  if (!name.empty()) {
    if (checkedBytes != nullptr)
      engine->LoadFileBytes(name, path, *checkedBytes);
    else
      engine->LoadFile(name, path);
    sourcePanel->ReloadFromEngine();
    // Taken from the editor and not from the file, since QueryClose compares it with the editor's
    // text. For a new batch it stays empty, so whatever is typed counts as unsaved.
    savedText = sourcePanel->GetText();
  }
  UpdateButtons();
  sourcePanel->SetFocus();
}

cBatchPanel::~cBatchPanel() {
  Unsubscribe();
  // A page that goes with its parent before its engine closed takes the engine along, untold.
  if (engine != nullptr) {
    // The page is being destroyed, so it stops listening before the deletion can send it an event.
    engine->RemoveEventListener(this);
    sourcePanel->SetEngine(nullptr);
    // Deleted in the destructor's body because the members, windowHost among them, are destroyed
    // only after it.
    delete engine;
  }
}

void cBatchPanel::CreateControls() {
  BuildMenus();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* save = new wxBitmapButton(this, idSave, FloppyDiskIcon());
  save->SetToolTip("Save Batch");
  row->Add(save, 0);
  row->AddSpacer(20);
  editButton = new wxButton(this, idEdit, "Edit");
  row->Add(editButton, 0);
  row->AddSpacer(20);
  runButton = new wxButton(this, idRun, "Run");
  stopButton = new wxButton(this, idStop, "Stop");
  stepButton = new wxButton(this, idStep, "Step");
  row->Add(runButton, 0);
  row->Add(stopButton, 0);
  row->Add(stepButton, 0);
  row->AddSpacer(40);
  row->Add(new cStaticText(this, 0, "Delay:"), 0, wxALIGN_CENTER_VERTICAL);
  row->AddSpacer(5);
  delayField = new cViewField(this, "", wxDefaultPosition, wxSize(8, 0));
  row->Add(delayField, 0, wxALIGN_CENTER_VERTICAL);
  row->AddSpacer(40);
  // Takes up the spare width, which pushes the options and close buttons to the right edge.
  row->AddStretchSpacer(1);
  optionsButton = new wxButton(this, idOptions, "Options");
  row->Add(optionsButton, 0);
  row->AddSpacer(10);
  row->Add(wxBitmapButton::NewCloseButton(this, idClose), 0);

  auto* column = new wxBoxSizer(wxVERTICAL);
  sourcePanel = new cBatchSourcePanel(this);
  console = new cConsole(this, kConsoleLines);
  // The editor gets all the spare height; the console, with proportion 0, keeps its minimum
  // height.
  column->Add(sourcePanel, 1, wxEXPAND);
  column->Add(console, 0, wxEXPAND);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  body->Add(column, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 0, wxEXPAND);
  top->Add(body, 1, wxEXPAND);
  SetSizer(top);
}

// The menus are members that are built once and shown again at each click, so their check marks
// last between two openings.
void cBatchPanel::BuildMenus() {
  editMenu.AppendSubMenu(NewAddCommandMenu(), "Add command");
  editMenu.Append(idUpdateIndentation, "Update indentation");
  editMenu.AppendCheckItem(idRecordMacro, "Record Macro");

  optionsMenu.AppendCheckItem(idCheckSarnDA, "Check Sarn-DA compatibility");
  optionsMenu.Append(idUpload, "Upload to device");
  optionsMenu.AppendSeparator();
  optionsMenu.Append(idExport, "Export");
  optionsMenu.AppendSeparator();
  optionsMenu.Append(idZoomIn, "ZoomIn");
  optionsMenu.Append(idZoomOut, "ZoomOut");
}

void cBatchPanel::Run() {
  if (engine == nullptr) return;
  // Only a start from idle takes over the editor's text. A paused program continues with what the
  // engine already holds.
  if (engine->GetState() == eEngineState::Idle && !PrepareStart(true)) return;
  engine->Run();
  NotifyRunningChanged();
}

void cBatchPanel::StopOrPause() {
  if (engine == nullptr) return;
  // Stopping a running program takes two presses: the first pauses it, and once the engine reports
  // a paused state the button reads "Abort" and the next press reaches Stop below.
  if (IsRunningState(engine->GetState())) {
    engine->Pause();
    return;
  }
  engine->Stop();
  NotifyRunningChanged();
}

bool cBatchPanel::ClockPermitted() {
  if (GetVariableStore()->GetVariableValue("C", -1) != 1) return true;
  // A program can give the permission itself, and the editor's current text is searched for it.
  // The command must come first on its line: "  Batch.PermitClock" passes, but the same words
  // behind other text do not.
  static const wxRegEx permit("^[ \t]*Batch.PermitClock", wxRE_EXTENDED);
  for (int line = 0; line < sourcePanel->GetLineCount(); ++line)
    if (permit.Matches(sourcePanel->GetLine(line))) return true;
  wxMessageDialog question(this,
                           "Are you sure that you want to start\nthe batch although the repetitive clock\nis running?",
                           "Clock is running", wxOK | wxCANCEL);
  return question.ShowModal() == wxID_OK;
}

bool cBatchPanel::PrepareStart(bool checkClock) {
  // Asked before anything is changed, so a refusal leaves the recording, the marks and the text as
  // they were.
  if (checkClock && !ClockPermitted()) return false;
  if (IsRecording()) SetRecording(false);
  sourcePanel->ClearMarks();
  sourcePanel->Reindent();
  // Stored after the re-indenting, so that the engine gets the same text as the editor shows and
  // its line numbers fit the marks set later.
  sourcePanel->StoreToEngine();
  return true;
}

bool cBatchPanel::IsRecording() const { return recorder->IsRecording(); }

void cBatchPanel::SetRecording(bool on) {
  recorder->SetMacroRecording(on);
  // The mark follows the state the recorder really has, not the one that was asked for.
  editMenu.Check(idRecordMacro, recorder->IsRecording());
}

// Looks up the engine's state in kButtonRows and applies that row. In PausedInDelay, for example,
// the buttons read "Continue" and "Abort", Step is enabled, and the options and edit buttons are
// disabled.
void cBatchPanel::UpdateButtons() {
  if (engine == nullptr) return;
  for (const cButtonRow& row : kButtonRows) {
    if (row.state != engine->GetState()) continue;
    SetLabelIfOther(*runButton, row.runLabel);
    runButton->Enable(row.runEnabled);
    SetLabelIfOther(*stopButton, row.stopLabel);
    stopButton->Enable(row.stopEnabled);
    stepButton->Enable(row.stepEnabled);
    optionsButton->Enable(row.idleOnly);
    editButton->Enable(row.idleOnly);
    return;
  }
}

// Tells the frame about changes only: going from Running to Delaying leaves the value true and
// sends nothing. A closed engine counts as not running. The new value is stored before the call,
// so a nested call finds nothing left to report.
void cBatchPanel::NotifyRunningChanged() {
  const bool now = engine != nullptr && IsRunningState(engine->GetState());
  if (now == running) return;
  running = now;
  if (frame != nullptr) frame->BroadcastRunningState();
}

void cBatchPanel::CommonRefresh() {
  sourcePanel->SyncReadOnly();
  sourcePanel->ShowCurrentLine();
  UpdateButtons();
  NotifyRunningChanged();
}

void cBatchPanel::PostComment(int32_t kind, const wxString& description, const wxString& text) {
  // The time is taken here in UTC milliseconds, so a later delivery of the command does not shift
  // it.
  const int64_t now = wxGetUTCTimeMillis().GetValue();
  auto command = std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(now, kind, description, text));
  if (frame != nullptr)
    frame->PostCommand(std::move(command));
  else
    PostCommand(std::move(command));
}

void cBatchPanel::OnBatchEvent(cBatchEvent& event) {
  switch (event.code) {
    case cEngineEvent::sourceChanged:
      console->Clear();
      CommonRefresh();
      return;
    case cEngineEvent::engineClosing:
      // The engine deletes itself once its listeners are told.
      sourcePanel->SetEngine(nullptr);
      // From here on the handlers that test for null do nothing, and the destructor will not
      // delete the engine a second time.
      engine = nullptr;
      if (frame != nullptr && frame->IsClosingAll()) return;
      if (frame != nullptr) {
        frame->RemoveBatchPage(this);
      } else if (auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent())) {
        // RemovePage detaches the page without deleting it; the deletion is scheduled below.
        const int index = book->FindPage(this);
        if (index != wxNOT_FOUND) book->RemovePage(static_cast<size_t>(index));
      }
      Hide();
      // This event can arrive inside OnCloseButton, through the engine's Close. Deleting the page
      // at once would pull it away under its own running code, so wxWidgets does it later.
      wxTheApp->ScheduleForDestruction(this);
      return;
    case cEngineEvent::lineMessage:
      console->AddLine(wxString::Format("Line %d: ", engine->GetCurrentLine()) + event.text, cConsole::kError);
      sourcePanel->MarkErrorLine(engine->GetCurrentLine());
      return;
    case cEngineEvent::output: console->AddLine(event.text, cConsole::kOrdinary); return;
    // A user comment travels in the description field and log text in the text field, each with
    // the other field empty.
    case cEngineEvent::comment: PostComment(kSyncUserComment, event.text, wxString()); return;
    case cEngineEvent::logText: PostComment(kSyncComment, wxString(), event.text); return;
    case cEngineEvent::saved:
      if (frame != nullptr) frame->SetBatchPageTitle(this, event.text);
      return;
    case cEngineEvent::delayText: delayField->SetText(event.text); return;
    case cEngineEvent::loadStarted:
    case cEngineEvent::uploadProgress:
    case 15: return;
    case cEngineEvent::warningsChanged:
      for (const cLineWarning& warning : engine->GetWarnings()) {
        sourcePanel->MarkWarningLine(warning.line);
        console->AddLine(wxString::Format("Line %d: Warning: ", warning.line) + warning.text, cConsole::kOrdinary);
      }
      return;
    // Every event code not named above leads to a full refresh, which costs little when nothing
    // has changed.
    default: CommonRefresh(); return;
  }
}

void cBatchPanel::ShowInteraction(cBatchInteraction& interaction) { ShowBatchInteraction(this, interaction); }

// folderOrPath has two roles: it comes in as the folder to start from and goes out as the full
// path of the chosen file. After a cancel both strings are empty, which is how the caller can
// tell.
void cBatchPanel::OnFileDialogRequest(const wxString& message, wxString& folderOrPath, wxString& fileName,
                                      const wxString& wildcard, long style) {
  wxFileDialog dialog(this, message, folderOrPath, fileName, wildcard, style, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() == wxID_OK) {
    folderOrPath = ChosenPath(dialog);
    fileName = dialog.GetFilename();
  } else {
    folderOrPath.clear();
    fileName.clear();
  }
}

bool cBatchPanel::OnClearDataRequest(bool force) {
  cData* data = cData::First();
  // Without a data object there is nobody to ask, and the answer is false.
  return data != nullptr && data->AskClearData(this, force);
}

bool cBatchPanel::SaveAs() {
  if (engine == nullptr) return false;
  wxFileDialog dialog(this, "Save current batch file", wxFileName(engine->GetFilePath()).GetPath(),
                      engine->GetFileName(), "Quorvantel-3 Batch File|*.qvb|Text File|*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  // The engine writes its own copy, so the editor's text has to be handed over first. This happens
  // only after the dialog was confirmed; a cancel leaves the engine's copy alone.
  sourcePanel->StoreToEngine();
  // A file that could not be written keeps the text unsaved, so that closing asks again.
  if (!engine->SaveFile(dialog.GetFilename(), ChosenPath(dialog))) return false;
  savedText = sourcePanel->GetText();
  // The folder is remembered only once the file has been written.
  wxConfigBase::Get()->Write(kFolderKey, dialog.GetDirectory());
  return true;
}

bool cBatchPanel::QueryClose() {
  // The question returns until it is settled. After "Yes", a cancelled save dialog or a failed
  // write makes SaveAs return false and the loop asks again; "No" gives up the changes, and
  // "Cancel" keeps the page open.
  while (sourcePanel->GetText() != savedText) {
    const wxString name = engine != nullptr ? engine->GetFileName() : wxString();
    wxMessageDialog question(this, "The batch " + name + " has been changed.\nDo you want so save before closing it?",
                             "Close Batch", wxYES_NO | wxCANCEL);
    const int answer = question.ShowModal();
    if (answer == wxID_CANCEL) return false;
    if (answer == wxID_NO) return true;
    if (SaveAs()) return true;
  }
  return true;
}

void cBatchPanel::FocusEditor() { sourcePanel->SetFocus(); }

void cBatchPanel::OnSaveButton(wxCommandEvent&) {
  SaveAs();
  FocusEditor();
}

void cBatchPanel::OnCloseButton(wxCommandEvent&) {
  if (engine == nullptr) return;
  // Any state but idle brings this question, a paused or failed program included, and "No" is
  // preselected. The question about unsaved text follows separately, and refusing either one
  // leaves the page open.
  if (engine->GetState() != eEngineState::Idle) {
    wxMessageDialog question(this, "The batch is currently running.\nAre you sure you want to close?", "Close Batch",
                             wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION | wxCENTRE);
    if (question.ShowModal() != wxID_YES) return;
  }
  if (!QueryClose()) return;
  if (IsRecording()) SetRecording(false);
  // Has to stay the last step: it can lead straight to engineClosing, after which engine is null
  // and the page is waiting for its deletion.
  engine->Close();
}

void cBatchPanel::OnRunButton(wxCommandEvent&) {
  Run();
  FocusEditor();
}

void cBatchPanel::OnStopButton(wxCommandEvent&) {
  StopOrPause();
  FocusEditor();
}

void cBatchPanel::OnStepButton(wxCommandEvent&) {
  if (engine == nullptr) return;
  // A step from idle starts the program, so it needs the same preparation as Run; later steps use
  // the text already stored.
  if (engine->GetState() == eEngineState::Idle && !PrepareStart(true)) return;
  engine->Step();
  FocusEditor();
}

void cBatchPanel::OnOptionsButton(wxCommandEvent&) {
  // The left edge and the bottom of the button, in the page's coordinates, make the menu drop down
  // from the button.
  PopupMenu(&optionsMenu, optionsButton->GetPosition().x, optionsButton->GetRect().GetBottom());
}

void cBatchPanel::OnEditButton(wxCommandEvent&) {
  PopupMenu(&editMenu, editButton->GetPosition().x, editButton->GetRect().GetBottom());
}

void cBatchPanel::OnCheckSarnDACompatibility(wxCommandEvent& event) {
  // No program is started here, so the clock question is left out, but the engine still gets the
  // current text before its mode changes.
  if (engine == nullptr || !PrepareStart(false)) return;
  engine->SetLoggerMode(event.IsChecked());
}

void cBatchPanel::OnUploadToDevice(wxCommandEvent&) {
  // The state is checked here as well, because the lines below replace the program that the engine
  // holds.
  if (engine == nullptr || engine->GetState() != eEngineState::Idle) return;
  sourcePanel->ClearMarks();
  sourcePanel->Reindent();
  sourcePanel->StoreToEngine();
  engine->UploadToLogger();
}

void cBatchPanel::OnExport(wxCommandEvent&) {
  if (engine != nullptr) engine->ExportBatch();
}

void cBatchPanel::OnUpdateIndentation(wxCommandEvent&) { sourcePanel->Reindent(); }

void cBatchPanel::OnTemplate(wxCommandEvent& event) {
  // The menu id, from 315 to 329, selects the template. Its text comes back through the callback
  // together with the range to select after inserting.
  InsertCommandTemplate(event.GetId(), [this](const wxString& text, int selStart, int selEnd) {
    sourcePanel->InsertCommandText(text, selStart, selEnd);
  });
}

// wxWidgets has already toggled the check mark by now; the recorder's answer replaces it, so the
// mark shows what really happened.
void cBatchPanel::OnRecordMacro(wxCommandEvent&) { editMenu.Check(idRecordMacro, recorder->OnRecordMacro(this)); }

void cBatchPanel::OnZoomIn(wxCommandEvent&) {
  for (int i = 0; i < kZoomSteps; ++i) sourcePanel->ZoomIn();
}

void cBatchPanel::OnZoomOut(wxCommandEvent&) {
  for (int i = 0; i < kZoomSteps; ++i) sourcePanel->ZoomOut();
}
