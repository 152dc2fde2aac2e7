// The cases of a sensor family's polls answered with other letters on the simulator: the simulator's fault,
// and a row of the table each family's test runs.
#pragma once
#include <functional>
#include <string>

namespace qvtest {

// The request answered, count times, with the instrument's reply to data: a reply of other letters.
inline std::string OtherReplyFault(const std::string& request, const std::string& data, int count) {
  return R"({"kind": "other_reply", "data": ")" + data + R"(", "match": ")" + request + R"(", "count": )" +
         std::to_string(count) + "}";
}

template <class Device>
struct OtherLettersRow {
  const char* request;
  int count;  // its replies of other letters
  int asked;  // the times it goes out, at least
  std::function<bool(Device&)> answered;
};

}  // namespace qvtest
