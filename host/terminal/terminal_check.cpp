/*
 * Decides from TERM, the two standard streams and the terminfo entry whether a full-screen program
 * can start, loading that entry only for the test and turning each refusal into a message and an
 * exit status.
 */
#include "host/terminal/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/terminal/terminfo_string.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

const char* BaseName(const char* path) {
  // A path such as "/usr/bin/tav" gives "tav"; one without a slash is returned whole.
  if (path == nullptr || path[0] == '\0') return "tav";
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

bool RunsInTerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int CheckTerminal(const char* programName) {
  // Past this line TERM is set and not empty, so `term` below is never null.
  if (!RunsInTerminal()) return 0;
  const char* term = std::getenv("TERM");
  int error = 0;
  // Given a place for the error, setupterm returns on failure; with a null pointer it would print
  // its own message and exit.
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    if (error == 1) {
      std::fprintf(stderr,
                   "%s: the terminal type \"%s\" is a printing terminal; a full-screen terminal "
                   "is needed (set TERM to its type)\n",
                   BaseName(programName), term);
    } else {
      std::fprintf(stderr,
                   "%s: the terminal type \"%s\" is not known here (no terminfo entry); set TERM "
                   "to the type of your terminal\n",
                   BaseName(programName), term);
    }
    return kUnusableSettingStatus;
  }
  // Asked before del_curterm, because tigetstr reads the entry that call frees.
  const bool placesCursor = HasCapability(tigetstr("cup"));
  del_curterm(cur_term);
  if (!placesCursor) {
    std::fprintf(stderr,
                 "%s: the terminal type \"%s\" cannot place the cursor; a full-screen terminal "
                 "is needed (set TERM to its type)\n",
                 BaseName(programName), term);
    return kUnusableSettingStatus;
  }
  return 0;
}

}  // namespace bv
