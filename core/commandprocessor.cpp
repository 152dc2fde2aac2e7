/*
 * Ties a bus subscriber to the router: subscriptions and posts are passed on with this processor
 * as subscriber or sender, and commands come back through the handlers. The router calls those
 * synchronously, so other processors' handlers may run before PostCommand returns. The
 * subscriptions themselves are held in the router's lists, not here.
 */
#include "core/commandprocessor.h"

#include "core/commandrouter.h"
#include "core/varcommand.h"

// The router keeps plain pointers to processors, so this one has to leave before its memory goes.
cCommandProcessor::~cCommandProcessor() { Unsubscribe(); }

// Empty defaults let a subclass override just the kinds it needs. A delivery command that reaches
// one stays unmarked and goes on to the next subscriber.
void cCommandProcessor::OnPlainCommand(cCommand*) {}
void cCommandProcessor::OnDataDeliveryCommand(cDataDeliveryCommand*) {}
void cCommandProcessor::OnStringDeliveryCommand(cStringDeliveryCommand*) {}
void cCommandProcessor::OnCurrentChannelCommand(cCurrentChannelCommand*) {}
void cCommandProcessor::OnVariableCommand(cVarCommand*) {}
void cCommandProcessor::OnDeviceCommand(cDeviceCommand*) {}
void cCommandProcessor::OnWarningCommand(cWarningCommand*) {}
void cCommandProcessor::OnSidebarCommand(cSidebarCommand*) {}
void cCommandProcessor::OnStringCommand(cStringCommand*) {}

cCommandList cCommandProcessor::GetStateCommands() { return {}; }

wxString cCommandProcessor::GetProcessorName() const { return "cCommandProcessor"; }

void cCommandProcessor::Subscribe(int count, const int* codes, int kind, bool replay) {
  GetCommandRouter()->Subscribe(this, count, codes, kind, replay);
}

void cCommandProcessor::Subscribe(std::initializer_list<int> codes, int kind, bool replay) {
  Subscribe(static_cast<int>(codes.size()), codes.begin(), kind, replay);
}

void cCommandProcessor::SubscribeDefault() { Subscribe({ch_Unknown}, cc_None, true); }

void cCommandProcessor::Unsubscribe() {
  // A processor that outlives the router (a static object) has nothing left to leave.
  if (cCommandRouter* router = ExistingCommandRouter()) router->Unsubscribe(this);
}

void cCommandProcessor::PostCommand(std::unique_ptr<cBaseCommand> command, bool deferred, bool echo) {
  GetCommandRouter()->DispatchCommand(std::move(command), this, deferred, echo);
}

void cCommandProcessor::SendError(const wxString& text) {
  PostCommand(std::make_unique<cWarningCommand>("AddError", text, 0, false));
}

void cCommandProcessor::SendWarning(const wxString& text, int level, bool record) {
  PostCommand(std::make_unique<cWarningCommand>("AddWarning", text, level, record));
}

void cCommandProcessor::SendRefusal(const wxString& text) {
  auto warning = std::make_unique<cWarningCommand>("AddWarning", text, 0, false);
  // Has to be set before PostCommand, which may deliver and delete the command at once;
  // SendWarning would post it too early.
  warning->refusal = true;
  PostCommand(std::move(warning));
}

void cCommandProcessor::SetCurrentChannel(int device, bool echo) {
  // A null sender matches no subscriber, so with echo nobody is skipped.
  GetCommandRouter()->SetCurrentChannel(device, echo ? nullptr : this);
}
