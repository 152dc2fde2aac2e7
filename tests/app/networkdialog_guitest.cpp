// The network dialog run modally for real: "Auto-Detect" without a box, with one, the wireless button, Cancel,
// and the wireless hint built from the configuration.
#include "app/networkdialog.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/textctrl.h>

#include "support/testsupport.h"
#include "tests/ui/support/modaltest.h"

namespace networkdialog_guitest {

using qvtest::cModalScript;

// The detector returns an empty string, which the dialog answers with a message box of its own.
// That box is modal inside the modal dialog, so two loops are nested while the click runs.
TEST(NetworkDialog, AutoDetectWithoutABoxKeepsTheDialog) {
  qvtest::cModalGuard guard;
  int detections = 0;
  cNetworkConfigDialog dialog("10.0.0.9", [&] {
    ++detections;
    return wxString();
  });
  qvtest::WhenModal(dialog, [&](wxDialog& d) {
    // The answer to the box has to be queued before the click, because the click returns only once
    // the box is closed.
    cModalScript boxes;
    boxes.Then([](wxDialog& box) {
      EXPECT_EQ(qvtest::DialogTitle(box), "No RZ4 found");
      return wxID_OK;
    });
    qvtest::Click(d, cNetworkConfigDialog::idAutoDetect);
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(dialog.Address(), "10.0.0.9");
    // The dialog is still open here, so the test has to end its loop itself or ShowModal would not
    // return.
    d.EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(detections, 1);
}

TEST(NetworkDialog, ButtonsThatFillTheFieldAndClose) {
  struct Row {
    const char* name;
    int button;
    wxString detected;
    const char* address;
  };
  const Row rows[] = {
      {"a box answers", cNetworkConfigDialog::idAutoDetect, "169.254.1.7", "169.254.1.7"},
      {"wireless replaces what was typed", cNetworkConfigDialog::idWifi, "", "192.168.0.1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    qvtest::cModalGuard guard;
    cNetworkConfigDialog dialog("", [&] { return r.detected; });
    qvtest::WhenModal(dialog, [&](wxDialog& d) {
      // The field holds a different text before the click, so the address expected afterwards can
      // only come from the button.
      dialog.AddressField()->SetValue("typed.example");
      qvtest::Click(d, r.button);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.Address(), r.address);
  }
}

TEST(NetworkDialog, CancelButtonEndsWithCancel) {
  qvtest::cModalGuard guard;
  cNetworkConfigDialog dialog("10.0.0.9", [] { return wxString("x"); });
  qvtest::WhenModal(dialog, [&](wxDialog& d) { qvtest::Click(d, wxID_CANCEL); });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

TEST(NetworkDialog, WifiHintFromTheConfiguration) {
  wxFileConfig config("", "", qvtest::TestHome() + "/wifi.ini", "", wxCONFIG_USE_LOCAL_FILE);
  EXPECT_TRUE(WifiHint(config).Contains("\"KARSEL-TOV-II\" (Key \"tulmabex\")"));
  // The same config object serves the written values from memory, so no flush is needed before the
  // second hint.
  config.Write("WifiNetworkName", "LAB-NET");
  config.Write("WifiNetworkKey", "k3y");
  EXPECT_TRUE(WifiHint(config).Contains("\"LAB-NET\" (Key \"k3y\")"));
}

}  // namespace networkdialog_guitest
