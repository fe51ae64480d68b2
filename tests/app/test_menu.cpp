// The main menu driven through its real widgets.
#include "app/wiring.h"
#include "capture/frmBrowser.h"
#include "core/ModuleZQ.h"
#include "core/MenuLinks.h"
#include "core/NEN000M.h"
#include "core/frmZQ見積Menu.h"
#include "masters/frmUser.h"
#include "masters/frmZQ一覧表.h"
#include "masters/frm装備選択.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/twips.h"
#include "input_support.h"
#include "modal_support.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using Menu = forms::FormInstance<frmZQ見積Menu>;

// Closes whatever a test may have opened and then the menu, leaving no form loaded; TearDown uses
// it, and the shop-name test uses it before calling ModuleZQ::Main() again to act out the next
// start.
void closeAll() {
  forms::FormInstance<frmBrowser>::unload();
  forms::FormInstance<frmZQ一覧表>::unload();
  forms::FormInstance<frmUser>::unload();
  forms::FormInstance<frm装備選択>::unload();
  Menu::unload();
  testing_support::flushEvents();
  // Unloading the browser or the list brings the menu back; unload it again.
  Menu::unload();
  testing_support::flushEvents();
}

// Each test starts from a temporary program folder with Tovra.db, a recorder of message boxes, a
// clock fixed at 2026-12-14 09:30, and the main menu shown by ModuleZQ::Main().
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings and equipment forms read Tovra.db when they open.
    dir.createDatabase("Tovra");
    app::wireForms();
    // The fixed clock is what makes the menu's date checks hold: NowYear 2026, NowMonth 12, NowDay
    // 14 and the calendar's selected day.
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    ModuleZQ::Main();
    menu = Menu::instance();
    // A fatal failure in SetUp keeps the test body from running, so no test works on a menu that
    // did not show.
    ASSERT_TRUE(menu->isVisible());
  }
  void TearDown() override {
    closeAll();
    clk::reset();
  }

  // Moves the pointer over a widget as the user would.
  static void hover(QWidget* w, QPoint at = QPoint(3, 3)) {
    // A move with no button held, at the local point and its global twin; sendEvent delivers it at
    // once, so the tile has already moved when hover returns.
    QMouseEvent ev(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
  }
  // Geometry in twips, the unit of every expected position and size below.
  static twips::Rect tw(QWidget* w) { return twips::geometry(w); }

  testing_support::TempProgramDir dir;
  testing_support::MsgBoxRecorder boxes;
  // Reassigned after a restart, since ModuleZQ::Main() builds a new menu.
  frmZQ見積Menu* menu = nullptr;
};

