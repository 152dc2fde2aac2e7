// The channel configuration dialog run modally: the preselection on its buttons, typing into an id field,
// Escape as OK, the two refusals in message boxes, and the choices written into the list.
#include "app/channeldialog.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "tests/ui/support/modaltest.h"

namespace channeldialog_guitest {

using qvtest::cModalScript;

// Runs the real dialog over a list of found devices and steers it from inside its own modal loop.
// WhenModal is given the steps first, because ShowModal returns only once one of them has closed
// the dialog. The dialog is handed a pointer to the test's list, and the accepted choices are read
// from that list afterwards.
constexpr int kMovable = 13;
constexpr int kFixed = 5;

cFoundDevice Found(int type, int address) {
  cFoundDevice d;
  d.id.Set(type, address, 0);
  return d;
}

// Hands the key straight to the dialog's event handler, so no keyboard focus or native input is
// needed.
void PressEscape(wxDialog& dialog) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = WXK_ESCAPE;
  key.SetEventObject(&dialog);
  dialog.GetEventHandler()->ProcessEvent(key);
}

class ChannelDialogTest : public testing::Test {
 protected:
  ChannelDialogTest() : frame(new wxFrame(nullptr, wxID_ANY, "search")) { frame->Show(); }
  ~ChannelDialogTest() override { frame->Destroy(); }
  wxFrame* frame;
  qvtest::cModalGuard guard;
};

TEST_F(ChannelDialogTest, PreselectionTypingAndEscape) {
  // Devices 0 and 1 clash on id 1, so the movable one is offered 2, the lowest free id; the one at
  // 6 is alone and starts as keep with an empty field.
  std::vector<cFoundDevice> devices = {Found(kFixed, 1), Found(kMovable, 1), Found(kMovable, 6)};
  cTovSearchConfigurationDialog dialog(frame, &devices);
  ASSERT_EQ(dialog.Rows().size(), 3u);
  EXPECT_EQ(dialog.GetParent(), frame);
  EXPECT_TRUE(dialog.KeepButton(0)->GetValue());
  EXPECT_EQ(dialog.ChangeButton(0), nullptr);
  EXPECT_TRUE(dialog.ChangeButton(1)->GetValue());
  EXPECT_EQ(dialog.IdField(1)->GetValue(), "2");
  EXPECT_TRUE(dialog.KeepButton(2)->GetValue());
  EXPECT_EQ(dialog.IdField(2)->GetValue(), "");
  qvtest::WhenModal(dialog, [&](wxDialog& d) {
    // Unlike ChangeValue, WriteText sends the text event that typing does; the row must move from
    // keep to change without a click on its button.
    dialog.IdField(2)->WriteText("9");
    EXPECT_TRUE(dialog.ChangeButton(2)->GetValue());
    PressEscape(d);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_FALSE(devices[0].changeAddress);
  EXPECT_TRUE(devices[1].changeAddress);
  EXPECT_EQ(devices[1].newAddress, 2);
  EXPECT_TRUE(devices[2].changeAddress);
  EXPECT_EQ(devices[2].newAddress, 9);
}

TEST_F(ChannelDialogTest, RefusalsKeepTheDialogOpen) {
  struct Row {
    const char* name;
    std::function<void(cTovSearchConfigurationDialog&)> choose;
    const char* caption;
  };
  const Row rows[] = {
      {"keeping both", [](cTovSearchConfigurationDialog& d) { d.KeepButton(1)->SetValue(true); }, "Message"},
      {"id 32", [](cTovSearchConfigurationDialog& d) { d.IdField(1)->ChangeValue("32"); }, "Invalid Channel ID"},
      {"id 0", [](cTovSearchConfigurationDialog& d) { d.IdField(1)->ChangeValue("0"); }, "Invalid Channel ID"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<cFoundDevice> devices = {Found(kFixed, 1), Found(kMovable, 1)};
    cTovSearchConfigurationDialog dialog(frame, &devices);
    qvtest::WhenModal(dialog, [&](wxDialog& d) {
      // Makes a choice that must be refused. ChangeValue sends no text event, but row 1 is already
      // preselected as change, so the new text counts.
      r.choose(dialog);
      {
        cModalScript boxes;
        boxes.Then([&](wxDialog& box) {
          EXPECT_EQ(qvtest::DialogTitle(box), r.caption);
          EXPECT_EQ(box.GetParent(), &dialog);
          return wxID_OK;
        });
        qvtest::Click(d, wxID_OK);
      }
      EXPECT_TRUE(d.IsModal());
      // Ignoring row 1 leaves device 0 alone on id 1, and the refused text in the id field no
      // longer counts, so the second OK closes the dialog.
      dialog.IgnoreButton(1)->SetValue(true);
      qvtest::Click(d, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(devices[0].ignore);
    EXPECT_TRUE(devices[1].ignore);
    EXPECT_FALSE(devices[1].changeAddress);
  }
}

}  // namespace channeldialog_guitest
