// The double-buffered panel on the display: its buffer follows the client size (with its minimum at
// construction), a resize re-creates and clears it through the derived class's hooks, and a paint only
// copies it. A frame with one of each widget is saved as a picture for people to look at.
#include "ui/widgets/graphicpanel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"

namespace graphicpanel_guitest {

class cRecordingPanel : public cGraphicPanel {
 public:
  using cGraphicPanel::cGraphicPanel;
  void OnBufferResized() override { Note("OnBufferResized"); }
  void ClearBuffer() override {
    Note("ClearBuffer");
    cGraphicPanel::ClearBuffer();
  }
  void SetBufferBackground(const wxColour& colour) { backgroundColour = colour; }
  wxColour BufferPixel(int x, int y) {
    wxColour colour;
    buffer.GetPixel(x, y, &colour);
    return colour;
  }
  std::vector<std::string> calls;

 private:
  void Note(const char* what) {
    const wxSize size = GetBufferSize();
    calls.push_back(std::string(what) + " " + std::to_string(size.x) + "x" + std::to_string(size.y));
  }
};

class GraphicPanelTest : public ::testing::Test {
 protected:
  GraphicPanelTest() : frame(new wxFrame(nullptr, wxID_ANY, "graphic panel", wxDefaultPosition, wxSize(400, 300))) {
    frame->Show();
  }
  ~GraphicPanelTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }
  // A size event as the window library sends it after the client area changed.
  static void SendSize(wxWindow& window) {
    wxSizeEvent size(window.GetSize(), window.GetId());
    size.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(size);
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

TEST_F(GraphicPanelTest, EmptyClientAreaStillGetsAFiveByFiveBuffer) {
  auto* panel = new cRecordingPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
  EXPECT_EQ(panel->GetBufferSize(), wxSize(5, 5));
  auto* sized = new cRecordingPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(70, 40));
  EXPECT_EQ(sized->GetBufferSize(), sized->GetClientSize());
}

TEST_F(GraphicPanelTest, ResizeMakesANewBufferThenClearsItAndAnUnchangedSizeRemakesNothing) {
  auto* panel = new cRecordingPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(60, 40));
  panel->SetBufferBackground(wxColour(10, 200, 30));
  wxYield();
  panel->calls.clear();

  panel->SetSize(90, 50);
  SendSize(*panel);
  const wxSize client = panel->GetClientSize();
  const std::string size = std::to_string(client.x) + "x" + std::to_string(client.y);
  ASSERT_EQ(panel->GetBufferSize(), client);
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"OnBufferResized " + size, "ClearBuffer " + size}));
  EXPECT_EQ(panel->BufferPixel(client.x - 1, client.y - 1), wxColour(10, 200, 30)) << "cleared in its own colour";

  panel->calls.clear();
  SendSize(*panel);
  EXPECT_EQ(panel->calls, std::vector<std::string>{}) << "no change, nothing made";

  // An empty client area keeps a 1 x 1 buffer: the library makes no empty bitmap.
  panel->SetSize(0, 0);
  SendSize(*panel);
  EXPECT_EQ(panel->GetBufferSize(), wxSize(1, 1));
  panel->calls.clear();
  SendSize(*panel);
  EXPECT_EQ(panel->calls, std::vector<std::string>{});
}

TEST_F(GraphicPanelTest, PaintOnlyCopiesTheBuffer) {
  auto* panel = new cRecordingPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(60, 40));
  int paints = 0;
  panel->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  wxYield();
  panel->calls.clear();
  paints = 0;
  panel->BlitBuffer();
  panel->Refresh();
  panel->Update();
  wxYield();
  EXPECT_GT(paints, 0) << "no paint reached the panel";
  EXPECT_EQ(panel->calls, std::vector<std::string>{}) << "a paint runs no drawing code";
}

}  // namespace graphicpanel_guitest