TEST_F(MenuTest, LoadsWithTodayAndTilesAtTheirPlaces) {
  EXPECT_EQ(NEN000M::NowYear, 2026);
  EXPECT_EQ(NEN000M::NowMonth, 12);
  EXPECT_EQ(NEN000M::NowDay, 14);
  EXPECT_EQ(menu->MonthView1->selectedDate(), QDate(2026, 12, 14));
  // 99 is the value with no tile pressed; hovering tile 0 sets 0 and a background move sets 99
  // again.
  EXPECT_EQ(menu->MenuIdx, 99);
  const twips::Rect client = twips::geometry(menu);
  EXPECT_DOUBLE_EQ(client.width, 10125);
  EXPECT_DOUBLE_EQ(client.height, 5805);

  struct Tile {
    QString caption, tip;
    double left, top;
  };
  // Indexed like ImFrame3D2; tiles 2 and 4 have no caption, and tile 3 sits at 570 rather than 555
  // like tile 0 below it.
  const Tile expect[6] = {
      {"ZQ起動", "新規の見積書を作成します", 555, 1635},
      {"見積一覧", "見積書の印刷・編集をします", 2835, 1635},
      {"", "契約書の印刷・編集をします", 4905, 1635},
      {"自社", "", 570, 2940},
      {"", "", 2835, 2940},
      {"付属装備編集", "詳細登録時の参照作業項目・商品項目の追加編集をします", 4905, 2940},
  };
  for (int i = 0; i < 6; ++i) {
    auto* t = menu->ImFrame3D2[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(t->caption(), expect[i].caption);
    EXPECT_EQ(t->toolTip(), expect[i].tip);
    EXPECT_DOUBLE_EQ(tw(t).left, expect[i].left);
    EXPECT_DOUBLE_EQ(tw(t).top, expect[i].top);
    // Every tile is 1350 by 450 twips, whatever its place.
    EXPECT_DOUBLE_EQ(tw(t).width, 1350);
    EXPECT_DOUBLE_EQ(tw(t).height, 450);
  }
  EXPECT_EQ(menu->Image4->toolTip(), "ｼｽﾃﾑの終了");
  EXPECT_EQ(menu->findChild<QLabel*>("Label4_1")->text(), "日常業務");
  EXPECT_EQ(menu->findChild<QLabel*>("Label4_0")->text(), "マスターメンテ");
}

// Hover presses a tile 90 twips right and down onto its shadow, from 555,1635 to 645,1725; the
// background move takes it back by only 80, to 565,1645, and the next hover puts it at 645,1725
// again.
TEST_F(MenuTest, HoverMovesATileOntoItsShadowAndTheBackgroundResetsIt) {
  auto* tile0 = menu->ImFrame3D2[0];
  hover(tile0);
  EXPECT_EQ(menu->MenuIdx, 0);
  EXPECT_DOUBLE_EQ(tw(tile0).left, 555 + 90);
  EXPECT_DOUBLE_EQ(tw(tile0).top, 1635 + 90);
  hover(tile0);  // repeated moves leave it where it is
  EXPECT_DOUBLE_EQ(tw(tile0).left, 645);

  // Point 5,300 on Image3 is background and not a tile, so MenuIdx goes back to 99.
  hover(menu->Image3, QPoint(5, 300));
  EXPECT_EQ(menu->MenuIdx, 99);
  EXPECT_DOUBLE_EQ(tw(tile0).left, 645 - 80);
  EXPECT_DOUBLE_EQ(tw(tile0).top, 1725 - 80);

  hover(tile0);  // the next hover moves it by exactly 80
  EXPECT_DOUBLE_EQ(tw(tile0).left, 645);
  EXPECT_DOUBLE_EQ(tw(tile0).top, 1725);
}

// Tile 1 pressed sits at 2910,1725 and tile 5 at 4995,3030; only tile 5, the last one hovered, is
// moved back, by 80 to 4915,2950.
TEST_F(MenuTest, MovingFromTileToTileResetsOnlyTheLastOne) {
  auto* a = menu->ImFrame3D2[1];
  auto* b = menu->ImFrame3D2[5];
  hover(a);
  hover(b);
  hover(menu->Image3, QPoint(5, 300));
  EXPECT_DOUBLE_EQ(tw(a).left, 2910);  // A stays pressed
  EXPECT_DOUBLE_EQ(tw(a).top, 1725);
  EXPECT_DOUBLE_EQ(tw(b).left, 4995 - 80);
  EXPECT_DOUBLE_EQ(tw(b).top, 3030 - 80);

  // With nothing moved, a background move changes nothing.
  hover(menu->Image3, QPoint(5, 300));
  // The reset happens once, so a second background move leaves both tiles where they are.
  EXPECT_DOUBLE_EQ(tw(b).left, 4995 - 80);
  EXPECT_DOUBLE_EQ(tw(a).left, 2910);
}

TEST_F(MenuTest, TilesTwoAndFourDoNothing) {
  const auto before = QApplication::topLevelWidgets().size();
  for (int i : {2, 4}) QTest::mouseClick(menu->ImFrame3D2[static_cast<size_t>(i)], Qt::LeftButton);
  testing_support::flushEvents();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_TRUE(Menu::exists());
  EXPECT_TRUE(menu->isVisible());
  // No override cursor may be left set after the clicks.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(forms::FormInstance<frmBrowser>::exists());
  EXPECT_FALSE(forms::FormInstance<frmZQ一覧表>::exists());
}

TEST_F(MenuTest, BrowserAndListTilesCloseTheMenuWhichComesBackAnewWhenTheyClose) {
  for (int tile : {0, 1}) {
    SCOPED_TRACE(tile);
    auto* m = Menu::instance();
    // Tile 2 moved to left 1: finding it back at 4905 shows the menu was loaded anew and not just
    // shown again.
    twips::setLeft(m->ImFrame3D2[2], 1);  // a change that a fresh load undoes
    QTest::mouseClick(m->ImFrame3D2[static_cast<size_t>(tile)], Qt::LeftButton);
    testing_support::flushEvents();
    // The menu is unloaded, not only hidden, while the browser or the list is open.
    EXPECT_FALSE(Menu::exists());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The cast gives both arms of the conditional the common type forms::Form*.
    forms::Form* opened = tile == 0 ? static_cast<forms::Form*>(forms::FormInstance<frmBrowser>::instance())
                                    : forms::FormInstance<frmZQ一覧表>::instance();
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowTitle(), tile == 0 ? "ブラウザ" : "登録ﾃﾞｰﾀ一覧");

    // After midnight the menu shows the new day.
    clk::setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 5)));
    opened->close();
    testing_support::flushEvents();
    ASSERT_TRUE(Menu::exists());
    auto* again = Menu::instance();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->MenuIdx, 99);
    EXPECT_DOUBLE_EQ(tw(again->ImFrame3D2[2]).left, 4905);
    EXPECT_EQ(NEN000M::NowDay, 15);
    EXPECT_EQ(again->MonthView1->selectedDate(), QDate(2026, 12, 15));
    // The fixture's day is set back so the next pass starts from 14 December.
    clk::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
  }
}

