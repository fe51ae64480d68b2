#include "estimate/frmZQ2.h"

const char* const frmZQ2::kServiceName = "オークション";

frmZQ2::frmZQ2(QWidget* parent) : ZQSheet(Mode::Stored, parent) {
  setWindowTitle(QString::fromUtf8(kServiceName) + QStringLiteral("見積内容確認"));
}
