// The estimate sheet's controls in both modes: names, captions, pages,
// settings at load, and the lists filled from a real master database.
#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/frmZQ.h"
#include "estimate/frmZQ2.h"
#include "platform/twips.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QAccessible>
#include <gtest/gtest.h>
#include <memory>

using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

// The label whose buddy is w.
QLabel* buddyLabel(QWidget* form, QWidget* w) {
  // Searches every QLabel under the form, not only direct children, and returns the first one
  // whose buddy is w.
  for (QLabel* l : form->findChildren<QLabel*>())
    if (l->buddy() == w) return l;
  // A null result means no caption is attached to w; callers assert on it, so the remaining checks
  // for that entry are skipped.
  return nullptr;
}

// Collects the captions in tab order, so comparing with a QStringList checks both which pages
// exist and their order.
QStringList tabTexts(QTabWidget* t) {
  QStringList l;
  for (int i = 0; i < t->count(); ++i) l << t->tabText(i);
  return l;
}

// Every control of an array: not null, named "<name>_<index>", found by name.
template <class A>
void expectArray(QWidget* form, const A& arr, const char* name, int from = 0) {
  // `from` lets an array whose first slots hold no control be checked from its first real entry.
  // Text1 starts at 1, and its slot 0 is checked separately to be null. The size is cast to int to
  // match the loop index.
  for (int i = from; i < static_cast<int>(arr.size()); ++i) {
    const QString n = QStringLiteral("%1_%2").arg(QString::fromUtf8(name)).arg(i);
    // An ASSERT inside a helper returns only from the helper. A null entry therefore stops the
    // remaining indices of this array, but the test goes on with the next array.
    ASSERT_NE(arr[i], nullptr) << n.toStdString();
    EXPECT_EQ(arr[i]->objectName(), n);
    // Comparing pointers, rather than only finding some widget, shows that a recursive lookup by
    // this name reaches this very control.
    EXPECT_EQ(form->findChild<QWidget*>(n), arr[i]) << n.toStdString();
  }
}