TEST_F(MenuTest, SettingsTileOpensOneWindowBesideTheMenu) {
  QTest::mouseClick(menu->ImFrame3D2[3], Qt::LeftButton);
  testing_support::flushEvents();
  ASSERT_TRUE(forms::FormInstance<frmUser>::exists());
  frmUser* user = forms::FormInstance<frmUser>::instance();
  EXPECT_TRUE(user->isVisible());
  EXPECT_EQ(user->windowTitle(), "ﾕｰｻﾞｰ登録");
  EXPECT_TRUE(menu->isVisible());

  // A second click brings the open window forward, restored from its
  // minimised state, with what was typed: it is not loaded anew.
  user->JitenMei->setText("入力中");
  user->setWindowState(Qt::WindowMinimized);
  QTest::mouseClick(menu->ImFrame3D2[3], Qt::LeftButton);
  testing_support::flushEvents();
  EXPECT_EQ(forms::FormInstance<frmUser>::instance(), user);  // no second copy
  EXPECT_FALSE(user->isMinimized());
  EXPECT_TRUE(user->isVisible());
  EXPECT_EQ(user->JitenMei->text(), "入力中");
  // Counts frmUser windows among all top-level widgets, which would also catch a hidden second
  // copy.
  int users = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<frmUser*>(w)) ++users;
  EXPECT_EQ(users, 1);

  // USEROK is true before the close and false after it, so closing the form clears it.
  frmUser::USEROK = true;
  user->close();
  testing_support::flushEvents();
  EXPECT_FALSE(frmUser::USEROK);
  EXPECT_TRUE(Menu::exists());
}

