// The damages a sensor family's replies may take on the line while their checksum still passes (one and two
// characters lost, doubled, cut off), as the simulator's faults, and what a run shows of them: each family's
// test runs its simulator once whole and once with these faults and compares the two.
#pragma once
#include <set>
#include <string>

namespace qvtest {

// The simulator's faults for the replies to one command: each damage once, the damage at `at` (counted from
// the first address digit: inside a field), one after the other so that no two neighbours keep one length;
// with `between`, for a poll asked again and again, a whole reply first (twice, so that its length is learned)
// and between the damages.
inline std::string DamagedReplyFaults(const std::string& command, int at, bool between) {
  struct Damage {
    const char* kind;
    int chars;
  };
  const Damage damages[] = {{"dropped_char", 2}, {"dropped_char", 1}, {"doubled_char", 2},
                            {"doubled_char", 1}, {"cut_chars", 2},    {"cut_chars", 1}};
  const std::string head = R"({"match": ")" + command + R"(", "count": 1, )";
  const std::string whole = head + R"("kind": "delay", "ms": 0})";
  std::string faults = between ? whole + ", " + whole : "";
  for (const Damage& damage : damages) {
    faults += (faults.empty() ? "" : ", ") + head + R"("kind": ")" + damage.kind + R"(", "chars": )" +
              std::to_string(damage.chars) + R"(, "at": )" + std::to_string(at) + "}";
    if (between) faults += ", " + whole;
  }
  return faults;
}

// A record line without its time, which differs from run to run.
inline std::string WithoutTime(const std::string& line) {
  const size_t t = line.find(" t=");
  if (t == std::string::npos) return line;
  const size_t end = line.find(' ', t + 1);
  return line.substr(0, t) + (end == std::string::npos ? "" : line.substr(end));
}

// What a damaged run posted or recorded that the whole run did not.
inline std::set<std::string> Beyond(const std::set<std::string>& damaged, const std::set<std::string>& whole) {
  std::set<std::string> extra;
  for (const std::string& line : damaged)
    if (!whole.count(line)) extra.insert(line);
  return extra;
}

}  // namespace qvtest
