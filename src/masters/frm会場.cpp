/*
 * Builds the venue window: a grid of 50 rows by 10 columns with one fixed heading row and one
 * fixed heading column, and two buttons. Only "終了" gets a handler here, and it unloads the form.
 */
#include "masters/frm会場.h"

#include "platform/formkit.h"
#include "platform/twips.h"

frm会場::frm会場(QWidget* parent) : forms::Form(parent) {
  setObjectName("frm会場");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("ZQ会場"));
  twips::resizeClient(this, 9600, 6600);

  // A 120-twip margin on each side: 120 + 9360 leaves 120 of the 9600 width. The grid ends at
  // 5760, above the buttons at 5940.
  vsF = formkit::grid(this, "vsF", QStringLiteral("会場"), {120, 120, 9360, 5640});
  vsF->model()->setSize(50, 10);
  vsF->model()->setFixedRows(1);
  vsF->model()->setFixedCols(1);

  Command2 = formkit::button(this, "Command2", QStringLiteral("更新"), {6600, 5940, 1300, 450});
  Command1 = formkit::button(this, "Command1", QStringLiteral("終了"), {8040, 5940, 1300, 450});
  connect(Command1, &QPushButton::clicked, this, [this] { unload(); });
}
