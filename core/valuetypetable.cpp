/*
 * Turns table text into row structs. Both public readers give ForEachRow a lambda; ForEachRow cuts
 * the text into lines and cells and calls it for each data row. The lambda fills a fresh row
 * through a chain of cell readers that stops at the first failure, and appends the row only when
 * the whole chain succeeded. Its false answer makes ForEachRow report the line. Cells are views
 * into the caller's text, so that text must stay alive during the call.
 */
#include "core/valuetypetable.h"

#include <charconv>
#include <string>

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool ReadInt(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // The end check refuses trailing characters: "12x" fails although from_chars reads 12 from it. A
  // number too large for int fails through ec.
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ReadIntIn(std::string_view text, int low, int high, int& value) {
  // On false, value may already hold the number that is out of range, so callers must drop the
  // target.
  return ReadInt(text, value) && value >= low && value <= high;
}

// A quoted UTF-8 text; the quotes keep blanks at its ends visible.
bool ReadQuoted(std::string_view text, wxString& value) {
  // The size check keeps a single quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  const std::string_view inner = text.substr(1, text.size() - 2);
  value = wxString::FromUTF8(inner.data(), inner.size());
  // FromUTF8 gives an empty string for invalid UTF-8, so an empty result is accepted only when
  // nothing stood between the quotes.
  return inner.empty() || !value.empty();
}

bool ReadColour(std::string_view text, std::optional<cRgb>& colour) {
  if (text.empty()) return true;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    // The last part takes all the rest, so in "1,2,3,4" it is "3,4" and fails as a number. A blank
    // after a comma fails too, because the parts are not trimmed.
    const size_t comma = i < 2 ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !ReadIntIn(text.substr(0, comma), 0, 255, parts[i])) return false;
    text.remove_prefix(i < 2 ? comma + 1 : comma);
  }
  colour = cRgb{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2])};
  return true;
}

// "10" or "10 filled"; empty: no marker.
bool ReadMarker(std::string_view text, std::optional<cChartMarker>& marker) {
  if (text.empty()) return true;
  // Filled apart from marker, which so stays empty when the cell is refused.
  cChartMarker read;
  const size_t blank = text.find(' ');
  if (blank != std::string_view::npos) {
    if (text.substr(blank + 1) != "filled") return false;
    read.filled = true;
  }
  // Without a blank, blank is npos and substr gives the whole cell; "10 filled" gives "10".
  if (!ReadIntIn(text.substr(0, blank), 1, 99, read.shape)) return false;
  marker = read;
  return true;
}

// Comma-separated "multiplier N", "style N" and "hidden"; empty: the defaults.
bool ReadChart(std::string_view text, cValueTypeRow& row) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view part = Trim(text.substr(0, comma));
    // A comma at the very end leaves nothing to read, so "hidden," passes, while an empty part
    // before another one, as in "hidden,,style 1", is refused below.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (part == "hidden") {
      row.hidden = true;
    } else if (part.starts_with("multiplier ")) {
      // 11 is the length of "multiplier " with its blank, as 6 is that of "style " below; keep
      // each number in step with its prefix. An entry given twice takes the later number.
      if (!ReadIntIn(part.substr(11), 1, 1000000, row.chartMultiplier)) return false;
    } else if (part.starts_with("style ")) {
      if (!ReadIntIn(part.substr(6), 0, 3, row.chartStyle)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Splits "| a | b |" into its trimmed cells; false for a line that is no row.
bool SplitRow(std::string_view line, std::vector<std::string_view>& cells) {
  cells.clear();
  line = Trim(line);
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return false;
  line = line.substr(1, line.size() - 2);
  while (true) {
    const size_t bar = line.find('|');
    // Runs at least once, so cells[0] exists whenever true is returned; "||" gives one empty cell.
    cells.push_back(Trim(line.substr(0, bar)));
    if (bar == std::string_view::npos) return true;
    line.remove_prefix(bar + 1);
  }
}

// Walks the table rows, skipping comments, blank lines and the column titles (a first cell without digits).
template <typename Handle>
void ForEachRow(std::string_view text, std::vector<wxString>* problems, Handle handle) {
  std::vector<std::string_view> cells;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before any line is skipped, so that reported numbers match the lines of the text.
    ++lineNumber;
    // Trim removes only blanks; a carriage return left here would hide the closing bar from
    // SplitRow.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trim(line).empty() || Trim(line).front() == '#') continue;
    const bool isRow = SplitRow(line, cells);
    // A ruler row such as "|---|---|" has no digits in its first cell either and is skipped the
    // same way. An empty first cell is no title and goes on to handle.
    const bool isTitleRow =
        isRow && !cells[0].empty() && cells[0].find_first_of("0123456789") == std::string_view::npos;
    if (isTitleRow) continue;
    if (!isRow || !handle(cells)) {
      if (problems) {
        problems->push_back(wxString::Format("line %d: ", lineNumber) + wxString::FromUTF8(line.data(), line.size()));
      }
    }
  }
}

}  // namespace

std::vector<cValueTypeRow> ReadValueTypeRows(std::string_view text, std::vector<wxString>* problems) {
  std::vector<cValueTypeRow> rows;
  ForEachRow(text, problems, [&rows](const std::vector<std::string_view>& cells) {
    // A new row for each line: empty optional cells rely on the defaults, and a refused row may be
    // half filled.
    cValueTypeRow row;
    const bool read =
        cells.size() == 9 && ReadIntIn(cells[0], 0, kValueTypeCount - 1, row.id) && ReadQuoted(cells[1], row.label) &&
        ReadQuoted(cells[2], row.name) && ReadIntIn(cells[3], 0, kScaleGroupCount - 1, row.scaleGroup) &&
        ReadIntIn(cells[4], 0, 9, row.decimals) && ReadColour(cells[5], row.background) &&
        ReadColour(cells[6], row.foreground) && ReadMarker(cells[7], row.marker) && ReadChart(cells[8], row);
    if (read) rows.push_back(row);
    return read;
  });
  return rows;
}

std::vector<cScaleGroupRow> ReadScaleGroupRows(std::string_view text, std::vector<wxString>* problems) {
  std::vector<cScaleGroupRow> rows;
  ForEachRow(text, problems, [&rows](const std::vector<std::string_view>& cells) {
    cScaleGroupRow row;
    const bool read =
        cells.size() == 2 && ReadIntIn(cells[0], 0, kScaleGroupCount - 1, row.group) && ReadQuoted(cells[1], row.name);
    if (read) rows.push_back(row);
    return read;
  });
  return rows;
}
