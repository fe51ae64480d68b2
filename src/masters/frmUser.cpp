#include "masters/frmUser.h"

#include "platform/twips.h"

frmUser::frmUser(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmUser");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("ﾕｰｻﾞｰ登録"));
  twips::resizeClient(this, 7000, 6000);
}

bool frmUser::formUnload() {
  USEROK = false;
  return true;
}