// Every input control with the caption beside it.
struct Captioned {
  // The objectName of the control, formed as expectArray forms it for array members.
  const char* name;
  // The exact text expected on the buddy label, which must also appear in the control's accessible
  // name or description.
  const char* caption;
};
// Each entry must resolve to a widget that has a buddy label. Which accessible text carries the
// caption is decided per widget, by its type, in the loop below.
const Captioned kCaptioned[] = {
    {"Text2", "管理番号"},
    {"Combo2", "担当者"},
    {"Lbl_NaiYou_0", "開催回数"},
    {"Lbl_NaiYou_1", "開催日"},
    {"Lbl_NaiYou_2", "会場"},
    {"Lbl_NaiYou_3", "会場場所"},
    {"Lbl_Nay_0", "出品NO"},
    {"Lbl_Nay_1", "入札終了時間"},
    {"Lbl_Nay_2", "落札結果"},
    {"Lbl_Nay_3", "スタート価格"},
    {"ImN_0", "見積スタート価格"},
    {"ImN_1", "最終価格"},
    {"ImN_2", "入札金額"},
    {"ImN_3", "入札金額（上限）"},
    {"ImN_4", "落札相場金額"},
    {"ImN_5", "販売価格相場"},
    {"Lbl_Sya_0", "評価点"},
    {"Lbl_Sya_1", "年式"},
    {"Lbl_Sya_2", "車検"},
    {"Lbl_Sya_3", "走行"},
    {"Lbl_Sya_4", "冷房"},
    {"Lbl_Sya_5", "シフト"},
    {"Lbl_Sya_6", "メーカー"},
    {"Lbl_Sya_7", "車名"},
    {"Lbl_Sya_8", "グレード"},
    {"Lbl_Sya_9", "排気量"},
    {"Lbl_Sya_10", "型式"},
    {"Lbl_Sya_11", "色"},
    {"Lbl_Sya_12", "燃料"},
    {"Lbl_Sya_13", "装備"},
    {"Combo1_0", "車種区分"},
    {"Combo1_1", "排気量区分"},
    {"Combo1_2", "車輌重量区分"},
    {"Combo1_3", "積載区分"},
    {"cmbメーカー名", "メーカー"},
    {"cmb愛称", "車名"},
    {"Text3_0", "グレード"},
    {"Text3_1", "型式"},
    {"Text3_2", "車台番号"},
    {"Text3_3", "登録番号"},
    {"Text3_4", "走行キロ"},
    {"Text3_5", "年式"},
    {"Text3_6", "月"},
    {"ImDSita", "車検満了日"},
    {"ImNSita_0", "下取金額"},
    {"ImNSita_1", "下取車残債"},
    {"Text1_7", "氏名１"},
    {"Text1_1", "氏名２"},
    {"Text1_2", "郵便番号"},
    {"Text1_3", "住所"},
    {"Text1_4", "電話番号"},
    {"Text1_5", "FAX番号"},
    {"Text1_6", "携帯番号"},
    {"ImNM_0", "輸送費"},
    {"ImNM_1", "落札手数料"},
    {"ImNM_2", "見積車輌金額"},
    {"ImNM_3", "装備品金額"},
    {"ImNM_4", "仕様金額"},
    {"ImNM_5", "加修・板金・塗装"},
    {"ImNM_6", "登録代行諸費用"},
    {"ImNM_7", "各税金額"},
    {"ImNM_8", "非課税諸費"},
    {"ImNM_9", "消費税合計"},
    {"ImNM_10", "下取車金額"},
    {"ImNM_11", "見積合計"},
    {"ImNSyo_0", "登録届出費用"},
    {"ImNSyo_1", "車庫証明費用"},
    {"ImNSyo_2", "下取諸費用"},
    {"ImNSyo_3", "査定料"},
    {"ImNSyo_4", "納車費用"},
    {"ImNSyo_5", "代書料"},
    {"ImNSyo_6", "所有権解除費"},
    {"ImNSyo_7", "指定ﾅﾝﾊﾞｰ取得"},
    {"ImNSyo_8", "字光ﾅﾝﾊﾞｰ"},
    {"ImNSyo_9", "合計"},
    {"ImNZei_0", "取得税"},
    {"ImNZei_1", "自動車税"},
    {"ImNZei_2", "重量税"},
    {"ImNZei_3", "自賠責保険"},
    {"ImNZei_4", "合計"},
    {"ImNHika_0", "預り登録検査費用"},
    {"ImNHika_1", "預り車庫提出費用"},
    {"ImNHika_2", "預り下取費用"},
    {"ImNHika_3", "任意保険料"},
    {"ImNHika_4", "JAF"},
    {"ImNHika_5", "合計"},
};

