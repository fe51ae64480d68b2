// The product-master form and the venue form, driven through their widgets.
#include "masters/ImeControl.h"
#include "masters/frmZQDEN.h"
#include "masters/frm会場.h"
#include "masters_support.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "input_support.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::fileBytes;
using Den = forms::FormInstance<frmZQDEN>;

// Each test gets a fresh program folder with its own database, a recorder that captures every
// message box and answers it from a queue, and a file-dialog handler that counts its calls. An
// empty answer from the handler stands for a cancelled dialog.
class ZqdenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests edit or delete this database before opening the form, and the form's car-name tree
    // is read from it.
    dbPath = dir.createDatabase("Tovra");
    ui::setFileDialogHandler([this](const ui::FileDialogCall&) {
      ++dialogs;
      return answer;
    });
  }
  // Both form instances are unloaded so that the next test builds new ones. The events are then
  // flushed so that anything the unload queued runs before the next test starts.
  void TearDown() override {
    Den::unload();
    forms::FormInstance<frm会場>::unload();
    ui::setFileDialogHandler({});
    testing_support::flushEvents();
  }
  // Den::instance() makes the form on first use, as the missing-database test shows, so open()
  // also works after an unload.
  frmZQDEN* open() {
    frmZQDEN* f = Den::instance();
    f->showModeless();
    return f;
  }
  // The click lands on the node's on-screen centre through the viewport, so the selection goes
  // through the tree's own mouse handling.
  static void clickNode(QTreeWidget* tv, QTreeWidgetItem* item) {
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(item).center());
  }

  testing_support::TempProgramDir dir;
  testing_support::MsgBoxRecorder boxes;
  QString dbPath, answer;
  int dialogs = 0;
};

TEST_F(ZqdenTest, LoadsTheCarNameTreeAndTheItemGrid) {
  frmZQDEN* f = open();
  EXPECT_EQ(f->windowTitle(), "ZQ見積一覧");
  EXPECT_EQ(f->lblTitle[0]->text(), "");
  ASSERT_EQ(f->tvTreeView->topLevelItemCount(), 1);
  QTreeWidgetItem* root = f->tvTreeView->topLevelItem(0);
  EXPECT_EQ(root->data(0, frmZQDEN::kKeyRole).toString(), "Root");
  EXPECT_EQ(root->text(0), "");
  EXPECT_TRUE(root->isExpanded());
  EXPECT_FALSE(root->icon(0).isNull());
  for (const char* k : {"leaf", "open", "closed"}) EXPECT_FALSE(f->imlNodeImage.value(k).isNull()) << k;
  // One child per MD_車名 row in stored order, keyed M<ID>_<n>.
  db::Database d(dbPath);
  // Ordering by rowid gives the stored order that the tree is expected to follow.
  db::Statement st = d.prepare("SELECT ID, \"車名\" FROM \"MD_車名\" ORDER BY rowid");
  int n = 0;
  while (st.step()) {
    ASSERT_LT(n, root->childCount());
    QTreeWidgetItem* c = root->child(n++);
    // n is incremented before the key is built, so the suffix is the 1-based position. For
    // example, a first row with ID 5 gives "M5_1".
    EXPECT_EQ(c->data(0, frmZQDEN::kKeyRole).toString(),
              QStringLiteral("M%1_%2").arg(st.value(0).toText()).arg(n));
    EXPECT_EQ(c->text(0), st.value(1).toText());
    EXPECT_FALSE(c->isExpanded());
  }
  // Equal counts prove that the tree has no children beyond the table's rows.
  EXPECT_EQ(root->childCount(), n);
  EXPECT_GT(n, 0);

  const char* headings[9] = {"削除", "品目名称", "規格仕様", "単位", "単価", "税区分", "原価", "摘要", "ID"};
  // The grid is expected to hold the heading row plus one empty row for input.
  ASSERT_EQ(f->vsF->rows(), 2);
  ASSERT_EQ(f->vsF->cols(), 9);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(f->vsF->text(0, c), headings[c]);
  EXPECT_EQ(f->vsFwork->rows(), 50);
  EXPECT_EQ(f->vsFwork->cols(), 10);
  EXPECT_EQ(f->Command7->toolTip(), "カンマ区切りのテキストファイルに書出しします");
  EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ZqdenTest, AnEmptyOrMissingCarTableLeavesTheRootAlone) {
  {
    db::Database d(dbPath);
    d.exec("DELETE FROM \"MD_車名\"");
  }
  frmZQDEN* f = open();
  EXPECT_EQ(f->tvTreeView->topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(boxes.calls.empty());
  Den::unload();
  testing_support::flushEvents();

  // With the database file gone, the form still opens with a bare root. It shows exactly one
  // message, which names TreeSettei_Err, and it does not create the file again.
  ASSERT_TRUE(QFile::remove(dbPath));
  f = open();
  ASSERT_TRUE(Den::exists());
  ASSERT_EQ(f->tvTreeView->topLevelItemCount(), 1);
  EXPECT_EQ(f->tvTreeView->topLevelItem(0)->childCount(), 0);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.contains("TreeSettei_Err"));
  EXPECT_FALSE(QFile::exists(dbPath));
}

