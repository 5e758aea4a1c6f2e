// The signals a program gets at its terminal, with one set of handlers and one piece of state
// for both keyboards: the terminal's, read through curses with the program's screen shown,
// and standard input's when standard input is a terminal but the screen is kept in memory.
//
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGABRT put the terminal's modes back before the
// process dies; while the program's screen is shown they also bring normal video and a
// visible cursor back and start what the shell writes next below the screen's last row.
// Ctrl-Z does the same before the process stops, and when it is continued the program's
// modes come back; with the screen the next showing of the grid draws all of it again, and
// a resize wakes a waiting key read through the wake pipe.
#pragma once

#include <termios.h>

#include <string>

namespace bv {

// What the program has done to the terminal, and so what a signal puts back: nothing; the
// keyboard's modes alone (standard input's keyboard); or the modes and the screen (curses,
// not while a child program has the terminal).
enum class TerminalHolder : int { kNobody = 0, kKeyboard = 1, kScreen = 2 };
void SetTerminalHolder(TerminalHolder holder);
TerminalHolder CurrentTerminalHolder();

// Reads the terminal modes of standard input before the program changes them, for the
// signals and the end to put back; false when they cannot be read. `copy` gets them too.
bool SaveTerminalModes(struct termios* copy = nullptr);
// Sets the saved modes again, when there are any.
void RestoreTerminalModes();

// The handlers for what `holder` does to the terminal: those of the ending signals and of
// Ctrl-Z, and for the screen that of a resize too; RemoveSignalHandlers puts back the ones
// they replaced.
void InstallSignalHandlers(TerminalHolder holder);
void RemoveSignalHandlers();

// The wake pipe: Ctrl-Z's continue and a resize write to it, so that a poll that waits for
// the keyboard wakes for them too.
bool OpenWakePipe();
void CloseWakePipe();
int WakeDescriptor();  // what to poll; -1 while the pipe is closed
void DrainWake();

// True once after the process was continued with the screen shown: the terminal holds the
// shell's lines, so everything is drawn anew.
bool TakeContinued();

// Works out the strings the handlers write (normal video, the start of each row, clearing
// the rest of a row) while the terminal library may still be used: curses has started.
void PrepareSignalOutput();

// The row of the grid's cursor as last shown (1-based), for the handlers to start below the
// screen; NoteNoScreenShown while the request to enlarge the terminal is shown instead.
void NoteCursorShown(int row);
void NoteNoScreenShown();

// Leaves the program's screen for the shell's prompt after an orderly end: it follows on a
// clean row, at the start of the cursor's row when the cursor is at its start, else of the
// row below, with the rest of that row cleared. Row 0: the cursor's row is not known; it is
// the one after curses' own.
void LeaveOnCleanRow(int row, int column);

// Leaves the program's screen for lines that are not the program's own (a report, a restart
// line, the restart program's output, the shell's lines after a signal or a stop): they start
// below the screen's last row, so that a terminal of 25 rows scrolls the whole screen up one
// line for each line written and the last screen stays readable above them. While the
// request to enlarge the terminal is shown (row 0) no screen is shown: they start on the row
// after curses' own.
void LeaveBelowScreen(int row);

// The terminal's string that clears the rest of a row: written now, or handed on for the
// lines that follow the program's end.
void ClearRestOfRow();
std::string ClearRowString();

}  // namespace bv