// The menu names the shop: the placeholder while no name is stored, the
// name saved in 自社 as soon as 自社 closes with OK (not with ｷｬﾝｾﾙ), and the
// stored name at the next start. The rate saved there is the rate of the
// next new estimate.
TEST_F(MenuTest, TheMenuShowsTheShopNameSavedInTheSettings) {
  // Label14_2 holds the shop's name, and shopName() returns that same label.
  QLabel* name = menu->findChild<QLabel*>("Label14_2");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(menu->shopName(), name);
  EXPECT_EQ(name->text(), "（自店名）");

  QTest::mouseClick(menu->ImFrame3D2[3], Qt::LeftButton);
  testing_support::flushEvents();
  frmUser* user = forms::FormInstance<frmUser>::instance();
  ASSERT_TRUE(forms::FormInstance<frmUser>::exists());
  user->JitenMei->setText("自店Ａ");
  user->TextZei->setText("10");
  testing_support::clickOn(user->cmdOK);
  testing_support::flushEvents();
  EXPECT_FALSE(forms::FormInstance<frmUser>::exists());
  EXPECT_EQ(name->text(), "自店Ａ");
  // puf_ClearZQData starts a new estimate record, which takes 消費税率 from the rate just saved in 自社.
  ModuleZQ::puf_ClearZQData();
  EXPECT_EQ(ModuleZQ::MitsumoriRec.税金.消費税率, 10);

  // ｷｬﾝｾﾙ changes nothing.
  QTest::mouseClick(menu->ImFrame3D2[3], Qt::LeftButton);
  testing_support::flushEvents();
  user = forms::FormInstance<frmUser>::instance();
  // The form opens again with the saved name and rate.
  EXPECT_EQ(user->JitenMei->text(), "自店Ａ");
  EXPECT_EQ(user->TextZei->text(), "10");
  user->JitenMei->setText("自店Ｂ");
  testing_support::clickOn(user->cmdCancel);
  testing_support::flushEvents();
  EXPECT_EQ(name->text(), "自店Ａ");

  // The next start reads it.
  closeAll();
  ModuleZQ::Main();
  menu = Menu::instance();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->findChild<QLabel*>("Label14_2")->text(), "自店Ａ");
  // No message box appears anywhere in the test, including the restart.
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(MenuTest, EquipmentTileIsModalAndTheMenuStays) {
  bool sawModal = false;
  // The driver's callback runs while the modal form is open inside the click, so sawModal is
  // already set when mouseClick returns; closing the modal ends its loop.
  testing_support::ModalDriver close([&](QWidget* modal) {
    sawModal = modal->objectName() == "frm装備選択" && modal->windowTitle() == "装備・付属品・仕様の設定";
    modal->close();
  });
  QTest::mouseClick(menu->ImFrame3D2[5], Qt::LeftButton);
  EXPECT_TRUE(sawModal);
  testing_support::flushEvents();
  EXPECT_TRUE(Menu::exists());
  EXPECT_TRUE(menu->isVisible());
  EXPECT_FALSE(forms::FormInstance<frm装備選択>::exists());
}

TEST_F(MenuTest, AnErrorOpeningATileStopsOnlyThatCommand) {
  // A form that fails while it opens: the click reports it, the menu stays
  // open with the pointer back, and the next click works again.
  MenuLinks::Links links = MenuLinks::get();
  struct Case {
    int tile;
    std::function<void()> failing;
    QString shown;
  };
  // vb::Error and db::Error show their number (6, 14) and a Japanese text for it;
  // std::runtime_error and a thrown int show no number and the generic text.
  const Case cases[] = {
      {0, [] { throw vb::Error(vb::kErrOverflow, "Overflow"); },
       "(ErrNo:6 ImFrame3D2_Click_Err)\nオーバーフローしました。"},
      {1, [] { throw db::Error(14, "unable to open database file"); },
       "(ErrNo:14 ImFrame3D2_Click_Err)\nデータベースを開けません。"},
      {3, [] { throw std::runtime_error("broken"); },
       "(ImFrame3D2_Click_Err)\n予期しないエラーが発生しました。"},
      {5, [] { throw 1; }, "(ImFrame3D2_Click_Err)\n予期しないエラーが発生しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    MenuLinks::Links failing = links;
    // All four links fail alike, so whichever tile a case clicks fails.
    failing.browser = failing.list = failing.user = failing.soubi = c.failing;
    MenuLinks::set(failing);
    // Cleared for each case, so exactly one box is counted per click.
    boxes.calls.clear();
    QTest::mouseClick(menu->ImFrame3D2[static_cast<size_t>(c.tile)], Qt::LeftButton);
    testing_support::flushEvents();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              QStringLiteral("処理中にエラーが発生したため、処理を中止しました！") + c.shown);
    EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
    EXPECT_TRUE(Menu::exists());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  MenuLinks::set(links);
  QTest::mouseClick(menu->ImFrame3D2[3], Qt::LeftButton);
  testing_support::flushEvents();
  EXPECT_TRUE(forms::FormInstance<frmUser>::exists());
}

TEST_F(MenuTest, ExitPictureEndsTheProgram) {
  QTest::mouseClick(menu->Image4, Qt::LeftButton);
  // The recorder counts the end of the program instead of letting the process end, so one click
  // gives one end.
  EXPECT_EQ(boxes.ends, 1);
}

TEST_F(MenuTest, ButtonsWithoutHandlersDoNothing) {
  const auto before = QApplication::topLevelWidgets().size();
  // These buttons are found by name and clicked; none opens a window or ends the program, even
  // cmdEnd with its caption 終了.
  for (const char* name : {"Command3", "Command7", "Command2_0", "cmdEnd"}) {
    auto* b = menu->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  testing_support::flushEvents();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_EQ(menu->findChild<QPushButton*>("cmdEnd")->text(), "終了");
  EXPECT_EQ(boxes.ends, 0);
}

// ---- keyboard and assistive technology ---------------------------------

// Records which of the menu's links ran, instead of opening the forms.
class MenuKeyboardTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // The real links are kept in saved_ and set back in TearDown before MenuTest::TearDown, so
    // closeAll runs with them.
    saved_ = MenuLinks::get();
    MenuLinks::Links rec;
    // Each link only records its name, so a press can be checked without opening any form.
    rec.browser = [this] { opened.push_back("browser"); };
    rec.list = [this] { opened.push_back("list"); };
    rec.user = [this] { opened.push_back("user"); };
    rec.soubi = [this] { opened.push_back("soubi"); };
    MenuLinks::set(rec);
  }
  void TearDown() override {
    MenuLinks::set(saved_);
    MenuTest::TearDown();
  }
  static QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
  static QStringList actions(QWidget* w) {
    QAccessibleActionInterface* a = acc(w)->actionInterface();
    // A widget without an action interface gives an empty list rather than a null dereference.
    return a ? a->actionNames() : QStringList();
  }

  MenuLinks::Links saved_;
  QStringList opened;
};