TEST_F(ZqdenTest, ClickingANodeShowsItsTextAndTakesItsIdentifier) {
  // keyId reads the number between "M" and "_", so "M12_3" gives 12 and the position suffix is
  // ignored.
  EXPECT_EQ(frmZQDEN::keyId("M7_2"), 7);
  EXPECT_EQ(frmZQDEN::keyId("M12_3"), 12);
  frmZQDEN* f = open();
  QTreeWidgetItem* root = f->tvTreeView->topLevelItem(0);
  ASSERT_GE(root->childCount(), 2);
  clickNode(f->tvTreeView, root->child(1));
  EXPECT_EQ(f->lblTitle[0]->text(), root->child(1)->text(0));
  EXPECT_EQ(f->Text1->text(), root->child(1)->text(0));
  EXPECT_EQ(f->BunruiID, frmZQDEN::keyId(root->child(1)->data(0, frmZQDEN::kKeyRole).toString()));
  const int32_t id = f->BunruiID;
  // Clicking the root clears both texts but keeps BunruiID from the last car node.
  clickNode(f->tvTreeView, root);
  EXPECT_EQ(f->lblTitle[0]->text(), "");
  EXPECT_EQ(f->Text1->text(), "");
  EXPECT_EQ(f->BunruiID, id);
}

