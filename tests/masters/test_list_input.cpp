// The estimate list under real input: keys and clicks delivered to its
// window, questions shown as real message boxes, and the release of a key
// that opened a modal window delivered to that window while it is open, as
// the window system does. The list sees every key once, and the selected
// estimate is always the highlighted row.
#include "list_support.h"

#include <QMessageBox>

using namespace testing_support;
using namespace testing_support::list;
using testing_support::clickOn;

namespace {

class ListInput : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    for (int id = 1; id <= kCount; ++id) addEstimate(id, {{"車名", QStringLiteral("車名%1").arg(id)}});
    // The questions show as real boxes, answered by the test.
    ui::setMsgBoxHandler({});
  }
  // The estimate shown in a row of the list.
  static int estimateAt(frmZQ一覧表* f, int row) { return f->FGrid->text(row, 0).toInt(); }

  static constexpr int kCount = 5;
};

// How a question is answered: by a key on its window or by a click on the
// button. Each records what the box said.
struct Answer {
  const char* name;
  QMessageBox::StandardButton button;
  bool byKey;
};

void answerBox(QWidget* modal, const Answer& a, QString* text) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  ASSERT_NE(box, nullptr);
  *text = box->text();
  // The delete question keeps はい as its default button.
  if (box->text().contains(QStringLiteral("削除します"))) {
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
  }
  // By key: Return takes the default button (はい), Escape the escape button (いいえ).
  testing_support::answerBox(box, a.button, a.byKey);
}

// The question names the estimate's number.
QString question(int id) {
  return QString::number(id) +
         QStringLiteral(
             " 番のデータを削除します。\r\n削除した場合復帰できませんが、よろしいですか？"
             "\r\n削除する場合は「はい」を、処理を取り消しの場合は「いいえ」を押してください。");
}

// A click, F3, "いいえ", Down, F3, "はい": the second question names the estimate
// now highlighted and exactly that estimate goes, whichever way each
// question was answered.
TEST_F(ListInput, AfterAnAnsweredQuestionTheNextDeleteTakesTheHighlightedEstimate) {
  const struct {
    Answer no, yes;
  } ways[] = {{{"いいえ by mouse", QMessageBox::No, false}, {"はい by key", QMessageBox::Yes, true}},
              {{"いいえ by key", QMessageBox::No, true}, {"はい by mouse", QMessageBox::Yes, false}}};
  for (const auto& way : ways) {
    SCOPED_TRACE(std::string(way.no.name) + ", " + way.yes.name);
    frmZQ一覧表* f = openList();
    // Every key from this one call site, as a user's keys all come alike.
    const auto key = [&](Qt::Key k, const std::function<void(QWidget*)>& answer) {
      return pressKey(f, k, Qt::NoModifier, answer);
    };
    const std::vector<int> before = [&] {
      std::vector<int> ids;
      for (int r = 1; r < f->FGrid->rows(); ++r) ids.push_back(estimateAt(f, r));
      return ids;
    }();
    clickCellThroughWindow(f, 1, 8);
    ASSERT_EQ(f->FGrid->row(), 1);
    QString asked;
    ASSERT_TRUE(key(Qt::Key_F3, [&](QWidget* m) { answerBox(m, way.no, &asked); }));
    EXPECT_EQ(asked, question(before[0]));
    for (int id : before) EXPECT_EQ(rowsOf("ZQ見積", id), 1) << id;

    key(Qt::Key_Down, {});
    ASSERT_EQ(highlighted(f), std::vector<int>({2}));
    const int shown = estimateAt(f, 2);
    EXPECT_EQ(f->SelRow, 2);
    EXPECT_EQ(f->SelID, shown);
    asked.clear();
    ASSERT_TRUE(key(Qt::Key_F3, [&](QWidget* m) { answerBox(m, way.yes, &asked); }));
    EXPECT_EQ(asked, question(shown));
    for (int id : before) EXPECT_EQ(rowsOf("ZQ見積", id), id == shown ? 0 : 1) << id;

    // Read again; nothing current, highlighted or selected.
    EXPECT_EQ(f->FGrid->rows(), static_cast<int>(before.size()));
    EXPECT_EQ(f->FGrid->row(), -1);
    EXPECT_TRUE(highlighted(f).empty());
    EXPECT_EQ(f->SelID, 0);
    bool told = false;
    EXPECT_TRUE(key(Qt::Key_F3, [&](QWidget* m) {
      QString text;
      answerBox(m, {"OK by key", QMessageBox::Yes, true}, &text);
      told = text == "データが選択されていません！";
    }));
    EXPECT_TRUE(told);

    forms::FormInstance<frmZQ一覧表>::unload();
    testing_support::flushEvents();
    forms::FormInstance<frmZQ見積Menu>::unload();
    testing_support::flushEvents();
    addEstimate(shown, {{"車名", QStringLiteral("車名%1").arg(shown)}});
  }
}

