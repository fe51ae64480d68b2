// An estimate keeps the classes it was computed with: chosen on the sheet
// opened from the list, saved, and opened again by F4, it shows them and
// computes with them, so that nothing the dealer did not change moves; the
// list's delete takes them with the estimate.
#include "estimate/SheetLists.h"
#include "estimate/ZQJobs.h"
#include "estimate/sheet_fixture_support.h"
#include "masters/frmZQ一覧表.h"
#include "masters/list_support.h"
#include "core/frmZQ見積Menu.h"
#include "printing/frmPrnMenu.h"
#include "sheet_support.h"

#include <utility>
#include <vector>

using namespace testing_support;
using namespace testing_support::sheet;
using testing_support::clickOn;
using testing_support::list::clickCell;
using testing_support::list::openList;
using testing_support::list::press;
using testing_support::list::pressIntoModal;

namespace {

// The position of the entry with `code` in class list `list`.
int positionOf(int list, int code) {
  const auto& entries = SheetLists::kubunEntries(list);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].code == code) return static_cast<int>(i);
  ADD_FAILURE() << "no entry of code " << code << " in list " << list;
  return -1;
}

class ListClasses : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    writeStoredEstimate(zq_, QStringLiteral("会場Ａ"), QString());
  }
  void TearDown() override {
    forms::FormInstance<frmPrnMenu>::unload();
    forms::FormInstance<frmZQ一覧表>::unload();
    testing_support::flushDeletes();
    forms::FormInstance<frmZQ見積Menu>::unload();
    SheetFixture::TearDown();
  }
  int classRows() {
    return count(zq_, QStringLiteral("SELECT COUNT(*) FROM \"D区分\" WHERE \"MID\" = ?1"), {kId});
  }
  ModuleZQ2::KubunRec storedClasses() {
    db::Database d(zq_);
    const auto k = ZQJobs::readKubun(d, kId);
    EXPECT_TRUE(k.has_value());
    return k.value_or(ModuleZQ2::KubunRec{});
  }
};

// Classes the record cannot give, chosen on an estimate stored without
// classes (the first choice names the defaults once), saved, and opened
// again by F4: the lists and buttons show them; opening, pressing the chosen
// button again, choosing the same entry again, and choosing another class
// and back change no figure. Every save replaces the one D区分 row; the
// list's delete removes it.
TEST_F(ListClasses, AReopenedEstimateKeepsItsClassesAndItsFigures) {
  const struct Case {
    const char* name;
    std::vector<std::pair<int, int>> lists;  // list, code of the entry chosen
    int 自事;                                // button pressed, -1 none
    int 貨客;
  } cases[] = {
      {"普通貨物, 事業用, 貨客兼用, a weight and a load class", {{0, 2}, {1, 4}, {2, 11}, {3, 2}}, 1, 1},
      {"a kei car", {{0, 18}}, -1, -1},
  };
  frmZQ一覧表* list = openList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      db::Database d(zq_);
      d.exec("DELETE FROM \"D区分\"");  // stored before classes were kept
    }
    boxes_.calls.clear();
    clickCell(list, 1, 8);
    ASSERT_EQ(list->SelID, kId);

    std::vector<double> saved;
    double savedTax = 0, savedTotal = 0;
    ModuleZQ2::KubunRec savedClasses;
    ASSERT_TRUE(pressIntoModal(list, Qt::Key_F4, [&](QWidget* m) {
      auto* f = dynamic_cast<frmZQ2*>(m);
      ASSERT_NE(f, nullptr);
      for (const auto& [l, code] : c.lists)
        chooseByKeys(f->Combo1[static_cast<size_t>(l)], positionOf(l, code));
      if (c.自事 >= 0) clickOn(f->SSR自事[static_cast<size_t>(c.自事)]);
      if (c.貨客 >= 0) clickOn(f->SSR貨客[static_cast<size_t>(c.貨客)]);
      expectTotalsAgree(f);
      saved = figures(f);
      savedTax = f->ImNZei[1]->value();
      savedTotal = f->ImNM[11]->value();
      savedClasses = f->kubunRec();
      EXPECT_TRUE(
          closingPrintMenu([&] { clickOn(f->Command2); }, [](frmPrnMenu* p) { clickOn(p->Command3); }));
      clickOn(f->Command1);
    }));
    // One message, at the first choice: the classes taken as defaults.
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_TRUE(boxes_.calls[0].text.contains(QStringLiteral("既定"))) << boxes_.calls[0].text.toStdString();
    EXPECT_EQ(classRows(), 1);
    EXPECT_EQ(storedClasses(), savedClasses);
    for (const auto& [l, code] : c.lists) EXPECT_EQ(savedClasses.listCodes[static_cast<size_t>(l)], code);
    {
      db::Database d(zq_);
      EXPECT_EQ(d.scalar("SELECT \"自動車税\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), savedTax);
      EXPECT_EQ(d.scalar("SELECT \"見積合計\" FROM \"ZQ見積\" WHERE \"ID\" = 7").number(), savedTotal);
    }

    // Opened again by F4.
    boxes_.calls.clear();
    ASSERT_TRUE(pressIntoModal(list, Qt::Key_F4, [&](QWidget* m) {
      auto* f = dynamic_cast<frmZQ2*>(m);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(figures(f), saved) << "opening";
      for (const auto& [l, code] : c.lists)
        EXPECT_EQ(f->Combo1[static_cast<size_t>(l)]->currentIndex(), positionOf(l, code)) << l;
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(f->SSR自事[i]->value(), static_cast<int>(i) == c.自事) << i;
        EXPECT_EQ(f->SSR貨客[i]->value(), static_cast<int>(i) == c.貨客) << i;
      }
      EXPECT_EQ(f->kubunRec(), savedClasses);

      // The chosen button pressed again, the chosen vehicle class chosen again.
      if (c.自事 >= 0) clickOn(f->SSR自事[static_cast<size_t>(c.自事)]);
      EXPECT_EQ(figures(f), saved) << "the chosen button again";
      const int vehicle = f->Combo1[0]->currentIndex();
      chooseByKeys(f->Combo1[0], vehicle);
      EXPECT_EQ(figures(f), saved) << "the chosen class again";
      // Another vehicle class changes the figures; back to the chosen one,
      // they are those saved.
      chooseByKeys(f->Combo1[0], positionOf(0, 1));
      EXPECT_NE(figures(f), saved) << "another class";
      chooseByKeys(f->Combo1[0], vehicle);
      EXPECT_EQ(figures(f), saved) << "and back";
      EXPECT_EQ(f->kubunRec(), savedClasses);
      expectTotalsAgree(f);

      // Saved again: still one row.
      if (c.自事 >= 0) clickOn(f->SSR自事[static_cast<size_t>(1 - c.自事)]);
      const ModuleZQ2::KubunRec changed = f->kubunRec();
      EXPECT_TRUE(
          closingPrintMenu([&] { clickOn(f->Command2); }, [](frmPrnMenu* p) { clickOn(p->Command3); }));
      EXPECT_EQ(classRows(), 1);
      EXPECT_EQ(storedClasses(), changed);
      clickOn(f->Command1);
    }));
    EXPECT_TRUE(boxes_.calls.empty());
  }

  // The list's delete takes the classes with the estimate.
  boxes_.answers = {ui::vbYes};
  clickCell(list, 1, 8);
  press(list, Qt::Key_F3);
  EXPECT_EQ(count(zq_, QStringLiteral("SELECT COUNT(*) FROM \"ZQ見積\" WHERE \"ID\" = ?1"), {kId}), 0);
  EXPECT_EQ(classRows(), 0);
}

}  // namespace
