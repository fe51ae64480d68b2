/*
 * Turns an error caught by guarded into what the user is told. describeRuntimeError and
 * describeDatabaseError pick a Japanese sentence for a runtime error number or a SQLite result
 * code. showHandlerError adds the procedure name and the number, and shows the result through
 * msgBox, so a test's message box handler receives it too.
 */
#include "platform/guard.h"

#include "platform/msgbox.h"

#include <cstdio>

namespace ui {

QString describeRuntimeError(int number) {
  switch (number) {
    case vb::kErrInvalidCall:
      return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case vb::kErrOverflow:
      return QStringLiteral("オーバーフローしました。");
    case vb::kErrTypeMismatch:
      return QStringLiteral("型が一致しません。");
    default:
      return QStringLiteral("実行時エラーが発生しました。");
  }
}

QString describeDatabaseError(int code) {
  // Extended result codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266
  // & 0xFF is 10, which gives the disk error sentence.
  switch (code & 0xFF) {  // the primary result code
    case 5:               // SQLITE_BUSY
    case 6:               // SQLITE_LOCKED
      return QStringLiteral("データベースがほかで使用中です。");
    case 8:  // SQLITE_READONLY
      return QStringLiteral("データベースに書き込めません（読み取り専用です）。");
    case 10:  // SQLITE_IOERR
      return QStringLiteral("データベースの読み書き中にディスクのエラーが発生しました。");
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
      return QStringLiteral("データベースが壊れているか、データベースではありません。");
    case 13:  // SQLITE_FULL
      return QStringLiteral("ディスクがいっぱいです。");
    case 14:  // SQLITE_CANTOPEN
      return QStringLiteral("データベースを開けません。");
    case 19:  // SQLITE_CONSTRAINT
      return QStringLiteral("データベースに書き込めない値があります。");
    case 1:  // SQLITE_ERROR: a missing table or column among others
      return QStringLiteral("データベースの表または列がないか、処理できません。");
    default:
      return QStringLiteral("データベースの処理に失敗しました。");
  }
}

QString describeOtherError() { return QStringLiteral("予期しないエラーが発生しました。"); }

void showHandlerError(const char* procedure, int number, const QString& shown, const char* detail) {
  const QString proc = QString::fromUtf8(procedure) + QStringLiteral("_Err");
  // For procedure "cmdSave" and number 13 this is "(ErrNo:13 cmdSave_Err)"; with number 0 it is
  // only "(cmdSave_Err)".
  const QString where =
      number != 0 ? QStringLiteral("(ErrNo:%1 %2)").arg(number).arg(proc) : QStringLiteral("(%1)").arg(proc);
  // A null detail is written as empty, and the flush puts the line out before the modal box starts
  // to wait.
  std::fprintf(stderr, "%s (%d): %s\n", proc.toUtf8().constData(), number, detail ? detail : "");
  std::fflush(stderr);
  msgBox(QStringLiteral("処理中にエラーが発生したため、処理を中止しました！%1\n%2").arg(where, shown),
         vbOKOnly + vbExclamation);
}

}  // namespace ui
