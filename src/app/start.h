// The program's start: one running copy per program folder, the main menu,
// and the removal of what a run that was killed left behind.
#pragma once

#include "platform/datafolder.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace app {

// The lock file that marks the folder's running copy.
inline constexpr const char* kLockFileName = datafolder::kLockFileName;

// The command line's "--data-folder DIR" (or "--data-folder=DIR"): the
// program folder becomes DIR, made absolute, so that every path the program
// stores is whole. Without the option the folder stays the executable's.
// False, with the reason on standard error and the folder unchanged, when
// the option has no value, DIR is no folder or holds the move's "in
// progress" marker (a folder half filled; `refusal` then gets the message).
bool useDataFolderOption(const QStringList& arguments, QString* refusal = nullptr);

// The option that scripts/run.sh gives: the program folder is the dealer's
// data folder (datafolder::dealerFolder), filled from the executable's
// folder on its first use and its databases set up, before the application
// is made. With kPrepareOption as well the program does only that, prints
// the folder as its last line on standard output and ends (0), or prints
// one line on standard error and ends non-zero: no display is needed.
inline constexpr char kDealerFolderOption[] = "--dealer-folder";
inline constexpr char kPrepareOption[] = "--prepare";
struct DealerStart {
  bool asked = false;
  bool prepareOnly = false;
  QString folder;
  datafolder::Report report;
};
// Reads the command line: whether it asks for the dealer's folder (and
// which folder that is), and for kPrepareOption.
DealerStart readDealerOptions(int argc, char** argv);
// Fills and sets up the dealer's folder when asked for (datafolder::prepare
// from the executable's folder). Needs no application.
void prepareDealerFolder(DealerStart& dealer);
// The same once the application is made, in a thread of its own: a set-up
// that takes longer than kProgressAfterMs (a long move) shows a progress
// window until it ends.
inline constexpr int kProgressAfterMs = 1000;
void prepareDealerFolderShowingProgress(DealerStart& dealer);
// The end of a start with kPrepareOption: what it prints; the exit status.
int endPrepare(const DealerStart& dealer);
// After the application is made: shows the set-up's notes, or its refusal
// (false: the program ends), and makes the folder the program folder.
bool useDealerFolder(const DealerStart& dealer);

// Takes the program folder's lock (datafolder::takeProgramLock), then shows
// the main menu (ModuleZQ::Main) and, once the menu has been drawn, removes
// the leftovers of earlier runs (removeLeftovers, removeCookieLeftovers).
// When another copy runs on the folder, this shows "Lotscope は既に起動して
// います。" and returns false, having changed nothing: the caller ends. A
// folder at the lock's name stops the start with a message naming it
// (false). Where the lock cannot be made at all (a read-only folder, with or
// without a killed copy's lock in it) the program starts all the same.
bool start();

// For tests: called by a starting copy between creating its lock file and
// locking it. Empty (the default): nothing is called.
using LockHook = datafolder::LockHook;
void setLockHook(LockHook hook);

// Settles the leftovers of earlier runs in `folder` (datafolder::sweep).
int removeLeftovers(const QString& folder);

inline constexpr int kCookieLeftoverAgeSeconds = 60;

// Removes, in the browser's profile folder, the cookie writer's temporary
// files (".cookies.txt.tmp-lotscope-XXXXXX") that a killed run left, once
// they are kCookieLeftoverAgeSeconds old: the folder is every copy's, on
// whatever program folder it runs, so a younger one may be in the writing.
// Returns the number of files removed.
int removeCookieLeftovers(const QString& browserFolder);

}  // namespace app
