/*
 * Counts nested holds, blocking the signals at the first and restoring the earlier mask at the
 * last.
 */
#include "host/disk/ending_signals.h"

#include <signal.h>

#include <initializer_list>

namespace bv {

namespace {

int gStagedFiles = 0;
sigset_t gMaskBefore;

}  // namespace

void HoldEndingSignals() {
  if (gStagedFiles++ > 0) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &gMaskBefore);
}

void ReleaseEndingSignals() {
  // A release without a hold does nothing, so the count never falls below zero.
  if (gStagedFiles == 0 || --gStagedFiles > 0) return;
  sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

}  // namespace bv
