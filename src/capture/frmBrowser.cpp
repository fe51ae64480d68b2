#include "capture/frmBrowser.h"

#include "core/frmZQ見積Menu.h"
#include "platform/twips.h"

#include <QLabel>
#include <QVBoxLayout>

frmBrowser::frmBrowser(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmBrowser");
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("ブラウザ"));
  twips::resizeClient(this, 12000, 9000);
  auto* lay = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("ブラウザは準備中です。"), this);
  note->setObjectName("Label1");
  note->setTextFormat(Qt::PlainText);
  lay->addWidget(note);
}

void frmBrowser::formLoad() {}

bool frmBrowser::formUnload() {
  // The main menu comes back, loaded anew.
  forms::FormInstance<frmZQ見積Menu>::instance()->showModeless();
  return true;
}
