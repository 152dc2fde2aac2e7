// The damages a sensor family's replies meet on the simulator's line, each with a right checksum, so that only
// the check of their lengths can tell them.
#pragma once
#include <string>

namespace qvtest {

struct ReplyDamage {
  const char* kind;
  int chars;
};
// One and two characters lost, doubled and cut off, in an order in which no two neighbours are of one length.
inline constexpr ReplyDamage kReplyDamages[] = {{"dropped_char", 2}, {"dropped_char", 1}, {"doubled_char", 2},
                                                {"doubled_char", 1}, {"cut_chars", 2},    {"cut_chars", 1}};

// The simulator's faults (a comma-separated list) that damage the replies to command once each of
// kReplyDamages, at character `at` of the reply (counted from the first address digit). With between, two whole
// replies come first and one after each damage, so that a poll that repeats meets each damage once the device's
// length is known; without, one request meets all of them in a row.
inline std::string ReplyDamageFaults(const std::string& command, int at, bool between) {
  const std::string head = R"({"match": ")" + command + R"(", "count": 1, )";
  const std::string whole = head + R"("kind": "delay", "ms": 0})";
  std::string faults;
  auto add = [&](const std::string& fault) { faults += (faults.empty() ? "" : ", ") + fault; };
  if (between) add(whole + ", " + whole);
  for (const ReplyDamage& damage : kReplyDamages) {
    add(head + R"("kind": ")" + damage.kind + R"(", "chars": )" + std::to_string(damage.chars) + R"(, "at": )" +
        std::to_string(at) + "}");
    if (between) add(whole);
  }
  return faults;
}

}  // namespace qvtest
