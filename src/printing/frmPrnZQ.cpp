#include "printing/frmPrnZQ.h"

#include "platform/twips.h"

#include <QTimer>

frmPrnZQ::frmPrnZQ(QWidget* parent) : forms::Form(parent) {
  setObjectName(QStringLiteral("frmPrnZQ"));
  setWindowTitle(QStringLiteral("見積/契約印刷"));
  twips::resizeClient(this, 6000, 4000);
}

std::vector<int16_t>& frmPrnZQ::openedModes() {
  static std::vector<int16_t> modes;
  return modes;
}

void frmPrnZQ::formLoad() {
  openedModes().push_back(OpMode);
  // Nothing to print yet: the window closes once its modal loop runs.
  QTimer::singleShot(0, this, [this] { close(); });
}