// The form is constructed directly and never loaded, so only the layout and texts set at
// construction are checked.
TEST(SheetLayout, EveryControlUnderItsNameWithItsCaptionBesideIt) {
  frmZQ2 f;
  expectArray(&f, f.Lbl_NaiYou, "Lbl_NaiYou");
  expectArray(&f, f.Lbl_Nay, "Lbl_Nay");
  expectArray(&f, f.Lbl_Sya, "Lbl_Sya");
  expectArray(&f, f.ImN, "ImN");
  expectArray(&f, f.Combo1, "Combo1");
  expectArray(&f, f.SSR自事, "SSR自事");
  expectArray(&f, f.SSR貨客, "SSR貨客");
  expectArray(&f, f.Pic, "Pic");
  expectArray(&f, f.vsF, "vsF");
  expectArray(&f, f.Text3, "Text3");
  expectArray(&f, f.ImNSita, "ImNSita");
  // Text1 is checked from index 1 because its slot 0 holds no control, as the next line requires.
  expectArray(&f, f.Text1, "Text1", 1);
  EXPECT_EQ(f.Text1[0], nullptr);
  expectArray(&f, f.ImNM, "ImNM");
  expectArray(&f, f.ImNSZ, "ImNSZ");
  expectArray(&f, f.lblHiyoT, "lblHiyoT");
  expectArray(&f, f.ImNSyo, "ImNSyo");
  expectArray(&f, f.ImNZei, "ImNZei");
  expectArray(&f, f.ImNHika, "ImNHika");
  expectArray(&f, f.Label5, "Label5");
  expectArray(&f, f.Label1, "Label1");
  expectArray(&f, f.Label2, "Label2");
  expectArray(&f, f.SSPanel2, "SSPanel2");
  // These controls belong to no array, so they only need to exist under their name.
  for (const char* n : {"Text2",    "Combo2",   "Frame1", "Frame2",        "Frame3",  "SSPanel1", "SSPanel3",
                        "SSPanel7", "SSTab1",   "SSTab2", "cmbメーカー名", "cmb愛称", "ImDSita",  "Command1",
                        "Command2", "Command3", "FGrid",  "Label3",        "Label4",  "Line1",    "Line2"})
    EXPECT_NE(f.findChild<QWidget*>(QString::fromUtf8(n)), nullptr) << n;

  // Each listed control must be found by name, have a buddy label with exactly its caption, and
  // expose that caption through accessibility.
  for (const Captioned& c : kCaptioned) {
    QWidget* w = f.findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(w, nullptr) << c.name;
    QLabel* l = buddyLabel(&f, w);
    ASSERT_NE(l, nullptr) << c.name;
    EXPECT_EQ(l->text(), QString::fromUtf8(c.caption)) << c.name;
    // An input is named by its caption; a label showing a value is named by
    // the value and described by its caption.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr) << c.name;
    // The check depends on the widget's type. A ctl::PlainLabel must carry its caption in the
    // Description; any other widget must carry it in the Name. `contains` allows other text around
    // the caption.
    const bool value = qobject_cast<ctl::PlainLabel*>(w) != nullptr;
    EXPECT_TRUE(
        a->text(value ? QAccessible::Description : QAccessible::Name).contains(QString::fromUtf8(c.caption)))
        << c.name;
  }
  EXPECT_EQ(f.Label1[0]->text(), "年");
  EXPECT_EQ(f.Label4->text(), "");
  EXPECT_EQ(f.Command1->text(), "終了");
  EXPECT_EQ(f.Command2->text(), "印刷(保存)");
  EXPECT_EQ(f.Command3->text(), "顧客選択");
  EXPECT_EQ(f.SSR自事[0]->text(), "自家用");
  EXPECT_EQ(f.SSR自事[1]->text(), "事業用");
  EXPECT_EQ(f.SSR貨客[0]->text(), "貨物専用");
  EXPECT_EQ(f.SSR貨客[1]->text(), "貨客兼用");
  EXPECT_EQ(f.Label1[3]->text(), "自・事区分");
  EXPECT_EQ(f.Label1[5]->text(), "貨客区分");
  // The ImNSZ boxes and the four Ribbons have no entry in kCaptioned, so only a non-empty
  // accessible name is required of them.
  for (auto* b : f.ImNSZ) EXPECT_FALSE(b->accessibleName().isEmpty());
  for (const ctl::Ribbon* r : {f.SSR自事[0], f.SSR自事[1], f.SSR貨客[0], f.SSR貨客[1]})
    EXPECT_FALSE(r->accessibleName().isEmpty());
}

