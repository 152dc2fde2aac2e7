/*
 * Keeps a label in step with a global variable: each matching command is turned into prefix, value
 * and suffix again.
 */
#include "ui/valuestatictext.h"

#include "core/varcommand.h"

cValueStaticText::cValueStaticText(const wxString& name, const wxString& prefix, const wxString& suffix,
                                   wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : cStaticText(parent, 0, ValueLabelPlaceholder(prefix, suffix), pos, size),
      name(name),
      prefix(prefix),
      suffix(suffix) {
  // Comes after the members are set, since a replayed value reaches OnVariableCommand during this
  // call.
  Subscribe({ch_OtherVars}, cc_None, true);
}

// The label is created free to fit itself to a new text.
void cValueStaticText::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, -1)) return;
  command->handled = true;
  const wxString label = ValueLabelText(prefix, command->text, suffix);
  // An unchanged text skips SetLabel and so the refit.
  if (label != GetLabel()) SetLabel(label);
}
