/*
 * Adds the close-on-exec flag through fcntl, keeping the descriptor's other flags.
 */
#include "core/tools/closeonexec.h"

#include <fcntl.h>

void CloseOnExec(int fd) {
  const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}
