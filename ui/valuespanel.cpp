/*
 * Keeps a panel of name and value lines in step with a two-column sizer. The labels lie in one
 * flat vector, two per line, in the same order as the sizer's items, so a line number gives the
 * position in both. Lines enter through PlaceLine, and inserting or removing one afterwards also
 * adjusts the panel's height.
 */
#include "ui/valuespanel.h"

#include <algorithm>

#include "core/tools/fixedpoint.h"
#include "core/valuetypes.h"

namespace {

constexpr int kLineGap = 2;

}  // namespace

cSmallStaticText::cSmallStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style, bool fit)
    : wxStaticText(parent, id, label, pos, size, style, "staticText") {
  wxFont font = GetFont();
  // The size is cut to a whole number: 10 points become 8, and 9 become 7.
  font.SetPointSize(int(font.GetPointSize() * 0.8));
  SetFont(font);
  if (fit) SetSize(GetBestSize());
}

cValuesPanel::cValuesPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, int width, int lines, int height)
    : wxPanel(parent, id, pos, wxSize(width, std::max(lines * height, 0)), wxSUNKEN_BORDER, "panel"),
      sizer(new wxFlexGridSizer(2, kLineGap, kLineGap)),
      lineHeight(height) {
  sizer->AddGrowableCol(1);
  SetMinSize(wxSize(width, 0));
  // A height of 0 asks for a measured one: a temporary label in the small font gives its height,
  // plus 2 pixels.
  if (lineHeight == 0) {
    auto* probe = new cSmallStaticText(this, 0, "Test");
    lineHeight = probe->GetClientSize().y + 2;
    probe->Destroy();
  }
  for (int i = 0; i < lines; ++i)
    PlaceLine(i, new cSmallStaticText(this, 0, wxString()), new cSmallStaticText(this, 0, wxString()));
  // A measured line height sizes the panel as a given one would have.
  if (height == 0) SetSize(width, lines * lineHeight);
  SetSizer(sizer);
  Layout();
}

cSmallStaticText* cValuesPanel::Label(int line, bool value) const {
  if (line < 0 || line >= lineCount) return nullptr;
  return labels[size_t(2 * line + (value ? 1 : 0))];
}

void cValuesPanel::PlaceLine(int position, cSmallStaticText* name, cSmallStaticText* value) {
  // A position that is negative or not below the line count appends the line. Otherwise sizer and
  // vector insert at the same index; if they differed, later removals would take out the wrong
  // labels.
  if (position >= 0 && position < lineCount) {
    sizer->Insert(size_t(2 * position), name, 0, wxEXPAND);
    sizer->Insert(size_t(2 * position + 1), value, 0, wxEXPAND);
    labels.insert(labels.begin() + 2 * position, {name, value});
  } else {
    sizer->Add(name, 0, wxEXPAND);
    sizer->Add(value, 0, wxEXPAND);
    labels.push_back(name);
    labels.push_back(value);
  }
  ++lineCount;
}

void cValuesPanel::GrowToLines() {
  const wxSize client = GetClientSize();
  // The panel only grows here: 5 lines of 14 pixels need 70, so a client height of 60 is raised
  // and one of 80 is kept.
  if (lineCount * lineHeight > client.y) SetSize(client.x, lineCount * lineHeight);
}

void cValuesPanel::InsertLine(int position) {
  PlaceLine(position, new cSmallStaticText(this, 0, wxString()), new cSmallStaticText(this, 0, wxString()));
  GrowToLines();
}

void cValuesPanel::InsertValueLine(int position, int valueType, int32_t value) {
  const cValueTypes& types = GetValueTypes();
  PlaceLine(position, new cSmallStaticText(this, 0, types.GetLabel(valueType) + ": "),
            new cSmallStaticText(this, 0, FormatFixedPoint(value, types.GetDecimals(valueType), true)));
  GrowToLines();
}

void cValuesPanel::RemoveLine(int line) {
  if (lineCount == 0 || line < 0) return;
  line = LastLineFor(line);
  // The vector keeps both entries until the loop is done, so the indexes stay valid while the
  // labels leave the sizer and are destroyed.
  for (int k = 1; k >= 0; --k) {
    cSmallStaticText* label = labels[size_t(2 * line + k)];
    sizer->Detach(label);
    label->Destroy();
  }
  labels.erase(labels.begin() + 2 * line, labels.begin() + 2 * line + 2);
  --lineCount;
  const wxSize client = GetClientSize();
  // One line's height is given back, but never below zero.
  SetSize(client.x, std::max(client.y - lineHeight, 0));
}

void cValuesPanel::SetLine(int line, const wxString& name, const wxString& value) {
  line = LastLineFor(line);
  if (line >= 0) {
    cSmallStaticText* nameLabel = labels[size_t(2 * line)];
    cSmallStaticText* valueLabel = labels[size_t(2 * line + 1)];
    // The colon is added here, so callers pass the bare name.
    nameLabel->SetLabel(name + ": ");
    nameLabel->SetSize(nameLabel->GetBestSize());
    valueLabel->SetLabel(value);
    valueLabel->SetSize(valueLabel->GetBestSize());
  }
  Layout();
  Refresh();
}

void cValuesPanel::SetHighlight(bool on) {
  // The null colour returns the panel to its default background.
  SetBackgroundColour(on ? wxColour(150, 150, 255) : wxNullColour);
  Refresh();
}
