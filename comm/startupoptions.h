// The start-up values that the command line sets and the device search reads.
#pragma once

namespace StartupOptions {

inline bool quickSearch = false;     // "/QUICKSEARCH": serial and network ports get the single-device poll
inline int defaultBaudRate = 19200;  // "/BAUD": the rate of every port the bus scan probes

}  // namespace StartupOptions
