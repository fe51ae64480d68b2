// The program's start: one running copy per program folder, the main menu,
// and the removal of what a run that was killed left behind.
#pragma once

#include <QString>
#include <QStringList>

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
// (removeLeftovers, removeCookieLeftovers). The lock is held until the
// program ends. A lock file that no running copy holds never blocks,
// whatever it holds (a killed copy's, an empty or garbled one): it is taken
// over. When another copy
// runs on the folder, this shows "Lotscope は既に起動しています。" and
// returns false, having changed nothing: the caller ends. Where the lock
// cannot be made at all (a read-only folder, with or without a killed
// copy's lock in it) the program starts all the same.
bool start();

// Removes, in `folder`, only files that the program itself stages and that
// a killed run leaves: pictures staged for a save (".ZQ….Jpg.new-XXXXXX")
// and the safe writer's temporary files (".<name>.tmp-lotscope-XXXXXX"),
// each by its exact form. Moved-aside pictures (".….old-XXXXXX") stay: one
// may hold a stored estimate's only earlier picture. Returns the number of
// files removed.
int removeLeftovers(const QString& folder);

inline constexpr int kCookieLeftoverAgeSeconds = 60;

// Removes, in the browser's profile folder, the cookie writer's temporary
// files (".cookies.txt.tmp-lotscope-XXXXXX") that a killed run left, once
// they are kCookieLeftoverAgeSeconds old: the folder is every copy's, on
// whatever program folder it runs, so a younger one may be in the writing.
// Returns the number of files removed.
int removeCookieLeftovers(const QString& browserFolder);

}  // namespace app
