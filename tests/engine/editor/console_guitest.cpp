// The console on the display, asserted on the pixels of the rows it draws: which rows hold ink and in which
// colour, after lines are added, after clearing and after a resize.
#include <gtest/gtest.h>

#include <string>

#include <wx/frame.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "engine/editor/console.h"

namespace console_guitest {

// Reads the back buffer the console drew into.
class ProbeConsole : public cConsole {
 public:
  using cConsole::cConsole;
  // A copy, since the bitmap selected into the buffer may show an older state when read directly.
  wxImage Drawn() {
    const wxSize size = buffer.GetSize();
    wxBitmap copy(size.x, size.y);
    {
      wxMemoryDC target(copy);
      target.Blit(0, 0, size.x, size.y, &buffer, 0, 0);
    }
    return copy.ConvertToImage();
  }
  int RowHeight() { return buffer.GetTextExtent("X").y; }
};

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    frame = new wxFrame(nullptr, wxID_ANY, "console");
    console = new ProbeConsole(frame, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(console, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetClientSize(400, 300);
    frame->Show();
    frame->Layout();
  }
  ~ConsoleTest() override { frame->Destroy(); }

  // One letter per row from the top, for rows beyond the last as well: . empty, k black ink, r dark red ink.
  std::string Rows(int count) {
    const wxImage image = console->Drawn();
    const int h = console->RowHeight();
    std::string rows;
    for (int row = 0; row < count; ++row) {
      bool black = false, red = false;
      for (int y = row * h; y < (row + 1) * h && y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
          const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
          if (r < 80 && g < 80 && b < 80) black = true;
          if (r > 100 && g < 60 && b < 60) red = true;
        }
      rows += red ? 'r' : (black ? 'k' : '.');
    }
    return rows;
  }
  void Add(const char* kinds) {
    for (const char* kind = kinds; *kind; ++kind)
      console->AddLine("Line 12: Warning: XXXX", static_cast<uint8_t>(*kind - '0'));
  }

  wxFrame* frame;
  ProbeConsole* console;
};

TEST_F(ConsoleTest, ItsHeightIsFiveRows) {
  EXPECT_EQ(console->GetClientSize().y, 5 * console->RowHeight());
  EXPECT_FALSE(console->HasScrollbar(wxVERTICAL));
}

TEST_F(ConsoleTest, TheNewestLineSitsOnTheBottomRowAndErrorsAreRed) {
  struct Row {
    const char* name;
    const char* kinds;  // of the lines added, oldest first
    const char* rows;
  };
  // clang-format off
  const Row rows[] = {
      {"empty: only the background",           "",        "....."},
      {"three lines fill the bottom three",    "000",     "..kkk"},
      {"any kind but 0 is red",                "120",     "..rrk"},
      {"seven lines: the two oldest are gone", "1100000", "kkkkk"},
  };
  // clang-format on
  for (const Row& row : rows) {
    console->Clear();
    Add(row.kinds);
    EXPECT_EQ(Rows(5), row.rows) << row.name;
  }
}

TEST_F(ConsoleTest, ClearThenAddShowsOnlyTheNewLine) {
  Add("0000000");
  console->Clear();
  Add("1");
  EXPECT_EQ(Rows(5), "....r");
}

TEST_F(ConsoleTest, AResizeRedrawsTheSameRowsAtOnce) {
  Add("010");
  frame->GetSizer()->GetItem(console)->SetProportion(1);
  frame->Layout();
  ASSERT_GT(console->GetClientSize().y, 8 * console->RowHeight());
  EXPECT_EQ(Rows(8), "..krk...");
}

}  // namespace console_guitest
