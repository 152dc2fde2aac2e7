// Runs a test in one time zone (TZ) and restores the zone of the process afterwards.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

namespace datatest {

class cZone {
 public:
  explicit cZone(const char* zone) {
    const char* old = getenv("TZ");
    hadZone = old != nullptr;
    if (old) saved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~cZone() {
    if (hadZone)
      setenv("TZ", saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  cZone(const cZone&) = delete;
  cZone& operator=(const cZone&) = delete;

 private:
  std::string saved;
  bool hadZone = false;
};

}  // namespace datatest
