#include "estimate/frmZQ.h"

frmZQ::frmZQ(QWidget* parent) : ZQSheet(Mode::New, parent) {
  setWindowTitle(QStringLiteral("見積"));
}
