/*
 * Holds the fixed table that links a USB description to a status text, a baud rate and a probe,
 * and looks rows up in it. Spellings that differ in case or in "/" and "-" have rows of their own,
 * since the lookup folds nothing. A rate of 0 leaves the port's rate alone. No row starts the
 * logger list probe. No description occurs twice, so the order of the rows does not affect a
 * lookup.
 */
#include "comm/usbdescriptions.h"

namespace {

// clang-format off
constexpr cUsbDescriptionRow kRows[] = {
  {"Light-Meter",       "Light Meter found, loading device information",    115200, searchProbeSingleDevice},
  {"Ombrel-TOV",        "Ombrel-TOV found, loading device information",     230400, searchProbeSingleDevice},
  {"Vell-TOV/II",       "VELL-TOV-II found, loading device information",    230400, searchProbeSingleDevice},
  {"VELL-TOV-II",       "VELL-TOV-II found, loading device information",    230400, searchProbeSingleDevice},
  {"Sorv-TOV/II",       "Sorv-TOV/II found, loading device information",    230400, searchProbeSingleDevice},
  {"Tarvik-TOV/II",     "Tarvik-TOV/II found, loading device information",  230400, searchProbeSingleDevice},
  {"Bramel-TOV/III",    "BRAMEL-TOV-III found, loading device information", 230400, searchProbeSingleDevice},
  {"BRAMEL-TOV-III",    "BRAMEL-TOV-III found, loading device information", 230400, searchProbeSingleDevice},
  {"TOV-Halv/II",       "TOV-Halv/II found, loading device information",    230400, searchProbeSingleDevice},
  {"FENRO-TOV-II",      "FENRO-TOV-II found, loading device information",   230400, searchProbeSingleDevice},
  {"GORVE-TOV",         "GORVE-TOV found, loading device information",      230400, searchProbeSingleDevice},
  {"WOLDE-TOV",         "WOLDE-TOV found, loading device information",      230400, searchProbeSingleDevice},
  {"Quenn-TOV",         "Quenn-TOV found, loading device information",      0,      searchProbeSingleDevice},
  {"Sarn-Interface",    "USB Sarn-Interface found",                         0,      searchProbeBusScan},
  {"Tov Bus Interface", "USB Sarn-Interface found",                         0,      searchProbeBusScan},
  {"SARN-IB",           "USB Sarn-Interface found",                         0,      searchProbeBusScan},
  {"KARSEL-TOV-II",     "KARSEL-TOV-II found, loading device information",  0,      searchProbeSingleDevice},
  {"Karsel-TOV/II",     "KARSEL-TOV-II found, loading device information",  0,      searchProbeSingleDevice},
  {"Bramel-TOV",        "USB Bramel-TOV found",                             0,      searchProbeSingleDevice},
  {"BRAMEL-TOV",        "USB Bramel-TOV found",                             0,      searchProbeSingleDevice},
  {"Bramel-TOV/II",     "USB Bramel-TOV found",                             0,      searchProbeSingleDevice},
  {"BRAMEL-TOV-II",     "USB Bramel-TOV found",                             0,      searchProbeSingleDevice},
  {"Tarvik-TOV",        "USB Tarvik-TOV found",                             0,      searchProbeSingleDevice},
  {"TOV-Interface",     "USB TOV Interface found",                          0,      searchProbeClassicScan},
  {"VELL-DA",           "VELL-DA found",                                    230400, searchProbeBusScan},
};
// clang-format on

}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const cUsbDescriptionRow> UsbDescriptionRows() { return kRows; }

// Walks the rows from the top and returns a pointer into the static table, which the caller must
// not delete.
const cUsbDescriptionRow* FindUsbDescription(const std::string& description) {
  for (const auto& row : kRows) {
    // Compares the whole text, not a prefix: a description that ends in "/II" does not match the
    // row without that ending, which may carry another rate. A new spelling therefore needs its
    // own row.
    if (description == row.description) return &row;
  }
  // An empty description also ends here, as no row has one.
  return nullptr;
}
