// Replacing a file whole: the new content goes to a temporary file beside
// the target, every write and the sync to the disk are checked, and only
// then is the temporary file renamed over the target. A failure at any step
// (a full disk, a file size limit, a folder that cannot be written) removes
// the temporary file and leaves the old file exactly as it was.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

namespace safefile {

// Writes `data` as the whole content of `path`. The new file gets
// `permissions` when given (the browser's cookie file stays its owner's
// alone), otherwise those of the file it replaces, or the usual ones of a
// new file (0666 less the umask). A link at `path` is replaced by the file,
// not followed. An existing file that this user may not write is refused,
// as is a folder. True once the new file is in place; on false the old file
// is unchanged, `error` (when given) holds the cause, errno its error
// number, and the cause is also written to standard error with the path.
bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Syncs a file that another library has written to the disk, before its
// caller renames it into place. False, with the cause (and errno), when it
// fails.
bool sync(const QString& path, QString* error = nullptr);

// Syncs a folder's entries to the disk (fsync on the folder), so that a
// rename or a removal in it outlasts a power cut. False when it fails.
bool syncFolder(const QString& folder);
// For tests: called with the folder at each syncFolder (also write()'s).
// Empty (the default): nothing is called.
using FolderSyncHook = std::function<void(const QString& folder)>;
void setFolderSyncHook(FolderSyncHook hook);

// The name of a temporary file for `target` in its folder, as write() names
// them: "." + the target's file name + ".tmp-lotscope-" + six letters or
// digits. With `placeholder` the six characters are "XXXXXX" (for
// QTemporaryFile, which fills in letters).
QString temporaryName(const QString& target, bool placeholder = false);
// Whether a file name (without folder) has exactly that form, so that only
// the program's own leftovers are ever removed.
bool isTemporaryName(const QString& fileName);

}  // namespace safefile