// At opening no cell is current, nothing is highlighted or selected (also
// after the window takes the focus); the first cursor key, whichever it is,
// moves to the first row and selects its estimate.
TEST_F(ListInput, AtOpeningNothingIsCurrentAndTheFirstCursorKeyMovesToTheFirstRow) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } keys[] = {{"Down", Qt::Key_Down, {}},
              {"Up", Qt::Key_Up, {}},
              {"PageDown", Qt::Key_PageDown, {}},
              {"End", Qt::Key_End, {}},
              {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
              {"Right", Qt::Key_Right, {}}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    frmZQ一覧表* f = openList();
    EXPECT_EQ(f->FGrid->row(), -1);
    EXPECT_TRUE(highlighted(f).empty());
    EXPECT_EQ(f->SelID, 0);
    press(f, k.key, k.mods);
    EXPECT_EQ(f->FGrid->row(), 1);
    EXPECT_EQ(highlighted(f), std::vector<int>({1}));
    EXPECT_EQ(f->SelRow, 1);
    EXPECT_EQ(f->SelID, kCount);
    forms::FormInstance<frmZQ一覧表>::unload();
    testing_support::flushEvents();
    forms::FormInstance<frmZQ見積Menu>::unload();
    testing_support::flushEvents();
  }
}

// The list sees a key once whichever of its controls, or the window itself,
// takes it first after a modal window closed: here the window gets the
// focus back with no control focused, so the next keys go to the window.
TEST_F(ListInput, AfterAModalWindowTheWindowItselfTakesTheNextKeys) {
  frmZQ一覧表* f = openList();
  clickCellThroughWindow(f, 2, 8);
  QString asked;
  // Every key from this one call site, as a user's keys all come alike.
  const auto key = [&](Qt::Key k, const std::function<void(QWidget*)>& answer) {
    return pressKey(f, k, Qt::NoModifier, answer);
  };
  ASSERT_TRUE(key(Qt::Key_F3, [&](QWidget* m) {
    answerBox(m, {"いいえ by mouse", QMessageBox::No, false}, &asked);
  }));
  EXPECT_EQ(asked, question(4));  // row 2 of the list, highest number first
  f->FGrid->clearFocus();
  ASSERT_EQ(f->focusWidget(), nullptr);
  key(Qt::Key_F2, {});  // by car name, ascending
  EXPECT_EQ(column(f, 0), QStringList({"1", "2", "3", "4", "5"}));
  key(Qt::Key_F1, {});
  EXPECT_EQ(column(f, 0), QStringList({"5", "4", "3", "2", "1"}));
  // The selection stayed on its estimate through both sorts.
  EXPECT_EQ(f->SelRow, 2);
  EXPECT_EQ(f->SelID, 4);
  asked.clear();
  EXPECT_TRUE(key(Qt::Key_F3, [&](QWidget* m) {
    answerBox(m, {"いいえ by key", QMessageBox::No, true}, &asked);
  }));
  EXPECT_EQ(asked, question(4));
}

