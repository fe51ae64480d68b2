// The program's start: one running copy per program folder, the main menu,
// and the removal of what a run that was killed left behind.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace app {

// The lock file that marks the folder's running copy.
inline constexpr char kLockFileName[] = "Lotscope.lock";

// The command line's "--data-folder DIR" (or "--data-folder=DIR"): the
// program folder becomes DIR, made absolute, so that every path the program
// stores is whole. Without the option the folder stays the executable's.
// False, with the reason on standard error and the folder unchanged, when
// the option has no value or DIR is no folder.
bool useDataFolderOption(const QStringList& arguments);

// Takes the program folder's lock, then shows the main menu (ModuleZQ::Main)
// and, once the menu has been drawn, removes the leftovers of earlier runs
// (removeLeftovers, removeCookieLeftovers). The lock is an exclusive lock
// (flock) on the lock file, held until the program ends; only that hold
// tells a running copy. A lock file that nothing holds never blocks,
// whatever it holds (a killed copy's, an empty or garbled one, a process
// number another program has now): it is taken over, but only once it is
// neither empty nor younger than a few seconds (a copy that is starting may
// have created it and not yet locked it; until then it is looked at
// again), unless it names a process of this machine that has ended. A link at the lock's name (a dangling one
// too) is replaced. When another copy runs on the folder, this shows "Lotscope は既に起動しています。" and
// returns false, having changed nothing: the caller ends. A folder at the lock's name stops the start with a
// message naming it (false). Where the lock cannot be made at all (a read-only folder, with or without a
// killed copy's lock in it) the program starts all the same.
bool start();

// For tests: called by a starting copy between creating its lock file and
// locking it. Empty (the default): nothing is called.
using LockHook = std::function<void()>;
void setLockHook(LockHook hook);

// Settles, in `folder`, the files that the program itself stages and that
// a killed run (or a power cut) leaves, each known by its exact form:
// - a picture staged for a save (".ZQ….Jpg.new-XXXXXX") whose file name a
//   stored estimate of the folder's ZQD97.db names (by name: stored paths
//   are whole and may name an earlier folder) is put in place, over any
//   file of that name (a deleted estimate's picture may stand there); of
//   several that stand for one name the newest; the others are removed,
//   as is every staged picture that no stored estimate names. While the
//   database cannot be read, every staged picture stays;
// - the safe writer's temporary files (".<name>.tmp-lotscope-XXXXXX") are
//   removed.
// Moved-aside pictures (".….old-XXXXXX") stay: one may hold a stored
// estimate's only earlier picture. The folder is synced after. Returns the
// number of files removed.
int removeLeftovers(const QString& folder);

inline constexpr int kCookieLeftoverAgeSeconds = 60;

// Removes, in the browser's profile folder, the cookie writer's temporary
// files (".cookies.txt.tmp-lotscope-XXXXXX") that a killed run left, once
// they are kCookieLeftoverAgeSeconds old: the folder is every copy's, on
// whatever program folder it runs, so a younger one may be in the writing.
// Returns the number of files removed.
int removeCookieLeftovers(const QString& browserFolder);

}  // namespace app