// Both form classes are built. The loop then handles each through ZQSheet, so every check inside
// it must hold for both forms.
TEST(SheetLayout, PagesGridsAndSettingsOfBothModes) {
  frmZQ2 stored;
  frmZQ fresh;
  EXPECT_TRUE(stored.windowTitle().endsWith("見積内容確認"));
  // Together with endsWith, a longer size requires a non-empty prefix before the bare title.
  EXPECT_GT(stored.windowTitle().size(), QString("見積内容確認").size());  // the service's name first
  EXPECT_EQ(fresh.windowTitle(), "見積");
  // The two forms are shown to differ in the page selected at start: stored opens on the first
  // page, fresh on the last.
  EXPECT_EQ(stored.SSTab1->tabText(stored.SSTab1->currentIndex()), "特別装備品");
  EXPECT_EQ(fresh.SSTab1->tabText(fresh.SSTab1->currentIndex()), "見積先");
  for (ZQSheet* f : {static_cast<ZQSheet*>(&stored), static_cast<ZQSheet*>(&fresh)}) {
    EXPECT_EQ(tabTexts(f->SSTab1), QStringList({"特別装備品", "特別仕様品", "加修", "下取車", "見積先"}));
    EXPECT_EQ(tabTexts(f->SSTab2), QStringList({"見積", "代行諸費", "各税金", "非課税項"}));
    EXPECT_EQ(f->SSTab2->currentIndex(), 0);
    // Only the first three SSTab1 pages have a vsF grid, and each grid is named by its page's tab
    // text; for example, vsF[2] is named 加修.
    for (int i = 0; i < 3; ++i) {
      grid::Grid* g = f->vsF[i];
      // Row 0 holds the headers No, 項目名 and 金額, leaving rows 1 to 9 for item lines.
      EXPECT_EQ(g->rows(), 10);
      EXPECT_EQ(g->cols(), 3);
      EXPECT_EQ(g->text(0, 0), "No");
      EXPECT_EQ(g->text(0, 1), "項目名");
      EXPECT_EQ(g->text(0, 2), "金額");
      EXPECT_EQ(g->accessibleName(), f->SSTab1->tabText(i));
      EXPECT_TRUE(g->model()->editable());
    }
    // The boxes of computed amounts show only; the line taxes can be typed.
    for (const ctl::NumberBox* b :
         {f->ImNSZ[0], f->ImNSZ[1], f->ImNSZ[6], f->ImNSZ[7], f->ImNSyo[9], f->ImNZei[4], f->ImNHika[5]}) {
      EXPECT_TRUE(b->isReadOnly()) << b->objectName().toStdString();
      EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    }
    for (int i = 2; i < 6; ++i) EXPECT_FALSE(f->ImNSZ[i]->isReadOnly()) << i;
    EXPECT_TRUE(f->SSR自事[0]->value());
    EXPECT_FALSE(f->SSR自事[1]->value());
    EXPECT_FALSE(f->SSR貨客[0]->value());
    EXPECT_FALSE(f->SSR貨客[1]->value());
    EXPECT_TRUE(f->Pic[1]->isHidden());
    EXPECT_TRUE(f->FGrid->isHidden());
    // Every NumberBox on the form is checked, including ones listed nowhere else, so a newly added
    // box with another format fails here.
    for (const ctl::NumberBox* b : f->findChildren<ctl::NumberBox*>())
      EXPECT_EQ(b->displayFormat(), "##,###,###") << b->objectName().toStdString();
    // Captions 0 to 8 are compared with ZQSheet::kHiyouNames, which ties the labels to that table;
    // index 9 is the total.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(f->lblHiyoT[i]->text(), QString::fromUtf8(ZQSheet::kHiyouNames[i]));
    EXPECT_EQ(f->lblHiyoT[9]->text(), "合計");
    // Readable on a small screen.
    EXPECT_LE(f->width(), 1024);
    EXPECT_LE(f->height(), 720);
  }
}

// Markup is placed in three value labels. Every QLabel on the form must use Qt::PlainText, so tags
// such as <img> are not interpreted, and text() returns the markup unchanged.
TEST(SheetLayout, PageTextIsShownAsPlainText) {
  frmZQ2 f;
  const QString markup = "<b>太字</b><img src=x>";
  f.Lbl_Sya[7]->setText(markup);
  f.Lbl_Nay[0]->setText(markup);
  f.Lbl_NaiYou[2]->setText(markup);
  for (QLabel* l : f.findChildren<QLabel*>())
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
  EXPECT_EQ(f.Lbl_Sya[7]->text(), markup);
}

