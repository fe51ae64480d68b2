// The data folder's rules, each written once: where the dealer's folder
// lies, its first filling (a move from the folder beside the executable,
// where earlier versions kept the data), the creation and update of its
// databases from the schema texts compiled into the program, the folder's
// lock, the pictures a save stages, and the part's own scratch files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace datafolder {

// The lock file that marks the folder's running copy (and a start that is
// updating the folder's databases).
inline constexpr char kLockFileName[] = "Lotscope.lock";
// Written into a folder that a move fills file by file; removed last. A
// folder holding it is half filled.
inline constexpr char kMoveMarker[] = ".lotscope-move-in-progress";
// How long a lock file that nothing holds is left alone after it was
// written: a copy that is starting has created it and is about to lock it.
inline constexpr int kSettleSeconds = 3;
// How long a start waits for another start's update of the databases.
inline constexpr int kUpdateWaitSeconds = 120;

// ---- Pictures a save stages ----------------------------------------------

// The tag of a staged picture's name: "." + the picture's file name +
// ".new-" + six letters or digits.
inline constexpr char kStagedPictureTag[] = "new";
// Whether a file name (without folder) is a staged picture's: the staged
// form of a name "ZQ….Jpg" that the save gives.
bool isStagedPictureName(const QString& fileName);
// The picture file name (without folder) that a staged picture's name
// stands for (".ZQ1.Jpg.new-AbCdEf" gives "ZQ1.Jpg"); empty when the name
// is not of the staged form.
QString stagedPictureTarget(const QString& fileName);
// Removes every staged picture of the picture file `target` (a path): a
// save does so before it stages its own, so that an older staged picture
// never takes the place of the one it stores. The program holds its
// folder's lock for its life: no other copy stages there. Returns the
// number of files removed.
int removeStagedPictures(const QString& target);

// ---- Databases -----------------------------------------------------------

// A database's schema and default rows as SQL text; `name` is the
// database's base name ("ZQD97" for ZQD97.db).
struct Schema {
  QString name;
  QByteArray sql;
};
// The shipped databases' schemas, compiled into the program.
const QList<Schema>& shippedSchemas();
// The schemas of the "*.sql" files of a folder (for tests and tools).
QList<Schema> schemasIn(const QString& dir);

// What a set-up said: notes for the user (a copy made, an update that
// waits, a database that cannot be read), and the refusal or failure that
// stops the start (empty when it may go on).
struct Report {
  QStringList notes;
  QString error;
  bool updateWaits = false;
  bool ok() const { return error.isEmpty(); }
};

// Creates each missing database of `schemas` in `folder` and adds each
// table an existing one lacks (with its indexes, triggers and default
// rows), each in one transaction, under the folder's lock taken for this
// only. A database that lacks nothing is not opened for writing, and then
// no lock is taken. A database that cannot be read is never written or
// replaced (a note names it). Where the update cannot be taken (a
// read-only or full folder) one note says that it waits. While another
// start updates, this waits for it (by the clock); while a running copy
// holds the lock, nothing is updated. False when a database could not be
// made or updated (the reasons in the notes).
bool setupDatabases(const QString& folder, const QList<Schema>& schemas, Report& report);

// ---- The dealer's folder -------------------------------------------------

// $LOTSCOPE_HOME when set, else $XDG_DATA_HOME/lotscope/data when that is
// absolute, else ~/.local/share/lotscope/data; absolute (a relative one to
// the current folder), without a trailing separator. Empty when HOME is
// needed and not set.
QString dealerFolder();
// The folder of the running executable.
QString executableFolder();

// Whether a folder holds the move's marker (a folder half filled).
bool holdsMoveMarker(const QString& folder);

// Fills `folder` from `oldFolder` when `folder` is not complete (a database
// and no marker) and `oldFolder` holds a database: the set of files
// (databases with a journal a killed run left, pictures, staged pictures,
// ZQData.vsg, TITL.DAT, hyou.vsg) is copied, each copy compared with its
// original and synced before it takes its place; into a missing or empty
// folder in one rename of a stage beside it, otherwise with the marker
// written first, the databases last and the marker removed last. No file
// that exists is replaced; the old folder never changes. One move at a time
// (flock on the folder's parent, as earlier versions' scripts did); none
// while a copy runs on the old folder or its lock cannot be tested. Then
// the folder is made and its databases set up. The report's error holds a
// refusal.
Report prepare(const QString& oldFolder, const QString& folder,
               const QList<Schema>& schemas = shippedSchemas());

// The end of a set-up without a window: on success the notes on standard
// error and the folder as the last line on standard output (0); on a
// refusal its one line on standard error (1). Returns the exit status.
int printPrepared(const QString& folder, const Report& report);

// ---- The folder's lock ---------------------------------------------------

enum class Lock { Taken, Held, Folder, Unavailable };

// Takes `folder`'s lock for the program's life (released when the program
// ends; removed on a normal end). A lock file that no running copy holds
// belongs to none, whatever it says: it is taken over, except while it is
// younger than kSettleSeconds and names no ended process of this machine (a
// copy that is starting may have created it and not yet locked it), until
// then it is looked at again. While another start holds it for an update,
// this waits for it. Held: a running copy holds it. Folder: a folder stands
// at the lock's name. Unavailable: the lock cannot be made (a read-only
// folder).
Lock takeProgramLock(const QString& folder);
// Releases (and removes) the lock takeProgramLock took; the program's end
// does so by itself.
void releaseProgramLock();

// Removes, in `folder`, the files that the program itself stages or writes
// for a moment and that a killed run (or a power cut) leaves, each known by
// its exact form:
// - a staged picture whose target a stored estimate of the folder's
//   ZQD97.db names (by file name) is put in place, over any file of that
//   name; of several for one name the newest; the others are removed, as is
//   every staged picture no stored estimate names. While the database
//   cannot be read, every staged picture stays;
// - the safe writer's temporary files and the database set-up's scratch
//   files are removed.
// The folder is synced after. Returns the number of files removed.
int sweep(const QString& folder);

// ---- Seams for tests -----------------------------------------------------

// Called before each step that changes a file (a copy, a rename, a removal,
// a database's creation or update), with the step's name.
using StepHook = std::function<void(const char* step)>;
void setStepHook(StepHook hook);
// Called each time a wait on a lock or a marker goes round once more.
using RoundHook = std::function<void()>;
void setRoundHook(RoundHook hook);
// Called by a start between creating its lock file and locking it.
using LockHook = std::function<void()>;
void setLockHook(LockHook hook);

}  // namespace datafolder
