/*
 * Gives the batch values their printing, copying and variable access. A literal answers from the
 * number it stores, while a variable holds only its name and scope, so its reads and writes go
 * through cVariables at the time of the call. Clones of variables keep the name and scope but
 * start with an unfilled slot, so their first access searches by name again.
 */
#include "batch/values.h"

#include "batch/literals.h"
#include "batch/variables.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"

#include <ostream>

std::ostream& cValuePointer::Print(std::ostream& out) const { return Get()->Print(out); }

cVTNumber::cVTNumber(const std::string& literal, bool isClock)
    : cVTNumberBase(eValueKind::Number), number(isClock ? ReadTimeLiteral(literal) : ReadNumberLiteral(literal)) {}

std::ostream& cVTNumber::Print(std::ostream& out) const { return WriteNumber(out, number); }

cValuePointer cVTNumber::Clone() const { return cValuePointer(new cVTNumber(number)); }

// Writes the base name, not GetName, so Fo(#3) shows as Fo and its value, without the channel.
std::ostream& cVTVarBase::Print(std::ostream& out) const {
  out << name.utf8_string() << " (";
  return WriteNumber(out, GetNumber()) << ")";
}

cNumber cVTVarBase::GetNumber() const { return scope->GetNumericValue(*this); }

void cVTVarBase::SetValue(const cValuePointer& value) const {
  auto number = AsNumber(value.Get());
  if (number == nullptr) {
    WriteTraceLine("Error in cVTVarBase::SetValue");
    return;
  }
  // The source is read to a plain number before the store, so the target keeps that number when
  // the source variable changes later.
  scope->SetNumericValue(*this, NumberOf(*number));
}

cValuePointer cVTVar::Clone() const { return cValuePointer(new cVTVar(GetBaseName(), GetScope())); }

cValuePointer cVTVarCh::Clone() const {
  auto copy = new cVTVarCh(GetBaseName(), GetScope());
  // The channel is cloned too, so a channel variable in the copy has its own slot. An unset
  // channel stays unset.
  if (channel) copy->SetChannel(channel->Clone());
  return cValuePointer(copy);
}

wxString cVTVarCh::GetName() const {
  int32_t number = GetChannelNumber();
  if (number == cNumber::noValue) return wxString();
  return GetBaseName() + "(#" + FormatFixedPoint(number, 0, true) + ")";
}

bool cVTVarCh::SetChannel(const cValuePointer& value) {
  // Refusing a channel reference here keeps the lookup in GetChannelNumber to one variable, with
  // no nesting.
  if (!value || (value->Kind() != eValueKind::Var && value->Kind() != eValueKind::Channel)) return false;
  channel = value;
  return true;
}

int32_t cVTVarCh::GetChannelNumber() const {
  if (!channel) return cNumber::noValue;
  if (channel->Kind() == eValueKind::Channel) return static_cast<const cVTChannel*>(channel.Get())->GetNumber();
  // The variable is read at each call: with n at 3, Fo(#n) names Fo(#3), and once n is 4 the same
  // reference names Fo(#4).
  if (channel->Kind() == eValueKind::Var)
    return cNumber::Truncate(static_cast<const cVTVar*>(channel.Get())->GetNumber()).scaled;
  return cNumber::noValue;
}

std::ostream& cVTText::Print(std::ostream& out) const { return out << GetText().utf8_string(); }

cValuePointer cVTText::Clone() const { return cValuePointer(new cVTText(text, kind)); }

cValuePointer cVTStringVar::Clone() const { return cValuePointer(new cVTStringVar(name, scope)); }

wxString cVTStringVar::GetText() const { return scope->GetStringValue(name); }

void cVTStringVar::SetValue(const cValuePointer& value) const {
  auto text = AsText(value.Get());
  if (text == nullptr) {
    WriteTraceLine("Error in cVTStringVar::SetValue");
    return;
  }
  // The scope stores the text only under a declared string name; for others it is dropped without
  // a trace line.
  scope->SetStringValue(*this, text->GetText());
}

// Prints the numeric token id, not the source text.
std::ostream& cVTToken::Print(std::ostream& out) const { return out << code; }

cValuePointer cVTToken::Clone() const { return cValuePointer(new cVTToken(code, line)); }

std::ostream& cVTChannel::Print(std::ostream& out) const { return out << number; }

cValuePointer cVTChannel::Clone() const { return cValuePointer(new cVTChannel(number)); }
