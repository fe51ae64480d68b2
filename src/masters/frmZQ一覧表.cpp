#include "masters/frmZQ一覧表.h"

#include "core/frmZQ見積Menu.h"
#include "platform/twips.h"

frmZQ一覧表::frmZQ一覧表(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmZQ一覧表");
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("登録ﾃﾞｰﾀ一覧"));
  twips::resizeClient(this, 12000, 8000);
}

bool frmZQ一覧表::formUnload() {
  // The main menu comes back, loaded anew.
  forms::FormInstance<frmZQ見積Menu>::instance()->showModeless();
  return true;
}
