// The process's resident memory as the kernel counts it, for a benchmark that reports what a step needs in
// pages actually touched (heap, mappings and the libraries' own buffers alike): ResetResidentPeak() before the
// step sets the high-water mark to what is resident now, ResidentPeakKb() after it reads the mark.
#pragma once
#include <cstdio>
#include <cstring>

namespace residentpeak {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long StatusKb(const char* field) {
  long kb = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
        std::sscanf(line + length + 1, "%ld", &kb);
        break;
      }
    std::fclose(status);
  }
  return kb;
}

}  // namespace residentpeak

inline void ResetResidentPeak() {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}
inline long ResidentKb() { return residentpeak::StatusKb("VmRSS"); }
inline long ResidentPeakKb() { return residentpeak::StatusKb("VmHWM"); }
