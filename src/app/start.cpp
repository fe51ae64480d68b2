#include "app/start.h"

#include "core/ModuleZQ.h"
#include "estimate/ZQSave.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTimer>
#include <memory>

namespace app {

namespace {

// The folder's lock, held for the program's life.
std::unique_ptr<QLockFile>& heldLock() {
  static std::unique_ptr<QLockFile> lock;
  return lock;
}

}  // namespace

bool start() {
  auto lock = std::make_unique<QLockFile>(progdir::path(QString::fromLatin1(kLockFileName)));
  // No staleness by age: only an owner that is no longer running gives its
  // lock up, however long the program has run.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    heldLock() = std::move(lock);
  } else if (lock->error() == QLockFile::LockFailedError) {
    ui::msgBox(QStringLiteral("Lotscope は既に起動しています。"), ui::vbOKOnly + ui::vbInformation);
    return false;
  }
  // Otherwise the lock cannot be made (a read-only folder, where nothing
  // can be saved either): the program runs without it.

  ModuleZQ::Main();
  // After the menu's first drawing, so that the start is not held up.
  const QString folder = progdir::folder();
  QTimer::singleShot(0, [folder] { removeLeftovers(folder); });
  return true;
}

int removeLeftovers(const QString& folder) {
  int removed = 0;
  const QDir dir(folder);
  const QStringList names = dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (!ZQSave::isStagedPictureName(name) && !safefile::isTemporaryName(name)) continue;
    if (QFile::remove(dir.filePath(name))) ++removed;
  }
  return removed;
}

}  // namespace app
