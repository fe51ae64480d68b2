#include "masters/frm会場.h"

#include "platform/twips.h"

frm会場::frm会場(QWidget* parent) : forms::Form(parent) {
  setObjectName("frm会場");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("ZQ会場"));
  twips::resizeClient(this, 9600, 6600);

  vsF = new grid::Grid(this);
  vsF->setObjectName("vsF");
  vsF->setAccessibleName(QStringLiteral("会場"));
  vsF->model()->setSize(50, 10);
  vsF->model()->setFixedRows(1);
  vsF->model()->setFixedCols(1);
  twips::place(vsF, 120, 120, 9360, 5640);

  Command2 = new QPushButton(QStringLiteral("更新"), this);
  Command2->setObjectName("Command2");
  twips::place(Command2, 6600, 5940, 1300, 450);
  Command1 = new QPushButton(QStringLiteral("終了"), this);
  Command1->setObjectName("Command1");
  twips::place(Command1, 8040, 5940, 1300, 450);
  connect(Command1, &QPushButton::clicked, this, [this] { unload(); });
}