// In a list sorted by car name, the highlighted estimate stands in a row
// whose position is another estimate's number: F3 names the highlighted
// estimate, "はい" clicked deletes exactly it, and the list is read again in
// number order, highest first.
TEST_F(ListInput, TheDeleteQuestionNamesTheHighlightedEstimateInASortedList) {
  // Car names that sort 3, 1, 5, 2, 4.
  const std::pair<int, const char*> names[] = {
      {3, "車名Ａ"}, {1, "車名Ｂ"}, {5, "車名Ｃ"}, {2, "車名Ｄ"}, {4, "車名Ｅ"}};
  for (const auto& [id, name] : names) {
    db::Database d(zq_);
    d.exec("UPDATE \"ZQ見積\" SET \"車名\" = ?1 WHERE \"ID\" = ?2",
           {vb::Variant(QString::fromUtf8(name)), vb::Variant(id)});
  }
  frmZQ一覧表* f = openList();
  const auto key = [&](Qt::Key k, const std::function<void(QWidget*)>& answer) {
    return pressKey(f, k, Qt::NoModifier, answer);
  };
  clickCellThroughWindow(f, 1, 8);  // estimate 5, in the car-name column
  ASSERT_EQ(estimateAt(f, 1), 5);
  key(Qt::Key_F2, {});
  ASSERT_EQ(column(f, 0), QStringList({"3", "1", "5", "2", "4"}));
  ASSERT_EQ(highlighted(f), std::vector<int>({3}));  // estimate 5 in row 3, while estimate 3 exists

  QString asked;
  ASSERT_TRUE(key(Qt::Key_F3, [&](QWidget* m) {
    answerBox(m, {"はい by mouse", QMessageBox::Yes, false}, &asked);
  }));
  EXPECT_EQ(asked, question(5));
  EXPECT_EQ(rowsOf("ZQ見積", 5), 0);
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(rowsOf("ZQ見積", id), 1) << id;
  EXPECT_EQ(column(f, 0), QStringList({"4", "3", "2", "1"}));
}

// What a screen reader is told: the grid's current cell never moves onto
// the hidden 伝票ID column (each move is announced as a focus change),
// neither when the list opens nor when it is read again after a delete;
// the F keys without a command are no Tab stops.
TEST_F(ListInput, NoHiddenCellIsAnnouncedAndBlankKeysAreNoTabStops) {
  frmZQ一覧表* f = forms::FormInstance<frmZQ一覧表>::instance();
  std::vector<int> currentCols;
  QObject::connect(f->FGrid->selectionModel(), &QItemSelectionModel::currentChanged,
                   [&](const QModelIndex& i) { currentCols.push_back(i.isValid() ? i.column() : -1); });
  f = openList();
  clickCellThroughWindow(f, 2, 8);
  ASSERT_EQ(QApplication::focusWidget(), f->FGrid);
  QString asked;
  ASSERT_TRUE(pressKey(f, Qt::Key_F3, Qt::NoModifier, [&](QWidget* m) {
    answerBox(m, {"はい by key", QMessageBox::Yes, true}, &asked);
  }));
  EXPECT_EQ(f->FGrid->rows(), kCount);  // read again, one fewer
  // Keys move the current cell; none lands on the hidden column.
  pressKey(f, Qt::Key_Down, Qt::NoModifier, {});
  pressKey(f, Qt::Key_End, Qt::NoModifier, {});
  for (int c : currentCols) EXPECT_NE(c, ZQ一覧表::kIdCol);
  EXPECT_FALSE(currentCols.empty());

  for (int i : {4, 5, 6, 8}) {
    QPushButton* blank = f->cmdFkey[static_cast<size_t>(i)];
    EXPECT_EQ(blank->focusPolicy() & Qt::TabFocus, 0) << "F" << i + 1;
  }
  // Tab from the grid walks over the keys with commands only.
  ASSERT_TRUE(testing_support::activate(f));
  clickCellThroughWindow(f, 1, 8);
  ASSERT_EQ(QApplication::focusWidget(), f->FGrid);
  QStringList visited;
  for (int n = 0; n < 12; ++n) {
    pressKey(f, Qt::Key_Tab, Qt::NoModifier, {});
    if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget())) visited << b->objectName();
  }
  for (const char* name : {"cmdFkey_4", "cmdFkey_5", "cmdFkey_6", "cmdFkey_8"})
    EXPECT_FALSE(visited.contains(name)) << name;
  EXPECT_TRUE(visited.contains("cmdFkey_0"));
}

}  // namespace