TEST_F(MenuKeyboardTest, TabVisitsTheCaptionedTilesAndTheExitPictureInOrder) {
  menu->activateWindow();
  // Key focus needs the window to be active, so the test waits for it before setting focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
  menu->ImFrame3D2[0]->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), menu->ImFrame3D2[0]);
  // The focused look of tile 0, compared later with its look once the focus has moved on.
  const QImage focused = menu->ImFrame3D2[0]->grab().toImage();
  // Tab from the first tile until the focus comes back to it.
  QList<QWidget*> visited{menu->ImFrame3D2[0]};
  // Stops after 100 presses in case the focus never comes back to tile 0.
  for (int n = 0; n < 100; ++n) {
    testing_support::pressKey(menu, Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    if (w == menu->ImFrame3D2[0]) break;
    visited.push_back(w);
  }
  // The tile with the focus shows it.
  menu->ImFrame3D2[1]->setFocus(Qt::TabFocusReason);
  EXPECT_NE(menu->ImFrame3D2[0]->grab().toImage(), focused);

  // The blank tiles 2 and 4 are skipped: Tab goes 0, 1, 3, 5, then the exit picture.
  const QList<QWidget*> first = visited.mid(0, 5);
  EXPECT_EQ(first, (QList<QWidget*>{menu->ImFrame3D2[0], menu->ImFrame3D2[1], menu->ImFrame3D2[3],
                                    menu->ImFrame3D2[5], menu->Image4}));
  // The rest is the calendar's own controls.
  for (QWidget* w : visited.mid(5))
    EXPECT_TRUE(menu->MonthView1->isAncestorOf(w)) << w->objectName().toStdString();
}

