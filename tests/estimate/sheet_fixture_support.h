// What the sheet's event and end-to-end tests share: a program folder with
// the estimate, master and tax databases built from data/*.sql, a stored
// estimate written with SQL, a fixed day, and helpers that act on the real
// widgets the way a user does (enter a box, type, leave it; edit a grid
// cell; choose a list entry).
#pragma once

#include "input_support.h"
#include "modal_support.h"

#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/ZQSheetCalc.h"
#include "estimate/frmZQ2.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QTabWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace testing_support::sheet {

using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

constexpr int32_t kId = 7;

// The stored estimate's amounts, as written.
struct Stored {
  int32_t 輸送費 = 20000, 落札手数料 = 10000, 見積車輌金額 = 800000, 見積車輌消費税額 = 40000;
  int32_t 装備品金額 = 3000, 装備品消費税額 = 150;
  int32_t 取得税 = 1000, 自動車税 = 2000, 重量税 = 3000, 自賠責 = 4000;
  int32_t 預り検査費用 = 100, 預り車庫提出 = 200, 預り下取諸費 = 300, 任意保険料 = 400, JAF = 500;
  int32_t 費用金額1 = 20000, 費用金額2 = 15000;
};

// Estimate kId in every table: a lot at `venue` (empty for none), one
// equipment line, a customer with a staff name, a trade-in car of the first maker.
inline void writeStoredEstimate(const QString& dbPath, const QString& venue, const QString& picturePath) {
  const Stored s;
  db::Database d(dbPath);
  d.exec(QStringLiteral("INSERT INTO \"ZQ見積\" (\"ID\", \"第回\", \"会場\", \"開催日\", \"出品NO\", "
                        "\"スタート価格\", \"見積スタート価格\", \"車名\", \"排気量\", \"車検\", "
                        "\"画像ファイル名\", \"消費税率\", \"輸送費\", \"落札手数料\", \"見積車輌金額\", "
                        "\"見積車輌消費税額\", \"装備品金額\", \"装備品消費税額\", \"取得税\", \"自動車税\", "
                        "\"重量税\", \"自賠責\", \"預り検査費用\", \"預り車庫提出\", \"預り下取諸費\", "
                        "\"任意保険料\", \"JAF\", \"差引下取価格\", \"見積合計\") VALUES (?1, '1234', ?2, "
                        "'2024/05/01', '56', '1500000', 1500000, '車名Ａ２', '1500cc', NULL, ?3, 5, ?4, ?5, "
                        "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, 0, 1)"),
         {vb::Variant(kId), vb::Variant(venue), vb::Variant(picturePath), vb::Variant(s.輸送費),
          vb::Variant(s.落札手数料), vb::Variant(s.見積車輌金額), vb::Variant(s.見積車輌消費税額),
          vb::Variant(s.装備品金額), vb::Variant(s.装備品消費税額), vb::Variant(s.取得税),
          vb::Variant(s.自動車税), vb::Variant(s.重量税), vb::Variant(s.自賠責), vb::Variant(s.預り検査費用),
          vb::Variant(s.預り車庫提出), vb::Variant(s.預り下取諸費), vb::Variant(s.任意保険料),
          vb::Variant(s.JAF)});
  d.exec(QStringLiteral("INSERT INTO \"D費用\" (\"MID\", \"費用名1\", \"費用金額1\", \"費用名2\", "
                        "\"費用金額2\") VALUES (?1, '登録届出費用', ?2, '車庫証明費用', ?3)"),
         {vb::Variant(kId), vb::Variant(s.費用金額1), vb::Variant(s.費用金額2)});
  d.exec(QStringLiteral("INSERT INTO \"D装備\" (\"MID\", \"装備名1\", \"装備金額1\") "
                        "VALUES (?1, 'ナビ', 3000)"),
         {vb::Variant(kId)});
  d.exec(QStringLiteral("INSERT INTO \"D仕様\" (\"MID\") VALUES (?1)"), {vb::Variant(kId)});
  d.exec(QStringLiteral("INSERT INTO \"D加修\" (\"MID\") VALUES (?1)"), {vb::Variant(kId)});
  d.exec(QStringLiteral("INSERT INTO \"ZQ顧客\" (\"MID\", \"顧客名\", \"受付担当者\") "
                        "VALUES (?1, '見本 太郎', '見本花子')"),
         {vb::Variant(kId)});
  d.exec(QStringLiteral("INSERT INTO \"D下取\" (\"MID\", \"メーカー\", \"車名愛称\", "
                        "\"下取価格\", \"下取残債\") VALUES (?1, 'メーカーＡ', '車名Ａ２', 0, 0)"),
         {vb::Variant(kId)});
}

