// What the grid exporters share: their outcome, the progress window's
// lifetime, and the checks made on the chosen file.
#pragma once

#include "platform/grid.h"

#include <QString>
#include <memory>
#include <optional>

class frmGage;

namespace gridexport {

enum class Result { Written, Cancelled, Failed };

struct Outcome {
  Result result = Result::Cancelled;
  QString file;   // the file written (or that failed)
  QString error;  // why it failed, in Japanese
  bool written() const { return result == Result::Written; }
};

inline Outcome cancelled() { return {Result::Cancelled, {}, {}}; }
inline Outcome failed(const QString& file, const QString& why) { return {Result::Failed, file, why}; }

// The file name with its last extension made `ext` (given without the
// point): a name whose last extension is already `ext` in any letter case
// stays as it is; a name without an extension gets "." + ext. Only the file
// name's own extension counts, never a point in a folder name, and the
// point that starts a hidden file's name begins no extension.
QString withExtension(const QString& name, const QString& ext);

// An existing file marked read-only (whoever runs the program): it is never
// replaced.
bool isReadOnly(const QString& path);

// Before anything is written: a file that cannot be written at all (its
// folder is missing, a folder has its name, or it is read-only) gives the
// failure at once, without a question; otherwise one question, whether to
// create the file when there is none or to replace the one there is.
// Cancelled when the user says no.
std::optional<Outcome> askBeforeWriting(const QString& path);

// Why a write to `path` failed, in Japanese ("ディスクがいっぱいです。", ...):
// from the system's error number `err` when it is known (0 when not), else
// from what the file's folder shows, else a plain "could not write".
QString writeFailureCause(const QString& path, int err);

// The failure of a write to `path`, worded by its cause in Japanese: from
// the system's error number `err` when it is known (0 when not), else from
// what the file's folder shows. `detail` (the text of Qt or of the workbook
// library) goes to standard error, not to the user.
Outcome writeFailure(const QString& path, int err, const QString& detail);

// The progress window, shown for the lifetime of the object and unloaded
// on every path.
class Progress {
 public:
  explicit Progress(const QString& status);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Cell k of total (k from 0): the bar shows k / total * 100.
  void cell(long long k, long long total);
  void setStatus(const QString& text);

 private:
  frmGage* gage_;
};

// Row and column counts cut down to what the grid holds (negative counts
// give 0).
int clampRows(const grid::GridModel& g, int rows);
int clampCols(const grid::GridModel& g, int cols);

}  // namespace gridexport