TEST_F(ZqdenTest, ItemGridInputMethodByColumnAndDownKeyAppend) {
  frmZQDEN* f = open();
  // The input method should be open only for columns 1, 2, 3 and 7, and closed for the check-box,
  // number and ID columns.
  const bool on[9] = {false, true, true, true, false, false, false, true, false};
  for (int c = 0; c < 9; ++c) {
    f->vsF->setCurrent(1, c);
    EXPECT_EQ(f->ImeCtl.isOpen(), on[c]) << c;
    EXPECT_EQ(ime::modeOf(f->vsF), on[c] ? "on" : "off") << c;
  }
  // The delete column is a check box: a click ticks it, a second clears it.
  const QPoint box = f->vsF->visualRect(f->vsF->model()->index(1, 0)).center();
  QTest::mouseClick(f->vsF->viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(f->vsF->text(1, 0), "True");
  QTest::mouseClick(f->vsF->viewport(), Qt::LeftButton, {}, box);
  EXPECT_EQ(f->vsF->text(1, 0), "False");

  // The window must be active and the grid must hold focus, or the Down key would not reach the
  // grid. Pressing Down on the last row appends a row, which takes the grid from 2 to 3 rows, and
  // KeyRow reads 1.
  ASSERT_TRUE(testing_support::activate(f));
  f->vsF->setFocus(Qt::MouseFocusReason);  // as the clicks above gave it
  f->vsF->setCurrent(1, 1);
  ASSERT_EQ(QApplication::focusWidget(), f->vsF);
  testing_support::pressKey(f, Qt::Key_Down);
  EXPECT_EQ(f->vsF->rows(), 3);
  EXPECT_EQ(f->KeyRow, 1);
}

TEST_F(ZqdenTest, ExportButtonsReportSuccessFailureAndCancelHonestly) {
  frmZQDEN* f = open();
  // Excel: No to the question writes nothing and says nothing more.
  boxes.answers = {ui::vbNo};
  QTest::mouseClick(f->Command6, Qt::LeftButton);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.startsWith("エクセルファイルに書き出す場合\r\n"));
  EXPECT_EQ(boxes.calls[0].buttons, ui::vbYesNo);
  EXPECT_EQ(dialogs, 0);

  // Yes, then a cancelled dialog: nothing more.
  boxes.calls.clear();
  boxes.answers = {ui::vbYes};
  answer.clear();
  QTest::mouseClick(f->Command6, Qt::LeftButton);
  EXPECT_EQ(boxes.calls.size(), 1u);

  // Written (after the question whether to create the file): the
  // completion message.
  boxes.calls.clear();
  // The first Yes answers the export question and the second agrees to create the missing file.
  // The third box is the completion notice.
  boxes.answers = {ui::vbYes, ui::vbYes};
  answer = dir.file("work.xlsx");
  QTest::mouseClick(f->Command6, Qt::LeftButton);
  ASSERT_EQ(boxes.calls.size(), 3u);
  EXPECT_EQ(boxes.calls[1].text, "work.xlsx は存在しません。\r\n作成しますか？");
  EXPECT_EQ(boxes.calls[2].text, "エクセルへのデータの書出しが終了しました！");
  EXPECT_EQ(boxes.calls[2].icon, ui::vbInformation);
  QProcess unzip;
  unzip.start("unzip", {"-p", answer, "xl/worksheets/sheet1.xml"});
  ASSERT_TRUE(unzip.waitForFinished(10000));
  // An empty work grid yields a sheet with no cell data.
  EXPECT_TRUE(unzip.readAllStandardOutput().contains("<sheetData/>"));  // 50 x 10 empty cells

  // CSV: 50 lines of ten empty cells.
  boxes.calls.clear();
  boxes.answers = {ui::vbYes};
  answer = dir.file("work.csv");
  QTest::mouseClick(f->Command7, Qt::LeftButton);
  ASSERT_EQ(boxes.calls.size(), 2u);
  // Although the dialog returned work.csv, the question and the written file both use the .txt
  // name. The file holds 50 identical lines, one for each row of the work grid.
  EXPECT_EQ(boxes.calls[0].text, "work.txt は存在しません。\r\n作成しますか？");
  EXPECT_EQ(boxes.calls[1].text, "CSVデータの書出しが終了しました！");
  EXPECT_EQ(fileBytes(dir.file("work.txt")), QByteArray("\",,,,,,,,,,\"\r\n").repeated(50));

  // A failure says so, and no completion message follows.
  for (QPushButton* b : {f->Command6, f->Command7}) {
    boxes.calls.clear();
    boxes.answers = {ui::vbYes};
    // A path inside a folder that does not exist makes each export fail. The last message must
    // then report the failure with an exclamation icon.
    answer = dir.file(b == f->Command6 ? "nofolder/x.xlsx" : "nofolder/x.txt");
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_TRUE(boxes.calls.back().text.contains("失敗しました")) << boxes.calls.back().text.toStdString();
    EXPECT_TRUE(boxes.calls.back().text.endsWith("保存先のフォルダがありません。"));
    EXPECT_EQ(boxes.calls.back().icon, ui::vbExclamation);
    for (const auto& c : boxes.calls) EXPECT_FALSE(c.text.contains("終了しました"));
  }
  // A cancelled CSV dialog says nothing.
  boxes.calls.clear();
  answer.clear();
  QTest::mouseClick(f->Command7, Qt::LeftButton);
  EXPECT_TRUE(boxes.calls.empty());

  // Command3 closes the form. The events are flushed so that the instance is gone before exists()
  // is checked.
  QTest::mouseClick(f->Command3, Qt::LeftButton);
  testing_support::flushEvents();
  EXPECT_FALSE(Den::exists());
}

TEST_F(ZqdenTest, VenueFormHoldsAGridAndCloses) {
  frm会場* v = forms::FormInstance<frm会場>::instance();
  v->showModeless();
  EXPECT_EQ(v->windowTitle(), "ZQ会場");
  EXPECT_EQ(v->vsF->rows(), 50);
  EXPECT_EQ(v->vsF->cols(), 10);
  // Command2 leaves the venue form open, while Command1 closes it once the events are flushed.
  QTest::mouseClick(v->Command2, Qt::LeftButton);
  EXPECT_TRUE(forms::FormInstance<frm会場>::exists());
  QTest::mouseClick(v->Command1, Qt::LeftButton);
  testing_support::flushEvents();
  EXPECT_FALSE(forms::FormInstance<frm会場>::exists());
}

}  // namespace
