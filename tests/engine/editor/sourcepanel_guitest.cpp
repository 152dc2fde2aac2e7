// The batch source editor on the display: the style of every byte that the colouring gives, the colouring
// after edits against a colouring from scratch, the indentation against python3's reading of the block
// patterns, scrolling, insertion and the line highlights.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "core/busfakes.h"
#include "engine/editor/sourcepanel.h"
#include "engine/run/batchengine.h"
#include "support/testsupport.h"
#include "tests/engine/run/enginefixture.h"

namespace sourcepanel_guitest {

// Gives each test a shown frame with one editor in it. The helpers turn the editor's state into
// plain values, a string of style letters or a vector of numbers per line, so that one comparison
// covers the whole text.
class SourcePanelTest : public bustest::BusTest {
 protected:
  SourcePanelTest() {
    frame = new wxFrame(nullptr, wxID_ANY, "source");
    panel = new cBatchSourcePanel(frame);
    frame->SetClientSize(500, 400);
    frame->Show();
  }
  ~SourcePanelTest() override {
    // Members are destroyed only after this body has run, so the engine still exists while the
    // panel lets go of it.
    if (engine) panel->SetEngine(nullptr);
    // A selection gives the editor's text to the primary selection, whose data the window library keeps.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    // The clipboard object is shared by the whole process, so the switch to the primary selection
    // is taken back for whatever runs next.
    wxTheClipboard->UsePrimarySelection(false);
    frame->Destroy();
    // Destroying a top-level frame only schedules its deletion; idle processing is what deletes
    // it. Without these rounds the frame and its editors would live on into the next test.
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  }

  // One letter per UTF-8 byte: w keyword or identifier, . plain, c comment, v variable, s string, 0 uncoloured.
  std::string Styles() {
    std::string letters;
    // Positions count bytes, not characters: a comment holding a two-byte and a three-byte letter
    // after "// " gives 3 + 2 + 3 = 8 letters.
    for (int pos = 0; pos < panel->GetLength(); ++pos) {
      switch (panel->GetStyleAt(pos)) {
        case batchstyle::kWord: letters += 'w'; break;
        case batchstyle::kPlain: letters += '.'; break;
        case batchstyle::kComment: letters += 'c'; break;
        case batchstyle::kVariable: letters += 'v'; break;
        case batchstyle::kString: letters += 's'; break;
        case 0: letters += '0'; break;
        // A style outside the known set becomes a letter that no expected string contains, so it
        // shows up as a mismatch.
        default: letters += '?'; break;
      }
    }
    return letters;
  }
  std::string Colour(const wxString& text) {
    panel->SetText(text);
    // The editor otherwise styles text lazily, when it is painted. Asking for the range from 0 to
    // -1, the end of the text, makes the styles complete before they are read.
    panel->Colourise(0, -1);
    return Styles();
  }
  std::vector<int> Columns() {
    std::vector<int> columns;
    // This is the indentation in columns and not in characters, so a leading tab counts with its
    // full width.
    for (int line = 0; line < panel->GetLineCount(); ++line) columns.push_back(panel->GetLineIndentation(line));
    return columns;
  }
  // The lines (0-based) that carry the marker.
  std::vector<int> Marked(int marker) {
    // The editor answers with one bit per marker number, so a line that carries several markers is
    // found for each of them.
    std::vector<int> lines;
    for (int line = 0; line < panel->GetLineCount(); ++line)
      if (panel->MarkerGet(line) & (1 << marker)) lines.push_back(line);
    return lines;
  }
  // Every line ends in a line break, so the editor shows one line more than the count, an empty
  // last one. Callers that need an exact last line append text to it.
  static wxString Numbered(int count) {
    wxString text;
    for (int i = 0; i < count; ++i) text << "print \"" << i << "\"\n";
    return text;
  }

