/*
 * Builds the row-and-column size dialog and carries typed sizes to the grid given through setGrid.
 * Each showing fills the two boxes from the grid's current row and column. The event filter turns
 * key presses in the boxes into the numeric codes that Text1_KeyPress and Text2_KeyPress expect,
 * and both hand them to keyPress. keyPress lets the library's numeric key check handle ordinary
 * keys and, on Enter, checks the whole text with sizeValue before writing one size or all of them.
 * Without a grid the boxes keep their text and Enter only beeps.
 */
#include "printing/dlgRowCol.h"

#include "core/myLib.h"
#include "platform/grid.h"
#include "platform/guard.h"
#include "platform/keynav.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Adds a caption and a text box to the group, in twips within it. The caption sits 40 twips below
// the box's top, and it is the box's buddy, so the caption names the box.
QLineEdit* sizeBox(QWidget* parent, const char* name, const char* caption, double top) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  twips::place(label, 120, top + 40, 1000, 255);
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setAccessibleName(QString::fromUtf8(caption));
  label->setBuddy(box);
  twips::place(box, 1200, top, 1200, 330);
  return box;
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, double left, double top) {
  auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setAccessibleName(QString::fromUtf8(caption));
  twips::place(b, left, top, 1300, 300);
  return b;
}

}  // namespace

