/*
 * Turns a failed DOS operation into one line of text: what was being done, the full DOS path and
 * the reason. ReportDetail uses the text a failure already carries or asks FailureDetail, which
 * takes the operation and its names from the disk's last operation and hands them to
 * FailureDetailFor. That function joins the verb, the path from FullDosPath and the words of
 * DosErrorText. Names pass through Shown before they reach the terminal.
 */
#include "host/process/failure_detail.h"

#include "host/codepage/cp437.h"
#include "program/status_numbers.h"

namespace bv {

namespace {

using Operation = DosDisk::Operation;

const char* Verb(Operation operation, int error) {
  switch (operation) {
    case Operation::kRead:
      // One operation covers opening and reading, so the error tells them apart: 100 means the
      // read itself failed, while 2, for example, gives "opening".
      return error == 100 ? "reading" : "opening";
    case Operation::kWrite:
      return "writing";
    case Operation::kRename:
      return "renaming";
    case Operation::kDelete:
      return "deleting";
    case Operation::kReadStamp:
      return "reading the date of";
    case Operation::kSetStamp:
      return "setting the date of";
    case Operation::kReadAttributes:
      return "reading the attributes of";
    case Operation::kSetAttributes:
      return "setting the attributes of";
    case Operation::kReadSize:
      return "reading the size of";
    case Operation::kChangeDirectory:
      return "changing to";
    case Operation::kMakeDirectory:
      return "making the directory";
    case Operation::kSearch:
      return "searching";
    case Operation::kNone:
      break;
  }
  return "";
}

// A name as the terminal may show it: CP437 as UTF-8, control bytes as "?".
std::string Shown(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes in the
    // comparison below.
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) {
      shown += '?';
    } else if (b >= 0x80) {
      shown += Cp437ToUtf8(b);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::string DosErrorText(int error) {
  switch (error) {
    case 1:
      return "invalid function";
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 8:
      return "not enough memory";
    case 15:
      return "invalid drive";
    case 17:
      return "not the same drive";
    case 18:
      return "no more files";
    case 100:
      return "disk read error";
    case 101:
      return "disk write error";
    case 103:
      return "file not open";
    case kDamagedDisk:
      return "the disk is damaged";
    default:
      return "DOS error " + std::to_string(error);
  }
}

// Completes the path by text alone, without looking at the disk's files, so it also works for
// names that don't exist, and ".." stays as written. With C:\TAV current, both "work.c02" and
// "C:work.c02" become C:\TAV\WORK.C02.
std::string FullDosPath(const DosDisk& disk, const std::string& path) {
  char drive = disk.CurrentDrive();
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.erase(0, 2);
  }
  // Done before the drive is used to look up its current directory.
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  std::string full;
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    full = std::string(1, drive) + ":" + rest;
  } else {
    full = disk.CurrentDirectory(drive);
    if (full.empty() || full.back() != '\\') full += '\\';
    full += rest;
  }
  // Capitalises ASCII letters only; CP437 letters from 0x80 up keep their case.
  for (char& c : full) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Shown(full);
}

std::string FailureDetailFor(const DosDisk& disk, Operation operation, const std::string& path,
                             int error, const std::string& target) {
  if (operation == Operation::kNone) return "";
  // A damaged volume is named as a drive: the user repairs the disk, not the file.
  if (error == kDamagedDisk) {
    // The full path starts with its drive in capitals, so "d:\a.txt" gives "D:". The operation and
    // a rename's target play no part here.
    return FullDosPath(disk, path).substr(0, 2) + " is damaged: run CHKDSK or fsck.fat";
  }
  std::string detail = std::string(Verb(operation, error)) + " " + FullDosPath(disk, path);
  // The new name is shown as the caller spelled it, neither completed nor capitalised.
  if (operation == Operation::kRename) detail += " to " + Shown(target);
  return detail + ": " + DosErrorText(error);
}

std::string FailureDetail(const DosDisk& disk, int error) {
  // This describes whatever the disk did last, so call it before the disk is used again.
  const DosDisk::LastOperation& last = disk.Last();
  return FailureDetailFor(disk, last.operation, last.path, error, last.target);
}

std::string ReportDetail(const RuntimeFailure& failure, const DosDisk& disk) {
  // A carried detail wins, even for a DOS result. A failure that is no DOS result returns its own
  // detail, possibly empty, because the disk's last operation has nothing to do with it.
  if (!failure.detail.empty() || !failure.dosResult) return failure.detail;
  return FailureDetail(disk, failure.number);
}

}  // namespace bv
