// One of each panel building block in a frame, saved as a picture below the build folder
// (artifacts/panel-gallery.png) for people to look at; nothing is asserted about its pixels.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "core/valuetypes.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/screenshot.h"
#include "ui/valuestatictext.h"
#include "ui/viewfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/graphicpanel.h"
#include "ui/widgets/statictext.h"

namespace panelgallery_guitest {

// Draws a diagonal into its buffer, so that the copy on the screen can be told from the background.
class cDiagonalPanel : public cGraphicPanel {
 public:
  using cGraphicPanel::cGraphicPanel;
  // Works on the buffer only, so the order matters: clearing comes first, and BlitBuffer comes
  // last because anything drawn after it would be missing from the screen until the next copy.
  void Draw() {
    ClearBuffer();
    const wxSize size = GetBufferSize();
    buffer.SetPen(*wxBLUE_PEN);
    buffer.DrawLine(0, 0, size.x, size.y);
    buffer.DrawText("cGraphicPanel", 4, 4);
    BlitBuffer();
  }
};

TEST(PanelGallery, FrameWithOneOfEachBlockIsSavedAsPicture) {
  qvtest::cModalGuard guard;
  qvtest::cBindingBus bus;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "panel gallery", wxPoint(0, 0), wxSize(520, 420));
  // The two transparent widgets below get the address of this bitmap, so it has to live until the
  // frame's children are destroyed at the end of the test.
  wxBitmap picture(520, 420);
  {
    // The braces end the memory DC before the bitmap is used elsewhere. wxWidgets does not allow a
    // bitmap to be used freely while it is still selected into a DC.
    wxMemoryDC dc(picture);
    dc.SetBackground(wxBrush(wxColour(230, 240, 200)));
    dc.Clear();
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* box = new cStaticBox(frame, wxID_ANY, "cStaticBox");
  auto* boxed = new wxStaticBoxSizer(box, wxVERTICAL);
  boxed->Add(new cStaticText(frame, wxID_ANY, "cStaticText"), 0, wxALL, 4);
  boxed->Add(new cValueStaticText("Clock", "cValueStaticText: ", " s", frame), 0, wxALL, 4);
  auto* fields = new wxBoxSizer(wxHORIZONTAL);
  auto* value = new cValueViewField("Value", ch_ValueVar, frame);
  auto* device = new cDeviceValueViewField(1, frame, 3);
  auto* status = new cValueViewFieldWithStatusColourChange(frame, 1, "S", wxColour(255, 120, 120));
  auto* blinking = new cBlinkingViewField(frame, "blink", wxDefaultPosition, wxSize(8, 0));
  auto* par = new cBramelParViewField(frame, 3);
  // The element type is spelled out because the five pointers have different types, from which the
  // compiler could deduce no common one.
  for (wxWindow* field : std::initializer_list<wxWindow*>{value, device, status, blinking, par})
    fields->Add(field, 0, wxALL, 3);
  boxed->Add(fields);
  column->Add(boxed, 0, wxALL | wxEXPAND, 5);
  auto* graphic = new cDiagonalPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 80));
  column->Add(graphic, 0, wxALL, 5);
  auto* through = new cTransparentPanel(frame, wxID_ANY, &picture, wxDefaultPosition, wxSize(300, 60));
  new cTransparentStaticText(through, wxID_ANY, "cTransparentStaticText", &picture);
  column->Add(through, 0, wxALL, 5);
  column->Add(new cScrollBar(frame, wxID_ANY, wxDefaultPosition, wxSize(300, -1)), 0, wxALL, 5);
  frame->SetSizer(column);
  frame->Show();
  frame->Layout();

  // The posts come after all blocks are built, since a block can show only what is posted while it
  // exists. Channel, name and device have to match what a block was constructed with, or it keeps
  // its empty look in the picture.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, "Value", "12.5", -1));
  // The field was made for value type 1 of device 3, so the name is taken from the type table and
  // the post carries device 3.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, GetValueTypes().GetName(1), "311", 3));
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "SI", 4, 3));
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Clock", "1:30", -1));
  graphic->Draw();
  qvtest::SaveScreenshot(*frame, "panel-gallery");
  // Deletes the blocks at once, while bus and picture still exist; the frame itself may be deleted
  // later.
  frame->DestroyChildren();
  frame->Destroy();
}

}  // namespace panelgallery_guitest
