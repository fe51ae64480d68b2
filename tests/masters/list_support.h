// What the estimate-list tests share: a program folder with ZQD97.db built
// from data/ZQD97.sql, estimates written with bound values, the list opened
// as the menu opens it, and a recorder for the list printer's link.
#pragma once

#include "core/frmZQ見積Menu.h"
#include "masters/ListHandOff.h"
#include "masters/ZQ一覧表.h"
#include "masters/frmZQ一覧表.h"
#include "platform/database.h"
#include "platform/forms.h"
#include "input_support.h"
#include "modal_support.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QAbstractButton>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace testing_support::list {

using testing_support::ModalDriver;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

// The seven tables an estimate's delete touches.
inline const QStringList& deletedTables() {
  static const QStringList t = {"ZQ見積", "ZQ顧客", "D下取", "D仕様", "D加修", "D装備", "D費用"};
  return t;
}

// Presses `key` on `window` as the window system does: the press goes to
// `window`; when the key opens a modal window the release goes to that
// window while it is open, and `answer` then closes it (without an answer a
// modal window is a failure and is closed). Every key of a test takes this
// one road, so that no key differs from another in how it was sent. Whether
// a modal window opened (without one the release goes back to `window`).
inline bool pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods,
                     const std::function<void(QWidget*)>& answer) {
  ModalDriver on([&](QWidget* m) {
    QTest::keyRelease(m->windowHandle(), key, mods);
    if (answer) {
      answer(m);
    } else {
      ADD_FAILURE() << "a modal window opened: " << m->metaObject()->className();
      m->close();
    }
  });
  QPointer<QWidget> target(window);
  QTest::keyPress(window->windowHandle(), key, mods);
  // The key may have closed the window (F10).
  if (!on.seen() && target && target->windowHandle()) QTest::keyRelease(target->windowHandle(), key, mods);
  return on.seen();
}
inline bool pressIntoModal(QWidget* window, Qt::Key key, const std::function<void(QWidget*)>& answer) {
  return pressKey(window, key, Qt::NoModifier, answer);
}

// A click on a cell of the list, as the user makes it.
inline void clickCell(frmZQ一覧表* f, int row, int col) {
  f->FGrid->scrollTo(f->FGrid->model()->index(row, col));
  const QRect r = f->FGrid->visualRect(f->FGrid->model()->index(row, col));
  ASSERT_TRUE(r.isValid()) << row << "," << col;
  QTest::mouseClick(f->FGrid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}
// The same click delivered to the list's window.
inline void clickCellThroughWindow(frmZQ一覧表* f, int row, int col) {
  f->FGrid->scrollTo(f->FGrid->model()->index(row, col));
  const QRect r = f->FGrid->visualRect(f->FGrid->model()->index(row, col));
  ASSERT_TRUE(r.isValid()) << row << "," << col;
  QTest::mouseClick(f->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    f->FGrid->viewport()->mapTo(f, r.center()));
}
// The rows the grid shows highlighted.
inline std::vector<int> highlighted(frmZQ一覧表* f) {
  std::vector<int> rows;
  for (const QModelIndex& i : f->FGrid->selectionModel()->selectedRows()) rows.push_back(i.row());
  return rows;
}

// A key pressed and released as the window system delivers it: to the
// list's window, which hands it to its focused control; the key is to open
// no modal window.
inline void press(frmZQ一覧表* f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  pressKey(f, key, mods, {});
}

// Column c of every data row.
inline QStringList column(frmZQ一覧表* f, int c) {
  QStringList out;
  for (int r = 1; r < f->FGrid->rows(); ++r) out << f->FGrid->text(r, c);
  return out;
}

// Opens the list as the menu does (modeless) and makes it the active window.
inline frmZQ一覧表* openList() {
  frmZQ一覧表* f = forms::FormInstance<frmZQ一覧表>::instance();
  f->showModeless();
  QApplication::setActiveWindow(f);
  EXPECT_TRUE(QTest::qWaitForWindowActive(f));
  f->FGrid->setFocus();
  return f;
}

class ListFixture : public ::testing::Test {
 protected:
  void SetUp() override { zq_ = dir_.createDatabase("ZQD97"); }
  void TearDown() override {
    ListHandOff::setPrintAll({});
    forms::FormInstance<frmZQ一覧表>::unload();
    testing_support::flushEvents();
    forms::FormInstance<frmZQ見積Menu>::unload();
    testing_support::flushEvents();
  }

  // An estimate: header columns as given (bound), plus rows in every
  // detail table; a customer row unless `customer` is null.
  void addEstimate(int id, const QMap<QString, vb::Variant>& header, const QString& customer = QString()) {
    db::Database d(zq_);
    QStringList cols{"\"ID\""}, marks{"?1"};
    std::vector<vb::Variant> args{vb::Variant(id)};
    for (auto it = header.begin(); it != header.end(); ++it) {
      cols << "\"" + it.key() + "\"";
      args.push_back(it.value());
      marks << QStringLiteral("?%1").arg(args.size());
    }
    d.exec(QStringLiteral("INSERT INTO \"ZQ見積\" (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")),
           args);
    for (const char* t : {"D下取", "D仕様", "D加修", "D装備", "D費用", "D画像"})
      d.exec(QStringLiteral("INSERT INTO \"%1\" (\"MID\") VALUES (?1)").arg(QString::fromUtf8(t)),
             {vb::Variant(id)});
    if (!customer.isNull())
      d.exec(QStringLiteral("INSERT INTO \"ZQ顧客\" (\"MID\", \"顧客名\") VALUES (?1, ?2)"),
             {vb::Variant(id), vb::Variant(customer)});
  }

  // Rows of estimate `id` in a table.
  int rowsOf(const QString& table, int id) {
    db::Database d(zq_);
    const QString key = table == "ZQ見積" ? "ID" : "MID";
    return static_cast<int>(
        d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?1").arg(table, key),
                 {vb::Variant(id)})
            .number());
  }

  TempProgramDir dir_;
  QString zq_;
  MsgBoxRecorder boxes_;
};

}  // namespace testing_support::list