using testing_support::fileBytes;

// Whether the totals a sheet shows are those of the amounts it shows.
inline void expectTotalsAgree(const ZQSheet* f) {
  ZQSheetCalc::TotalsIn in;
  for (size_t i = 0; i < in.ImNSyo.size(); ++i) in.ImNSyo[i] = f->ImNSyo[i]->value();
  for (size_t i = 0; i < in.ImNZei.size(); ++i) in.ImNZei[i] = f->ImNZei[i]->value();
  for (size_t i = 0; i < in.ImNHika.size(); ++i) in.ImNHika[i] = f->ImNHika[i]->value();
  for (size_t i = 0; i < in.ImNSZ.size(); ++i) in.ImNSZ[i] = f->ImNSZ[i]->value();
  for (size_t i = 0; i < in.ImNM.size(); ++i) in.ImNM[i] = f->ImNM[i]->value();
  in.ImNM10 = f->ImNM[10]->value();
  in.rate = ModuleZQ::MitsumoriRec.税金.消費税率;
  const ZQSheetCalc::TotalsOut o = ZQSheetCalc::Totals(in);
  EXPECT_EQ(f->ImNSyo[9]->value(), o.ImNSyo9);
  EXPECT_EQ(f->ImNM[6]->value(), o.ImNSyo9);
  EXPECT_DOUBLE_EQ(f->ImNSZ[6]->value(), o.ImNSZ6);
  EXPECT_EQ(f->ImNZei[4]->value(), o.ImNZei4);
  EXPECT_EQ(f->ImNHika[5]->value(), o.ImNHika5);
  EXPECT_EQ(f->ImNSZ[7]->value(), o.ImNSZ7);
  EXPECT_EQ(f->ImNM[11]->value(), o.ImNM11);
}

// Every amount a sheet shows, in box order.
inline std::vector<double> figures(const ZQSheet* f) {
  std::vector<double> v;
  auto add = [&v](const auto& boxes) {
    for (const ctl::NumberBox* b : boxes)
      if (b) v.push_back(b->value());
  };
  add(f->ImNSyo);
  add(f->ImNZei);
  add(f->ImNHika);
  add(f->ImNM);
  add(f->ImNSZ);
  return v;
}