  wxFrame* frame;
  cBatchSourcePanel* panel;
  // Set only by the tests that need an engine; the destructor takes a non-null value as the sign
  // that the panel must be detached.
  std::unique_ptr<cBatchEngine> engine;
};

// The styles hold one letter for each byte of the text, spaces and line breaks included: "if $x >
// 1" has nine bytes and so nine letters, "ww.vv....".
struct StyleRow {
  const char* name;
  const char* text;  // UTF-8
  const char* styles;
};

// clang-format off
const StyleRow kStyleRows[] = {
    {"keyword, variable, operators",   "if $x > 1",              "ww.vv...."},
    {"string with a variable inside",  "print \"a$x b\"",        "wwwww.ssvvsss"},
    {"the three escapes in a string",  "\"$$&&\"\"\"",           "ssssssss"},
    {"both words of a command name",   "Device.Send \"a\"",      "wwwwww.wwww.sss"},
    {"channel reference",              "$F(#3) = 1",             "vvvvvv...."},
    {"channel given by a variable",    "$F(#$n)",                "vvvvvvv"},
    {"string variable",                "&s = \"x\"",             "vv...sss"},
    {"time value and number",          "delay 1:30 2",           "wwwww......."},
    {"and is an operator, not a word", "$a and $b",              "vv.....vv"},
    {"inc, dec and the switch words",  "inc $i\ntimeswitch",     "www.vv.wwwwwwwwww"},
    {"else if is one keyword",         "else if $a",             "wwwwwww.vv"},
    {"comment to the end of the line", "x // y\nz",              "w.cccc.w"},
    {"a string goes on after a line end", "\"a\nb\"",            "ss.ss"},
    {"comment over multi-byte letters", "// \xC3\xA4\xE2\x82\xAC\nx", "cccccccc.w"},
    {"a rejected # ends the colouring", "x # y",                 "w.000"},
    {"a lone dollar sign is rejected", "a $ b",                  "w.000"},
};
// clang-format on

TEST_F(SourcePanelTest, EveryByteGetsTheStyleOfItsToken) {
  for (const StyleRow& row : kStyleRows) EXPECT_EQ(Colour(wxString::FromUTF8(row.text)), row.styles) << row.name;
}

// Each keystroke recolours; a character the scanner rejects is shown unstyled and reported nowhere.
TEST_F(SourcePanelTest, ARejectedCharacterIsNotReported) {
  // Both streams are captured before the first colouring, and both captures must be fetched again,
  // since fetching is what ends them.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (const char* text : {"$", "a $", "a $ b", "x # y"}) Colour(text);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Python decides which characters have an ISO-8859-15 form; a text with one that has none stays uncoloured.
TEST_F(SourcePanelTest, ATextWithACharacterOutsideIso885915IsNotColoured) {
  // The order matters: two characters with a form come first, then two without, and the check of
  // the script's whole answer below relies on it.
  const std::vector<std::pair<wxUniChar, std::string>> candidates = {{0x20AC, "20AC"}, {0x0160, "160"},
                                                                     {0x03A9, "3A9"},  {0x0151, "151"}};
  std::vector<std::string> args = {"iso"};
  for (const auto& candidate : candidates) args.push_back(candidate.second);
  const auto answer = qvtest::RunPython("tests/engine/editor/sourcepanel_reference.py", args);
  ASSERT_EQ(answer.status, 0);
  ASSERT_EQ(answer.out, "1\n1\n0\n0\n") << "the candidates should be two of each kind";
  for (size_t i = 0; i < candidates.size(); ++i) {
    const wxString text = wxString("// ") + wxString(candidates[i].first) + "\nif $x";
    const std::string styles = Colour(text);
    // Each answer is one digit and a line break, so the digit for candidate i sits at 2 * i; for
    // the third candidate that is index 4. The exact comparison above guarantees this layout.
    const bool encodable = answer.out[2 * i] == '1';
    const size_t length = static_cast<size_t>(panel->GetLength());
    // The last six bytes are the line break and "if $x", which give ".ww.vv"; all before them is
    // comment. The euro sign takes three bytes, so the length is 12 and six letters are 'c'.
    EXPECT_EQ(styles, encodable ? std::string(length - 6, 'c') + ".ww.vv" : std::string(length, '0'))
        << candidates[i].second;
  }
  // Taking the character out again lets the colouring come back.
  Colour(wxString("// ") + wxUniChar(0x03A9));
  // Byte 3 is the first after "// ", and the range to the end covers both bytes of the letter.
  // Replacing it leaves "// x", four comment bytes, through an edit instead of a new text.
  panel->SetTargetStart(3);
  panel->SetTargetEnd(panel->GetLength());
  panel->ReplaceTarget("x");
  panel->Colourise(0, -1);
  EXPECT_EQ(Styles(), "cccc");
}

// After an edit the colouring starts again near the edit; what it gives must equal a colouring from scratch,
// also where a quote or a channel reference changes the scanner's state for all lines after it.
TEST_F(SourcePanelTest, ColoursAfterEditsEqualAColouringFromScratch) {
  const wxString text = Numbered(40) + "$F(#2) = \"a\"\n" + Numbered(40);
  // A child of the same frame, so it is deleted with the frame and needs no cleanup here.
  auto* fresh = new cBatchSourcePanel(frame);
  struct Edit {
    const char* name;
    int line;
    const char* inserted;
  };
  const Edit edits[] = {{"a quote opens a string over the lines after", 10, "\""},
                        {"the quote closed again further down", 30, "\""},
                        {"a keyword typed into a line", 50, "if "},
                        {"a rejected character", 60, "#"},
                        {"a line joined to the one before", 20, "\n"}};
  Colour(text);
  for (const Edit& edit : edits) {
    panel->InsertText(panel->PositionFromLine(edit.line), edit.inserted);
    // An insertion moves the end of the valid styling back to the place of the edit. Starting from
    // there, and not from 0, is what puts the restart in the middle of the text to the test.
    panel->Colourise(panel->GetEndStyled(), -1);
    fresh->SetText(panel->GetText());
    // Resets all styles to 0, so nothing from the previous round can pass for a result of this
    // colouring.
    fresh->ClearDocumentStyle();
    fresh->Colourise(0, -1);
    std::string expected;
    // Style 0 becomes 'a', so the first 'a' in this string marks the first byte the fresh
    // colouring left alone.
    for (int pos = 0; pos < fresh->GetLength(); ++pos) expected += static_cast<char>('a' + fresh->GetStyleAt(pos));
    std::string styled;
    for (int pos = 0; pos < panel->GetLength(); ++pos) styled += static_cast<char>('a' + panel->GetStyleAt(pos));
    // A rejected character leaves the text after it as it was, which differs from an uncoloured fresh text.
    const size_t compared = expected.find('a');
    // With no uncoloured byte the search gives npos and the whole strings are compared, lengths
    // included. Once the '#' is in the text, which it stays for the last edit too, only the part
    // before it counts.
    EXPECT_EQ(styled.substr(0, compared), expected.substr(0, compared)) << edit.name;
  }
}

struct IndentRow {
  const char* name;
  std::vector<const char*> lines;
  std::vector<int> columns;
};

// Only the column stops at 0, not the depth. In the row with the surplus closer the first "endif"
// takes the depth to -1, "if $x" brings it back to 0, and so "print 1" stands at column 0 and not
// at 2.
TEST_F(SourcePanelTest, ReindentSetsTheColumnsOfTheBlocks) {
  // clang-format off
  const IndentRow rows[] = {
      {"empty text",                    {""},                                   {0}},
      {"else at depth 0 stays there",   {"else", "x"},                          {0, 0}},
      {"else if is a middle line",      {"if 1", "else if 2", "x", "endif"},    {0, 0, 2, 0}},
      {"a surplus closer runs below 0", {"endif", "if $x", "print 1", "endif"}, {0, 0, 0, 0}},
      {"nested blocks",                 {"while 1", "if $a", "print 1", "else", "print 2", "endif", "wend"},
                                        {0, 2, 4, 2, 4, 2, 0}},
      {"a label opens until return",    {"sub:", "print 1", "return", "print 2"}, {0, 2, 0, 0}},
      {"ifx is no opener",              {"ifx", "print"},                       {0, 0}},
      {"a comment matches nothing",     {"// if 1", "print"},                   {0, 0}},
      {"old indentation is replaced",   {"\t\tif 1", "      x", " endif"},      {0, 2, 0}},
  };
  // clang-format on
  for (const IndentRow& row : rows) {
    wxString text;
    // The line break goes before each line but the first. One after the last line would add an
    // empty line and with it an extra column to the result.
    for (size_t i = 0; i < row.lines.size(); ++i) text << (i ? "\n" : "") << row.lines[i];
    panel->SetText(text);
    panel->Reindent();
    EXPECT_EQ(Columns(), row.columns) << row.name;
  }
}

// A corpus mixed from block words, labels, comments and near misses, with odd leading white space.
TEST_F(SourcePanelTest, ReindentOfACorpusMatchesPythonsPatterns) {
  const char* const pieces[] = {"if $a", "if\t$b", "ifx 1", "else", "else if $c", "else\tif 1", "elseif 2", "endif",
                                "while 1", "wend", "do", "until $d", "for $i = 1 to 3", "next", "timeswitch",
                                "case 1", "endcase", "endtimeswitch", "loop:", "loop_2 :", "2x:", "x:y", "return",
                                "returned", "// if", "print \"if\"", "$a = 1", "", "case", "do//c", "wend x"};
  const char* const leads[] = {"", "  ", "\t", " \t "};
  // The fixed seed gives the same corpus in every run, so a mismatch can be repeated. The unsigned
  // product wraps by definition, and the shift drops the low bits, which repeat after short
  // periods in a generator of this kind.
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::string corpus;
  for (int i = 0; i < 400; ++i) {
    if (i) corpus += "\n";
    corpus += std::string(leads[next() % 4]) + pieces[next() % std::size(pieces)];
  }
  const auto reference = qvtest::RunPython("tests/engine/editor/sourcepanel_reference.py", {"indent"}, corpus);
  ASSERT_EQ(reference.status, 0);
  std::vector<int> expected;
  // Reads one number per line of the script's output; each number counts only when its line break
  // is there. A missing or extra number makes the vectors differ in length and fails the
  // comparison.
  for (size_t start = 0, end; (end = reference.out.find('\n', start)) != std::string::npos; start = end + 1)
    expected.push_back(std::stoi(reference.out.substr(start, end - start)));
  panel->SetText(wxString::FromUTF8(corpus));
  panel->Reindent();
  EXPECT_EQ(Columns(), expected);
}

TEST_F(SourcePanelTest, ScrollingKeepsTheLineWellInsideTheView) {
  // A hundred lines leave enough text below the view that the end of the text doesn't limit any of
  // the scroll positions expected here.
  panel->SetText(Numbered(100));
  const int lineHeight = panel->TextHeight(0);
  // The extra half line keeps the count of whole lines at 20 without sitting on a rounding edge.
  // The expected positions hold for a view of exactly 20 lines, hence the assertion that follows.
  panel->SetSize(400, 20 * lineHeight + lineHeight / 2);
  ASSERT_EQ(panel->LinesOnScreen(), 20);
  struct Row {
    int line;
    bool force;
    int firstVisible;
  };
  // clang-format off
  const Row rows[] = {
      {30, false, 10}, {31, false, 15}, {9, false, 5},
      {13, true,  9},  {27, true,  11}, {20, true, 10},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Every row starts from the same view. Unforced, 30 leaves it alone, while 31 and 9 move it to
    // 15 and 5. Forced, 13 and 27 move it too, although they are already visible: the new top is 4
    // less than a line near the upper edge and 16 less than one near the lower edge.
    panel->SetFirstVisibleLine(10);
    panel->ScrollToLine(row.line, row.force);
    EXPECT_EQ(panel->GetFirstVisibleLine(), row.firstVisible) << "line " << row.line << (row.force ? " forced" : "");
  }
}

TEST_F(SourcePanelTest, InsertedTextGoesOnANewLineWithItsSelection) {
  struct Row {
    const char* name;
    const char* before;
    int caret;
    const char* inserted;
    // Offsets into the inserted text. With -1 for both nothing is selected and the caret ends
    // behind the text; 5 and 10 select "fghij" and leave the caret at 10.
    int selStart, selEnd;
    const char* after;
    const char* selected;
    int caretAfter;  // from the start of the inserted text
  };
  // clang-format off
  const Row rows[] = {
      {"below a line with text, one empty line between", "abc", 1, "x = 1", -1, -1, "abc\n\nx = 1", "", 5},
      {"on a blank line, on the line below",          "abc\n", 4, "x = 1", -1, -1, "abc\n\nx = 1", "", 5},
      {"in an empty text, at the start",              "", 0, "x = 1", -1, -1, "x = 1", "", 5},
      {"offsets select part of the text",             "", 0, "abcdefghijklmnop", 5, 10, "abcdefghijklmnop", "fghij", 10},
      {"inside a block it is indented",               "if 1\nendif", 2, "x = 1", -1, -1, "if 1\n  \n  x = 1\nendif", "", 5},
  };
  // clang-format on
  for (const Row& row : rows) {
    panel->SetText(row.before);
    panel->GotoPos(row.caret);
    panel->InsertCommandText(row.inserted, row.selStart, row.selEnd);
    EXPECT_EQ(panel->GetText(), row.after) << row.name;
    EXPECT_EQ(panel->GetSelectedText(), row.selected) << row.name;
    // The search skips the indentation put before the text, so the row inside a block also expects
    // 5 and not 7. Character index and byte position agree because the rows are plain ASCII.
    const int start = static_cast<int>(panel->GetText().find(row.inserted));
    EXPECT_EQ(panel->GetCurrentPos() - start, row.caretAfter) << row.name;
  }
}

TEST_F(SourcePanelTest, InsertedLinesAreHighlightedUntilTheTimerOrTheNextEdit) {
  panel->SetText("a\nb");
  panel->GotoPos(0);
  panel->InsertCommandText("x\ny\n", -1, -1);
  // The text now begins with "a", an empty line, "x" and "y". Only the two lines with inserted
  // text are marked, not the separating one.
  EXPECT_EQ(Marked(cBatchSourcePanel::kInsertedMarker), (std::vector<int>{2, 3}));
  // The timer is never started; it only lends its id to the event, which the panel handles at
  // once. The test therefore needs no waiting.
  wxTimer probe(panel, cBatchSourcePanel::kMarkerTimerId);
  wxTimerEvent fired(probe);
  panel->ProcessWindowEvent(fired);
  EXPECT_TRUE(Marked(cBatchSourcePanel::kInsertedMarker).empty()) << "the timer takes them away";
  panel->GotoPos(0);
  panel->InsertCommandText("z", -1, -1);
  EXPECT_EQ(Marked(cBatchSourcePanel::kInsertedMarker), (std::vector<int>{2}));
  panel->InsertText(0, "q");
  EXPECT_TRUE(Marked(cBatchSourcePanel::kInsertedMarker).empty()) << "an edit takes them away";
}

TEST_F(SourcePanelTest, ErrorAndWarningHighlightsFollowTheEngineLines) {
  panel->SetText(Numbered(9) + "print 9");
  panel->MarkErrorLine(3);
  EXPECT_EQ(Marked(cBatchSourcePanel::kErrorMarker), (std::vector<int>{2}));
  panel->MarkErrorLine(1000);
  EXPECT_EQ(Marked(cBatchSourcePanel::kErrorMarker), (std::vector<int>{9})) << "beyond the last: the last line";
  panel->MarkErrorLine(0);
  EXPECT_TRUE(Marked(cBatchSourcePanel::kErrorMarker).empty());
  EXPECT_EQ(panel->GetFirstVisibleLine(), 0);
  panel->MarkErrorLine(5);
  panel->MarkWarningLine(2);
  panel->MarkWarningLine(7);
  panel->MarkWarningLine(50);
  EXPECT_EQ(Marked(cBatchSourcePanel::kWarningMarker), (std::vector<int>{1, 6}));
  panel->ClearMarks();
  EXPECT_TRUE(Marked(cBatchSourcePanel::kErrorMarker).empty());
  EXPECT_TRUE(Marked(cBatchSourcePanel::kWarningMarker).empty());
  // One typed character takes error, warning and inserted-line highlights, never the current line.
  panel->MarkErrorLine(2);
  panel->MarkWarningLine(4);
  // Set directly and on lines of their own, so each marker can be followed by itself. The
  // character typed below contains no line break, so the current line stays at 8.
  panel->MarkerAdd(6, cBatchSourcePanel::kInsertedMarker);
  panel->MarkerAdd(8, cBatchSourcePanel::kCurrentMarker);
  panel->GotoPos(0);
  panel->AddText("x");
  for (int marker : {cBatchSourcePanel::kErrorMarker, cBatchSourcePanel::kWarningMarker,
                     cBatchSourcePanel::kInsertedMarker})
    EXPECT_TRUE(Marked(marker).empty()) << "marker " << marker;
  EXPECT_EQ(Marked(cBatchSourcePanel::kCurrentMarker), (std::vector<int>{8}));
}

TEST_F(SourcePanelTest, TheEngineGetsAndGivesTheLines) {
  engine = std::make_unique<cBatchEngine>(true);
  panel->SetEngine(engine.get());
  EXPECT_FALSE(panel->ReloadFromEngine()) << "an engine without lines against an empty editor";
  panel->StoreToEngine();
  // An empty editor still has one line, so storing it gives the engine one empty line and not an
  // empty list.
  EXPECT_EQ(engine->GetSourceLines().size(), 1u);
  panel->SetText("print 1\r\nprint 2\n");
  panel->StoreToEngine();
  // Line breaks are not part of the stored lines, whether they were "\r\n" or "\n". The text ends
  // in a break, so a third, empty line follows the two commands.
  EXPECT_EQ(engine->GetSourceLines(), enginetest::Lines("print 1\nprint 2\n\n")) << "the last, empty line counts";
  engine->SetSourceLines(enginetest::Lines("print 3\nprint 4\n"));
  EXPECT_TRUE(panel->ReloadFromEngine());
  EXPECT_EQ(panel->GetText(), engine->GetSourceText());
  // Reloading reports whether the text changed: the second call finds the editor equal to the
  // engine and returns false.
  EXPECT_FALSE(panel->ReloadFromEngine());
}

TEST_F(SourcePanelTest, TheCurrentLineAndReadOnlyFollowTheEngine) {
  engine = std::make_unique<cBatchEngine>(true);
  panel->SetEngine(engine.get());
  panel->SetText("print \"1\"\nprint \"2\"\nprint \"3\"");
  // The engine runs its own copy of the lines, so they must be stored before the step.
  panel->StoreToEngine();
  engine->Step();
  ASSERT_EQ(engine->GetState(), eEngineState::Paused);
  ASSERT_GT(engine->GetCurrentLine(), 1);
  panel->ShowCurrentLine();
  panel->SyncReadOnly();
  // After a step over the first line the engine stands further down. Its count from 1 becomes the
  // marker's count from 0 by subtracting one.
  EXPECT_EQ(Marked(cBatchSourcePanel::kCurrentMarker), (std::vector<int>{engine->GetCurrentLine() - 1}));
  EXPECT_TRUE(panel->GetReadOnly());
  engine->Stop();
  // Both calls are repeated after the state change, since the marker and the read-only flag are
  // checked as results of these calls.
  panel->ShowCurrentLine();
  panel->SyncReadOnly();
  EXPECT_TRUE(Marked(cBatchSourcePanel::kCurrentMarker).empty());
  EXPECT_FALSE(panel->GetReadOnly());
}

}  // namespace sourcepanel_guitest