dlgRowCol::dlgRowCol(QWidget* parent) : forms::Form(parent) {
  setObjectName(QStringLiteral("dlgRowCol"));
  setWindowTitle(QStringLiteral("行・列の設定"));
  twips::resizeClient(this, 2900, 3000);

  auto* rowFrame = new QGroupBox(QStringLiteral("行"), this);
  twips::place(rowFrame, 120, 60, 2660, 1140);
  Text1 = sizeBox(rowFrame, "Text1", "行の高さ", 300);
  Option1 = option(rowFrame, "Option1", "全ての行", 120, 740);
  Option2 = option(rowFrame, "Option2", "ｶﾚﾝﾄ行", 1380, 740);

  auto* colFrame = new QGroupBox(QStringLiteral("列"), this);
  twips::place(colFrame, 120, 1320, 2660, 1140);
  Text2 = sizeBox(colFrame, "Text2", "列の幅", 300);
  Option3 = option(colFrame, "Option3", "全ての列", 120, 740);
  Option4 = option(colFrame, "Option4", "ｶﾚﾝﾄ列", 1380, 740);
  // Each pair of options is grouped for keyboard travel separately, so the row choice and the
  // column choice stay independent.
  keynav::tabToCheckedChoice({Option1, Option2});
  keynav::tabToCheckedChoice({Option3, Option4});

  Command1 = new QPushButton(QStringLiteral("閉じる"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAccessibleName(QStringLiteral("閉じる"));
  twips::place(Command1, 1560, 2540, 1200, 375);
  setCancelButton(Command1);

  // The filter sees the boxes' keys before the line edits do, so a key it swallows never reaches
  // the text.
  Text1->installEventFilter(this);
  Text2->installEventFilter(this);
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void dlgRowCol::formLoad() {
  // The starting choice is the current row and the current column; because closing only hides the
  // dialog, later showings keep whatever the user picked.
  Option2->setChecked(true);
  Option4->setChecked(true);
}

bool dlgRowCol::formUnload() {
  // Hiding instead of unloading keeps the widgets and the option choices for the next showing.
  hide();
  return false;
}

void dlgRowCol::showEvent(QShowEvent* e) {
  forms::Form::showEvent(e);
  // The boxes are refilled at each showing under the guard, so an error while reading the grid is
  // reported without stopping the showing.
  ui::guarded("Form_Activate", [this] { Form_Activate(); });
  // In front of the list printer and active at every showing, also once the
  // window system has put it on screen: a window manager may map a dialog
  // shown again behind its owner, which then seems to hang.
  raise();
  activateWindow();
  // The zero-delay timer repeats the raise after the event loop has run once; the visibility check
  // skips it when the dialog was hidden again in between.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    raise();
    activateWindow();
  });
}

void dlgRowCol::Form_Activate() {
  if (!grid_) return;
  // A negative size from the model is shown as the grid's default: a row height of -1, for
  // example, shows kDefaultRowHeight as a number.
  auto size = [](int tw, int def) { return QString::number(tw < 0 ? def : tw); };
  const int r = grid_->row(), c = grid_->col();
  // With no current row (row < 0) the box is emptied, so Enter then beeps until a value is typed.
  Text1->setText(r >= 0 ? size(grid_->model()->rowHeight(r), grid::kDefaultRowHeight) : QString());
  Text2->setText(c >= 0 ? size(grid_->model()->colWidth(c), grid::kDefaultColWidth) : QString());
}

std::optional<int> dlgRowCol::sizeValue(const QString& text) {
  // At most nine half-width digits, so toInt cannot overflow an int. The range check then rejects
  // anything above 32767, such as "40000"; leading zeros pass, so "0007" gives 7.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int v = text.toInt();
  if (v < 0 || v > 32767) return std::nullopt;
  return v;
}

bool dlgRowCol::keyPress(QLineEdit* box, int key, bool rows) {
  int16_t code = static_cast<int16_t>(key);
  int32_t lower = 0, upper = 32767;
  // When the check reports the key handled, it is swallowed; the bounds 0..32767 match sizeValue's
  // range.
  if (myLib::puf_NumKeyCheck(box, code, lower, upper)) return true;
  // Only Enter (13) goes on; any other key the check let through is typed normally.
  if (code != 13) return false;
  // Enter: the box's text is checked again, since a paste or a digit typed
  // before others bypasses the key filter.
  const auto v = sizeValue(box->text());
  if (!v || !grid_) {
    ui::beep();
    return true;
  }
  // With the "all" option, every row from 0 to rows()-1 gets the size; otherwise only the current
  // row does, and nothing happens when there is none, though Enter is still swallowed.
  if (rows) {
    if (Option1->isChecked()) {
      for (int r = 0; r < grid_->rows(); ++r) grid_->setRowHeight(r, *v);
    } else if (grid_->row() >= 0) {
      grid_->setRowHeight(grid_->row(), *v);
    }
  } else {
    if (Option3->isChecked()) {
      for (int c = 0; c < grid_->cols(); ++c) grid_->setColWidth(c, *v);
    } else if (grid_->col() >= 0) {
      grid_->setColWidth(grid_->col(), *v);
    }
  }
  return true;
}

bool dlgRowCol::Text1_KeyPress(int key) { return keyPress(Text1, key, true); }
bool dlgRowCol::Text2_KeyPress(int key) { return keyPress(Text2, key, false); }

void dlgRowCol::Command1_Click() { hide(); }

bool dlgRowCol::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (o == Text1 || o == Text2)) {
    const auto* k = static_cast<QKeyEvent*>(e);
    // Keys become codes: Enter 13, Backspace 8, and any printable character its first UTF-16 unit.
    // Control characters and DEL (127) give 0.
    int key = 0;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
      key = 13;
    else if (k->key() == Qt::Key_Backspace)
      key = 8;
    else if (!k->text().isEmpty() && k->text()[0].unicode() >= 32 && k->text()[0].unicode() != 127)
      key = k->text()[0].unicode();
    // Keys that type nothing (arrows, Delete, shortcuts such as paste) pass.
    if (key == 0) return false;
    // If the handler fails before it returns, swallow stays false and the key reaches the box.
    bool swallow = false;
    ui::guarded(o == Text1 ? "Text1_KeyPress" : "Text2_KeyPress",
                [&] { swallow = o == Text1 ? Text1_KeyPress(key) : Text2_KeyPress(key); });
    return swallow;
  }
  return forms::Form::eventFilter(o, e);
}
