#include "platform/formkit.h"

#include "platform/controls.h"
#include "platform/grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace formkit {

QString indexed(const char* name, int index) {
  return QStringLiteral("%1_%2").arg(QString::fromUtf8(name)).arg(index);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption,
                    const twips::Rect& r) {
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
  if (buddy) {
    l->setBuddy(buddy);
    if (auto* value = qobject_cast<ctl::PlainLabel*>(buddy))
      value->setCaption(text);
    else if (buddy->accessibleName().isEmpty())
      buddy->setAccessibleName(text);
  }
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
  c->setCompleter(nullptr);
  place(c, r);
  return c;
}

grid::Grid* grid(QWidget* parent, const QString& name, const QString& accessibleName,
                 const twips::Rect& r) {
  auto* g = new grid::Grid(parent);
  g->setObjectName(name);
  g->setAccessibleName(accessibleName);
  place(g, r);
  return g;
}

}  // namespace formkit
