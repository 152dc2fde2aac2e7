/*
 * Looks up the current handling of SIGXFSZ first and switches to ignoring it only from the
 * default.
 */
#include "core/tools/filesizesignal.h"

#include <csignal>

void IgnoreFileSizeSignal() {
  struct sigaction now {};
  if (sigaction(SIGXFSZ, nullptr, &now) != 0 || now.sa_handler != SIG_DFL || (now.sa_flags & SA_SIGINFO) != 0)
    return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
