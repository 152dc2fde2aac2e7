/*
 * Checks one stored regression line and rebuilds its record. The leading fields are tested first;
 * then the status decides the layout of the rest: an error line goes on with a text and a comment,
 * any other with a parameter count, that many parameters and a comment. Whole numbers and
 * parameters must pass a strict form test before they are converted, and the first failure sets
 * the reason and ends the reading.
 */
#include "fit/regressionline.h"

#include <vector>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/valuetypes.h"

namespace {

constexpr int kMaxParams = 3;

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Digits with an optional leading "-"; no more than nine, so that the value fits an int.
bool IsWholeNumber(const wxString& text) {
  size_t start = text.StartsWith("-") ? 1 : 0;
  // Refuses the empty text and a lone "-", whose length equals start.
  if (text.length() == start || text.length() - start > 9) return false;
  for (size_t i = start; i < text.length(); ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

// "-1.5", "2.00000000e-3", "7": what the writer's scientific form and plain decimals look like.
bool IsDecimalNumber(const wxString& text) {
  size_t i = text.StartsWith("-") ? 1 : 0;
  size_t digits = 0;
  while (i < text.length() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.length() && text[i] == '.') {
    ++i;
    while (i < text.length() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (i < text.length() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.length() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exponentDigits = 0;
    while (i < text.length() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0 || exponentDigits > 3) return false;
  }
  // Anything left over, as in "1.5x", makes the text no number.
  return i == text.length();
}

}  // namespace

std::unique_ptr<cRegressionSync> ReadRegressionLine(const wxArrayString& fields, int64_t time, wxString& reason) {
  // Field n of the line, counted from 1, without the blanks around it; empty past the end.
  auto field = [&fields](size_t n) {
    return n <= fields.size() ? fields[n - 1].Strip(wxString::both) : wxString();
  };
  reason.clear();
  // "REG1" leaves "1"; a line without a third field leaves an empty text, which the test below
  // refuses.
  const wxString typeText = field(3).Mid(3);
  if (fields.size() < 6 || !field(3).StartsWith("REG") || !IsWholeNumber(typeText)) {
    reason = "regression line without type or status";
    return nullptr;
  }
  const wxString curveText = field(4), statusText = field(6);
  const int32_t maxPar = ParseFixedPoint(field(5), GetValueTypes().GetDecimals(kParValueType));
  if (!IsWholeNumber(curveText) || maxPar == NO_VALUE || !IsWholeNumber(statusText)) {
    reason = "regression line with a curve number, max PAR or status that is no number";
    return nullptr;
  }
  const int type = ParseIntOrNone(typeText, false);
  const int curveNr = ParseIntOrNone(curveText, false);
  const int status = ParseIntOrNone(statusText, false);
  if (status == rs_Error) return std::make_unique<cRegressionSync>(time, curveNr, type, field(7), maxPar, field(8));

  const wxString countText = field(7);
  // A count that is no whole number becomes -1, so the range test below refuses it together with
  // negative counts.
  const int count = IsWholeNumber(countText) ? ParseIntOrNone(countText, false) : -1;
  if (count < 0 || count > kMaxParams) {
    reason = "regression line with a parameter count outside 0-3";
    return nullptr;
  }
  std::vector<double> params;
  for (int i = 0; i < count; ++i) {
    const wxString text = field(8 + size_t(i));
    if (!IsDecimalNumber(text)) {
      reason = "regression line with a missing or damaged parameter";
      return nullptr;
    }
    params.push_back(ParseDouble(text));
  }
  // With count 2 the parameters are fields 8 and 9 and the comment is field 10. The status from
  // the line only chose the layout and is not handed on.
  return std::make_unique<cRegressionSync>(time, curveNr, type, maxPar, std::move(params), field(8 + size_t(count)));
}
