// What the grid exporters share: their outcome, the progress window's
// lifetime, and the checks made on the chosen file.
#pragma once

#include "platform/grid.h"

#include <QString>
#include <memory>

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
inline Outcome failed(const QString& file, const QString& why) {
  return {Result::Failed, file, why};
}

// An existing file marked read-only (whoever runs the program): it is never
// replaced.
bool isReadOnly(const QString& path);
// Asks before a file of that name is replaced (the save dialog does not
// ask); true when there is none or the user agreed.
bool mayReplace(const QString& path);
// The "cannot replace" outcome for such a file.
Outcome readOnlyFailure(const QString& path);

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