// The program folder with the three databases, a fixed day, and the sheet.
class SheetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zq_ = dir_.createDatabase("ZQD97");
    tovra_ = dir_.createDatabase("Tovra");
    dir_.createDatabase("Zei");
    clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
    ModuleZQ::puf_ClearZQData();
  }
  void TearDown() override {
    forms::FormInstance<frmZQ2>::unload();
    testing_support::flushDeletes();
    clk::reset();
  }

  // Opens estimate `id` the way the list does (without the modal loop):
  // the number is set, then the sheet loads and is shown.
  frmZQ2* open(int32_t id = kId) {
    frmZQ2* f = forms::FormInstance<frmZQ2>::instance();
    f->ACwId = id;
    f->load();
    if (f->isUnloaded()) return f;
    f->show();
    QApplication::setActiveWindow(f);
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    return f;
  }

  // Shows estimate `id` modally, as the list does, runs `drive` inside its
  // modal loop, closes the sheet by "終了" when `drive` left it open (work
  // left unsaved is dropped: the question is answered はい) and returns the
  // sheet's result once it has closed.
  int runStoredSheet(int32_t id, const std::function<void(frmZQ2*)>& drive, int timeoutMs) {
    frmZQ2* f = forms::FormInstance<frmZQ2>::instance();
    f->ACwId = id;
    testing_support::ModalDriver sheet(testing_support::modalOf<frmZQ2>,
                                       [this, &drive](frmZQ2* shown) {
                                         QPointer<frmZQ2> guard(shown);
                                         EXPECT_TRUE(guard->isModal());
                                         QApplication::setActiveWindow(guard);
                                         EXPECT_TRUE(QTest::qWaitForWindowActive(guard));
                                         drive(guard);
                                         if (guard && !guard->isUnloaded()) {
                                           if (guard->hasUnsavedChanges())
                                             boxes_.answers.push_back(ui::vbYes);
                                           QTest::mouseClick(guard->Command1, Qt::LeftButton);
                                         }
                                       },
                                       {.timeoutMs = timeoutMs});
    return f->showModal();
  }

  // Types text as the keyboard does; Japanese text arrives committed from
  // the input method, as it does when the user converts it.
  // The keys go through the window to the focus widget, which is w.
  static void typeText(QWidget* w, const QString& text) {
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
      EXPECT_EQ(QApplication::focusWidget(), w);
      testing_support::typeText(w, text);
      return;
    }
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
  }

  // Brings the tab page holding `w` to the front, as a click on its tab does.
  static void bringToFront(QWidget* w) {
    for (; w && w->parentWidget(); w = w->parentWidget()) {
      QWidget* stack = w->parentWidget();
      if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
        const int i = tabs->indexOf(w);
        if (i >= 0) tabs->setCurrentIndex(i);
      }
    }
  }

  // A neutral place for the focus: the number box has no reactions.
  static void leaveTo(frmZQ2* f) { f->Text2->setFocus(Qt::TabFocusReason); }

  // Enters a box, types `text` over its contents (nothing when empty) and
  // leaves it.
  static void typeInto(frmZQ2* f, QLineEdit* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    if (!text.isNull()) {
      box->selectAll();
      testing_support::pressKey(box, Qt::Key_Delete);
      typeText(box, text);
    }
    leaveTo(f);
  }

  // Edits a grid cell as the user does: the cell clicked, Enter opens its
  // editor, the text is typed over the old one and Enter commits it.
  static void editCell(grid::Grid* g, int row, int col, const QString& text) {
    const QModelIndex ix = g->model()->index(row, col);
    bringToFront(g);
    g->scrollTo(ix);
    testing_support::clickOn(g->viewport(), g->visualRect(ix).center());
    ASSERT_EQ(QApplication::focusWidget(), g);
    ASSERT_EQ(g->currentIndex(), ix);
    testing_support::pressKey(g, Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(g->viewport()->isAncestorOf(editor));
    editor->selectAll();
    testing_support::pressKey(g, Qt::Key_Delete);
    typeText(editor, text);
    testing_support::pressKey(g, Qt::Key_Return);
    // Enter commits the cell on the next turn of the event loop.
    QCoreApplication::processEvents();
  }

  // Chooses the entry at `index` of a class list by keys, as a user does:
  // a click into the box, Alt+Down opens its list, Home and Down walk to
  // the entry, Enter chooses it. Keys go through the window.
  static void chooseByKeys(QComboBox* c, int index) {
    bringToFront(c);
    testing_support::clickOn(c->lineEdit());
    ASSERT_EQ(testing_support::focusIn(c), c);
    testing_support::pressKey(c, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([c] { return c->view()->isVisible(); }, 2000));
    testing_support::pressKey(c, Qt::Key_Home);
    for (int i = 0; i < index; ++i) testing_support::pressKey(c, Qt::Key_Down);
    testing_support::pressKey(c, Qt::Key_Return);
    ASSERT_FALSE(c->view()->isVisible());
    ASSERT_EQ(c->currentIndex(), index);
  }

  // Chooses the entry at `index` as a click in the drop-down list does.
  static void choose(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    emit c->activated(index);
  }

  int count(const QString& dbPath, const QString& sql, const std::vector<vb::Variant>& args = {}) {
    db::Database d(dbPath);
    return static_cast<int>(d.scalar(sql, args).number());
  }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
  QString zq_, tovra_;
};

}  // namespace testing_support::sheet
