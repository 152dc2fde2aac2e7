// A compact two-column table of small labels, one line per parameter: the parameter's label followed by
// ": " and its value. The pulse view puts one under each trace; its owner writes the texts.
#pragma once
#include <vector>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// A static text in the current font at 0.8 of its point size (fraction dropped), fitted to its text on
// request.
class cSmallStaticText : public wxStaticText {
 public:
  cSmallStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, bool fit = true);
};

class cValuesPanel : public wxPanel {
 public:
  // A lineHeight of 0 measures the height of one small line; later lines take that height.
  cValuesPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, int width, int lineCount, int lineHeight);

  // A line showing the value type's label with ": " and the value with its decimals, "-" for no value.
  void InsertValueLine(int position, int valueType, int32_t value);
  // Two empty labels at the position; a position at or past the end appends.
  void InsertLine(int position);
  // A line at or past the end means the last one; nothing happens without lines or for a negative line.
  void RemoveLine(int line);
  // A line at or past the end means the last one.
  void SetLine(int line, const wxString& name, const wxString& value);
  void SetHighlight(bool on);

  int LineCount() const { return lineCount; }
  int LineHeight() const { return lineHeight; }
  // The name or value label of a line, null outside the lines.
  cSmallStaticText* Label(int line, bool value) const;

 private:
  int LastLineFor(int line) const { return line >= lineCount ? lineCount - 1 : line; }
  // Puts the labels into the sizer and the list as line position, or last.
  void PlaceLine(int position, cSmallStaticText* name, cSmallStaticText* value);
  // Makes the panel tall enough for its lines when they no longer fit.
  void GrowToLines();

  wxFlexGridSizer* sizer;
  std::vector<cSmallStaticText*> labels;  // name of line n at 2n, its value at 2n + 1; the panel owns them
  int lineCount = 0;
  int lineHeight;
};
