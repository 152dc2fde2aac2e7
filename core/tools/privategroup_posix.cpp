#include "core/tools/privategroup.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The buffer the reentrant look-ups fill; grown while they ask for more.
template <typename Entry, typename LookUp>
bool LookUpEntry(LookUp lookUp, Entry& entry, std::vector<char>& buffer) {
  buffer.resize(4096);
  for (;;) {
    Entry* found = nullptr;
    const int error = lookUp(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 22)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr;
  }
}

bool AnswerFor(uid_t uid, gid_t gid) {
  passwd user {};
  std::vector<char> userBuffer;
  if (!LookUpEntry(
          [uid](passwd* entry, char* buffer, size_t size, passwd** found) {
            return getpwuid_r(uid, entry, buffer, size, found);
          },
          user, userBuffer))
    return false;
  if (user.pw_gid != gid || user.pw_name == nullptr) return false;
  const std::string name = user.pw_name;
  group entry {};
  std::vector<char> groupBuffer;
  if (!LookUpEntry(
          [gid](group* found, char* buffer, size_t size, group** result) {
            return getgrgid_r(gid, found, buffer, size, result);
          },
          entry, groupBuffer))
    return false;
  if (entry.gr_name == nullptr || name != entry.gr_name) return false;
  for (char** member = entry.gr_mem; member && *member; ++member)
    if (name != *member) return false;
  // A member by its primary group is listed nowhere in the group entry: the account list names them.
  setpwent();
  bool alone = true;
  errno = 0;
  while (const passwd* account = getpwent()) {
    if (account->pw_gid == gid && account->pw_uid != uid) {
      alone = false;
      break;
    }
  }
  if (alone && errno != 0 && errno != ENOENT) alone = false;
  endpwent();
  return alone;
}

}  // namespace

bool IsPrivateGroupOfUser(unsigned gid) {
  // The account list is read once for each user and group: a name service may be slow to list it.
  static std::mutex guard;
  static std::map<std::pair<uid_t, gid_t>, bool> known;
  const std::pair<uid_t, gid_t> key{geteuid(), static_cast<gid_t>(gid)};
  const std::lock_guard<std::mutex> hold(guard);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  const bool answer = AnswerFor(key.first, key.second);
  known.emplace(key, answer);
  return answer;
}
