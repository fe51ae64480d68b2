// The files through which the estimate list hands its rows to the list
// printer, in the program folder: TITL.DAT (the title, one quoted line,
// Shift-JIS, CR LF) and hyou.vsg (the list grid in our grid file). Also the
// link to the list printer, which the program sets at start.
#pragma once

#include "platform/grid.h"

#include <QString>
#include <functional>

namespace ListHandOff {

// The list's title.
QString kTitle();  // "ZQ登録一覧表"

QString titlPath();  // <program folder>/TITL.DAT
QString hyouPath();  // <program folder>/hyou.vsg

// Writes TITL.DAT: a double quote, the title, a double quote, CR LF.
// Replaces an earlier file whole; false when it cannot be written.
bool writeTitl(const QString& title);
// Saves the list grid, header row and layout included; false on failure.
bool writeHyou(const grid::GridModel& m);

// Writes both files in that order; on a failure shows
// "一覧表印刷用のファイルを書き込めませんでした！", the name of the file that
// could not be written and why in Japanese (ディスクがいっぱいです。, ...),
// writes its path and the system's text to standard error, and returns
// false (the other file is not written after it).
bool writeAll(const grid::GridModel& m);

// The list printer: shows it modally, without an owner, and returns when it
// has closed. The program sets it at start; tests set their own.
using PrintAllHook = std::function<void()>;
void setPrintAll(PrintAllHook hook);
// Calls the hook; without one, says that the list printer is not available.
void showPrintAll();

}  // namespace ListHandOff
