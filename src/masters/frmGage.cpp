/*
 * A small tool window that shows a status line and a 0 to 100 progress bar inside a 3D panel, all
 * laid out in twips. setProgress and setStatus repaint immediately rather than waiting for the
 * event loop. setProgress skips the repaint when the value is unchanged.
 */
#include "masters/frmGage.h"

#include "platform/twips.h"

frmGage::frmGage(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmGage");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
  setWindowTitle(QString());
  twips::resizeClient(this, 4800, 1200);
  SSPanel1 = new ctl::Panel3D(this);
  SSPanel1->setObjectName("SSPanel1");
  twips::place(SSPanel1, 60, 60, 4680, 1080);
  lbl_Mess = new ctl::PlainLabel(QString(), SSPanel1);
  lbl_Mess->setObjectName("lbl_Mess");
  twips::place(lbl_Mess, 120, 120, 4440, 330);
  ProgressBar1 = new QProgressBar(SSPanel1);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setAccessibleName(QStringLiteral("進行状況"));
  twips::place(ProgressBar1, 120, 540, 4440, 360);
}

void frmGage::setProgress(int percent) {
  if (ProgressBar1->value() == percent) return;
  ProgressBar1->setValue(percent);
  ProgressBar1->repaint();
}

void frmGage::setStatus(const QString& text) {
  lbl_Mess->setText(text);
  lbl_Mess->setAccessibleName(text);
  lbl_Mess->repaint();
}