// With the format "##,###,###", -300000 shows grouped with one leading minus, and 12345678 fills
// all eight digit places.
TEST(SheetLayout, NegativeAmountsShowWithALeadingMinus) {
  frmZQ2 f;
  f.ImNM[10]->setValue(-300000);
  EXPECT_EQ(f.ImNM[10]->text(), "-300,000");
  f.ImN[0]->setValue(12345678);
  EXPECT_EQ(f.ImN[0]->text(), "12,345,678");
}

// The form is reached through FormInstance, whose loaded state is shared across tests. It is
// therefore unloaded and its deletes flushed at the end.
TEST(SheetLayout, SettingTheNumberDoesNotLoadAndLoadingFillsTheListsAndResetsTheClasses) {
  TempProgramDir dir;
  dir.createDatabase("Tovra");
  {
    // The sheet's load shows a stored estimate: an empty one, number 42.
    db::Database d(dir.createDatabase("ZQD97"));
    d.exec(QStringLiteral("INSERT INTO \"ZQ見積\" (\"ID\") VALUES (42)"));
  }
  MsgBoxRecorder boxes;
  // These fields are preset to values that load must overwrite: 車種区分 goes from 18 to 1, 積載区分 from
  // 7 to 0, and 貨客区分 from 1 to -1.
  ModuleZQ2::ZeiKubun.車種区分 = 18;
  ModuleZQ2::ZeiKubun.積載区分 = 7;
  ModuleZQ2::ZeiKubun.貨客区分 = 1;

  frmZQ2* f = forms::FormInstance<frmZQ2>::instance();
  f->ACwId = 42;
  // Obtaining the instance does not make it loaded; only load() does. ACwId, set before the load,
  // must come through it unchanged.
  EXPECT_FALSE(forms::FormInstance<frmZQ2>::isLoaded());
  f->load();
  EXPECT_TRUE(forms::FormInstance<frmZQ2>::isLoaded());
  EXPECT_EQ(f->ACwId, 42);
  // Item counts per Combo1 come from the master database the test directory provides. A shown
  // index of -1 means no item is selected.
  const int counts[4] = {14, 15, 35, 30};
  // Stored without classes and without a displacement: the classes its
  // record gives (乗用車, 1000～1500) are shown, the others blank.
  const int shown[4] = {0, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->Combo1[i]->count(), counts[i]);
    EXPECT_EQ(f->Combo1[i]->currentIndex(), shown[i]);
  }
  // The maker list begins with a single-space entry before the first maker, while the car-name and
  // staff lists stay empty after the load.
  EXPECT_EQ(f->cmbメーカー名->itemText(0), " ");
  EXPECT_EQ(f->cmbメーカー名->itemText(1), "メーカーＡ");
  EXPECT_EQ(f->cmb愛称->count(), 0);
  EXPECT_EQ(f->Combo2->count(), 0);  // no staff registered yet
  const ModuleZQ2::ZeiKubunType& z = ModuleZQ2::ZeiKubun;
  EXPECT_EQ(z.新中区分, 1);
  EXPECT_EQ(z.車種区分, 1);
  EXPECT_EQ(z.自事区分, 1);
  EXPECT_EQ(z.貨客区分, -1);
  EXPECT_EQ(z.排気区分, 2);
  EXPECT_EQ(z.重量区分, 8);
  EXPECT_EQ(z.積載区分, 0);
  EXPECT_EQ(z.定員区分, 0);
  EXPECT_EQ(z.下取有無, 0);
  // The load must show no message box.
  EXPECT_TRUE(boxes.calls.empty());

  // Unloaded and loaded again: each list entry once.
  forms::FormInstance<frmZQ2>::unload();
  testing_support::flushDeletes();
  frmZQ2* again = forms::FormInstance<frmZQ2>::instance();
  again->ACwId = 42;
  again->load();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(again->Combo1[i]->count(), counts[i]);
  // 13 entries: the leading blank plus twelve makers.
  EXPECT_EQ(again->cmbメーカー名->count(), 13);  // a blank and twelve makers
  forms::FormInstance<frmZQ2>::unload();
  testing_support::flushDeletes();
}

}  // namespace