TEST_F(MenuKeyboardTest, SpaceAndEnterPressTheFocusedTileOrTheExitPicture) {
  struct Case {
    int tile;  // -1: the exit picture
    Qt::Key key;
    const char* opens;
  };
  const Case cases[] = {{0, Qt::Key_Space, "browser"},
                        {1, Qt::Key_Return, "list"},
                        {3, Qt::Key_Enter, "user"},
                        {5, Qt::Key_Space, "soubi"},
                        {-1, Qt::Key_Return, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    opened.clear();
    // Reset for each case, so only the exit picture's case may show one end.
    boxes.ends = 0;
    frmZQ見積Menu* m = Menu::instance();
    // The cast gives both arms the common type QWidget*.
    QWidget* target =
        c.tile < 0 ? static_cast<QWidget*>(m->Image4) : m->ImFrame3D2[static_cast<size_t>(c.tile)];
    ASSERT_TRUE(testing_support::activate(m));
    target->setFocus(Qt::TabFocusReason);
    testing_support::pressKey(target, c.key);
    testing_support::flushEvents();
    EXPECT_EQ(opened, c.tile < 0 ? QStringList() : QStringList{c.opens});
    EXPECT_EQ(boxes.ends, c.tile < 0 ? 1 : 0);
  }
  // Other keys do nothing.
  opened.clear();
  Menu::instance()->ImFrame3D2[3]->setFocus(Qt::TabFocusReason);
  // A letter key and Ctrl+Space on a focused tile run no link.
  testing_support::pressKey(Menu::instance(), Qt::Key_A);
  testing_support::pressKey(Menu::instance(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MenuKeyboardTest, AssistiveTechnologySeesButtonsWithTheirCaptionsAndPressesThem) {
  const std::pair<int, const char*> tiles[] = {{0, "browser"}, {1, "list"}, {3, "user"}, {5, "soubi"}};
  for (const auto& [i, link] : tiles) {
    SCOPED_TRACE(i);
    frmZQ見積Menu* m = Menu::instance();
    QWidget* tile = m->ImFrame3D2[static_cast<size_t>(i)];
    EXPECT_EQ(acc(tile)->role(), QAccessible::Button);
    // The accessible name is the tile's own caption and must not be empty.
    EXPECT_EQ(acc(tile)->text(QAccessible::Name), m->ImFrame3D2[static_cast<size_t>(i)]->caption());
    EXPECT_FALSE(acc(tile)->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(acc(tile)->state().focusable);
    ASSERT_TRUE(actions(tile).contains(QAccessibleActionInterface::pressAction()));
    opened.clear();
    acc(tile)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    testing_support::flushEvents();
    EXPECT_EQ(opened, QStringList{link});
  }
  frmZQ見積Menu* m = Menu::instance();
  EXPECT_EQ(acc(m->Image4)->role(), QAccessible::Button);
  EXPECT_EQ(acc(m->Image4)->text(QAccessible::Name), "ｼｽﾃﾑの終了");
  // Pressing the exit picture through its accessible action ends the program, as a click does.
  acc(m->Image4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(boxes.ends, 1);

  // The blank tiles and the picture button: nothing to press, no focus.
  for (QWidget* w : {static_cast<QWidget*>(m->ImFrame3D2[2]), static_cast<QWidget*>(m->ImFrame3D2[4]),
                     static_cast<QWidget*>(m->findChild<QToolButton*>("SSRibbon1"))}) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    if (w->objectName() != "SSRibbon1") {
      EXPECT_NE(acc(w)->role(), QAccessible::Button);
      EXPECT_FALSE(actions(w).contains(QAccessibleActionInterface::pressAction()));
    }
  }
  // SSRibbon1 still carries an accessible name.
  EXPECT_FALSE(acc(m->findChild<QToolButton*>("SSRibbon1"))->text(QAccessible::Name).isEmpty());

  // What lies outside the window is neither seen nor reached.
  for (const char* name : {"SSTab1", "cmdEnd", "Command3", "Command2_1"}) {
    SCOPED_TRACE(name);
    auto* w = m->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr);
    // Each is hidden inside the menu and reported as invisible to assistive technology.
    EXPECT_FALSE(w->isVisibleTo(m));
    EXPECT_TRUE(acc(w)->state().invisible);
  }
}

TEST_F(MenuKeyboardTest, TheShadowsAreNotReadOutAndTheCalendarIsNamed) {
  const QStringList texts = testing_support::accessibleTexts(acc(menu));
  // No accessible text of the menu is the shadow label's name Label5.
  EXPECT_FALSE(texts.contains("Label5"));
  // The shadows are still drawn: a pixel of tile 0's shadow below its tile.
  const twips::Rect s = menu->Label5[0];
  // A pixel 2 px inside the bottom-right corner of tile 0's shadow rectangle, converted from
  // twips, must have the WindowText colour.
  const QPoint below(twips::toPx(s.left + s.width) - 2, twips::toPx(s.top + s.height) - 2);
  EXPECT_EQ(menu->grab().toImage().pixelColor(below), menu->palette().color(QPalette::WindowText));
  EXPECT_EQ(testing_support::nameOf(menu->MonthView1), "カレンダー");
  // The table of days, which takes the focus, is named as the calendar.
  auto* days = menu->MonthView1->findChild<QTableView*>("qt_calendar_calendarview");
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(testing_support::nameOf(days), "カレンダー");
  EXPECT_EQ(acc(days)->text(QAccessible::Description), "今日の日付");
}

}  // namespace
