#include "platform/guard.h"

#include "platform/msgbox.h"

namespace ui {

void showHandlerError(const char* procedure, int number, const char* what) {
  const QString proc = QString::fromUtf8(procedure) + QStringLiteral("_Err");
  const QString where = number != 0 ? QStringLiteral("(ErrNo:%1 %2)").arg(number).arg(proc)
                                    : QStringLiteral("(%1)").arg(proc);
  msgBox(QStringLiteral("処理中にエラーが発生したため、処理を中止しました！%1\n%2")
             .arg(where, QString::fromUtf8(what)),
         vbOKOnly + vbExclamation);
}

}  // namespace ui
