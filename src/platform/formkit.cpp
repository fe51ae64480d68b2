/*
 * Builds the controls of a form. Each builder makes one control, sets its object name and usually
 * its accessible name, and places it at a twips rectangle through place. The free builders take
 * that rectangle directly. PixelGrid's builders take pixel-grid coordinates and turn them into
 * twips with px. Where a height of 0 or less is given, they use the grid's usual height for that
 * kind of control, then call the free builder of the same name or place the control themselves.
 */
#include "platform/formkit.h"

#include "platform/controls.h"
#include "platform/grid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace formkit {

// indexed("Price", 3) gives "Price_3"; the index is written in decimal, unpadded.
QString indexed(const char* name, int index) {
  return QStringLiteral("%1_%2").arg(QString::fromUtf8(name)).arg(index);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const twips::Rect& r) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  place(b, r);
  return b;
}

QLabel* caption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy,
                const twips::Rect& r) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  place(l, r);
  // With no buddy the label is only placed, and no control is named by it.
  if (buddy) {
    l->setBuddy(buddy);
    // A PlainLabel keeps its accessible name (the value it shows) and takes the text as its
    // caption. Any other buddy takes the text as its name only while it has none, so a name set
    // earlier stands.
    if (auto* value = qobject_cast<ctl::PlainLabel*>(buddy))
      value->setCaption(text);
    else if (buddy->accessibleName().isEmpty())
      buddy->setAccessibleName(text);
  }
  return l;
}

QLabel* framedCaption(QWidget* parent, const QString& text, QWidget* box, const twips::Rect& r) {
  auto* f = new ctl::Frame3D(parent);
  place(f, r);
  // The label is the frame's sibling, not its child, and is made after it, so it lies over the
  // frame and clicks pass through it.
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  const int line = f->lineWidth();
  // The label fills the frame inside its border: a frame at 0,0,100,20 with line width 2 gives
  // 2,2,96,16. The frame's geometry is read now, so the frame must already be placed.
  l->setGeometry(f->geometry().adjusted(line, line, -line, -line));
  l->setBuddy(box);
  // Unlike caption, this replaces any accessible name the box had.
  box->setAccessibleName(text);
  return l;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, const twips::Rect& r) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(name);
  place(t, r);
  return t;
}

QComboBox* listCombo(QWidget* parent, const QString& name, const twips::Rect& r) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  // Removing the completer stops typed text from being completed from the list.
  c->setCompleter(nullptr);
  place(c, r);
  return c;
}

QComboBox* completingCombo(QWidget* parent, const QString& name, const twips::Rect& r) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  // The completer an editable QComboBox makes for itself is kept, so typing completes from the
  // items.
  place(c, r);
  return c;
}

grid::Grid* grid(QWidget* parent, const QString& name, const QString& accessibleName, const twips::Rect& r) {
  auto* g = new grid::Grid(parent);
  g->setObjectName(name);
  g->setAccessibleName(accessibleName);
  place(g, r);
  return g;
}

QWidget* tabPage(QTabWidget* tabs, const QString& name, const QString& title) {
  auto* p = new QWidget;
  p->setObjectName(name);
  p->setAccessibleName(title);
  tabs->addTab(p, title);
  return p;
}

// ------------------------------------------------------------ pixel grid

namespace {
// orUsual(0, 22) gives 22 and orUsual(30, 22) gives 30; a negative height also falls back.
double orUsual(double h, double usual) { return h > 0 ? h : usual; }
}  // namespace

QLabel* PixelGrid::caption(QWidget* parent, const QString& name, const QString& text, QWidget* buddy,
                           double x, double y, double w, double h) const {
  return formkit::caption(parent, name, text, buddy, px(x, y, w, orUsual(h, labelHeight)));
}

ctl::PlainLabel* PixelGrid::valueLabel(QWidget* parent, const QString& name, double x, double y, double w,
                                       double h) const {
  auto* l = new ctl::PlainLabel(QString(), parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setSelectable(true);
  at(l, x, y, w, orUsual(h, labelHeight));
  return l;
}

ctl::NumberBox* PixelGrid::numberBox(QWidget* parent, const QString& name, double x, double y, double w,
                                     double h) const {
  auto* b = new ctl::NumberBox(parent);
  b->setObjectName(name);
  // With numberFormat null the box keeps its own display format.
  if (numberFormat) b->setDisplayFormat(QString::fromUtf8(numberFormat));
  at(b, x, y, w, orUsual(h, boxHeight));
  return b;
}

QLineEdit* PixelGrid::lineEdit(QWidget* parent, const QString& name, double x, double y, double w,
                               double h) const {
  return formkit::lineEdit(parent, name, px(x, y, w, orUsual(h, boxHeight)));
}

QComboBox* PixelGrid::listCombo(QWidget* parent, const QString& name, double x, double y, double w,
                                double h) const {
  auto* c = formkit::listCombo(parent, name, px(x, y, w, orUsual(h, comboHeight)));
  // A comboRows of 0 or less leaves Qt's own number of visible items.
  if (comboRows > 0) c->setMaxVisibleItems(comboRows);
  return c;
}

QComboBox* PixelGrid::completingCombo(QWidget* parent, const QString& name, double x, double y, double w,
                                      double h) const {
  auto* c = formkit::completingCombo(parent, name, px(x, y, w, orUsual(h, comboHeight)));
  if (comboRows > 0) c->setMaxVisibleItems(comboRows);
  return c;
}

QPushButton* PixelGrid::button(QWidget* parent, const QString& name, const QString& caption, double x,
                               double y, double w, double h) const {
  return formkit::button(parent, name, caption, px(x, y, w, orUsual(h, buttonHeight)));
}

QGroupBox* PixelGrid::titledGroup(QWidget* parent, const QString& name, const QString& title, double x,
                                  double y, double w, double h) const {
  auto* g = new QGroupBox(title, parent);
  g->setObjectName(name);
  g->setFlat(true);
  // The height is used as given: groups and grids have no usual height.
  at(g, x, y, w, h);
  return g;
}

grid::Grid* PixelGrid::grid(QWidget* parent, const QString& name, const QString& accessibleName, double x,
                            double y, double w, double h) const {
  return formkit::grid(parent, name, accessibleName, px(x, y, w, h));
}

}  // namespace formkit
