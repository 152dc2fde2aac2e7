// The "Result" box of the side column: the last results of the current device. The page follows the
// device's category; each row is a value field on the global copy of a value type, so it always shows the
// current device's values. The box posts nothing.
#pragma once
#include <array>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/commandprocessor.h"
#include "ui/resultpagekind.h"

class cStaticBox;
class cStaticText;
class cValueViewField;

// A page of the box; the placeholder is a bare one, one empty row high.
class cGroupResultPanel : public wxPanel {
 public:
  explicit cGroupResultPanel(wxWindow* parent);
  // Tells the page which model the new current device is.
  virtual void SetModel(int /*modelNumber*/) {}
};

class cTovResultValuesPanel : public cGroupResultPanel {
 public:
  explicit cTovResultValuesPanel(wxWindow* parent);

 private:
  cStaticText* depthLabel;
  cValueViewField* depthField;
};

// Four fixed rows and four rows whose types depend on the model: the leaf and air values of the light meter
// with memory, the four pH values of the sensor module, nothing for any other model.
class cPexResultValuesPanel : public cGroupResultPanel {
 public:
  cPexResultValuesPanel(wxWindow* parent, int modelNumber);

  void SetModel(int modelNumber) override;
  int Model() const { return model; }
  cStaticText& ModelLabel(int row) const { return *modelLabels[row]; }
  cValueViewField& ModelField(int row) const { return *modelFields[row]; }

 private:
  int model;
  std::array<cStaticText*, 4> modelLabels;
  std::array<cValueViewField*, 4> modelFields;
};

class cResultValuesPanelAdmin : public wxPanel, public cCommandProcessor {
 public:
  cResultValuesPanelAdmin(wxWindow* parent, bool withBox);

  cStaticBox* Box() const { return box; }
  // Null until the page of that kind was created.
  cGroupResultPanel* Page(int kind) const { return pages[kind]; }
  int CurrentKind() const { return currentKind; }

 protected:
  std::array<cGroupResultPanel*, rp_KindCount> pages{};
  cStaticBox* box = nullptr;
  wxBoxSizer* boxSizer;
  int currentKind = rp_Placeholder;
};

class cResultValuesPanel : public cResultValuesPanelAdmin {
 public:
  cResultValuesPanel(wxWindow* parent, bool withBox);

  virtual void OnCurrentChannel(cCurrentChannelCommand* command);
  // Creates the page of a kind; the light-meter page is laid out for the device's model.
  virtual void CreatePage(int kind, int deviceNumber);

  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override { OnCurrentChannel(command); }
  wxString GetProcessorName() const override { return "cResultValuesPanel"; }
};
