#include "masters/frm装備選択.h"

#include "platform/twips.h"

frm装備選択::frm装備選択(QWidget* parent) : forms::Form(parent) {
  setObjectName("frm装備選択");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("装備・付属品・仕様の設定"));
  twips::resizeClient(this, 9000, 7000);
}
