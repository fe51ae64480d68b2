// The clock, the program folder and the message-box and dialog seams.
#include "platform/clock.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "input_support.h"
#include "modal_support.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace ui;
using testing_support::ModalDriver;
using testing_support::modalOf;

// The clock is process-wide state, so every path in this test ends back on the system clock; a
// fixed moment left behind would change every later test that reads the date.
TEST(SeamsClock, FixedMomentUntilReset) {
  const QDateTime fixed(QDate(2005, 5, 17), QTime(9, 30, 0));
  clk::setNow(fixed);
  EXPECT_EQ(clk::now(), fixed);
  EXPECT_EQ(clk::today(), QDate(2005, 5, 17));

  clk::reset();
  // Sixty seconds of slack lets a slow run pass while still telling the fixed 2005 moment apart
  // from the system clock.
  EXPECT_LE(qAbs(clk::now().secsTo(QDateTime::currentDateTime())), 60);

  clk::setNow(fixed);
  // Two settings in a row show that the invalid moment undoes the fixed one, not only the default
  // state.
  clk::setNow(QDateTime());  // invalid: back to the system clock
  EXPECT_EQ(clk::today(), QDate::currentDate());
}

TEST(SeamsProgDir, JoinsNamesToTheFolder) {
  // The program folder is shared by all tests, so it is saved here and put back at the end; an
  // empty folder falls back to the application's own directory.
  const QString before = progdir::folder();
  progdir::setFolder("");
  EXPECT_EQ(progdir::folder(), QCoreApplication::applicationDirPath());

  progdir::setFolder("/tmp/lots");
  EXPECT_EQ(progdir::path("ZQD97.db"), "/tmp/lots/ZQD97.db");
  // A trailing separator is dropped when the folder is set, so joining a name never yields a
  // doubled slash.
  progdir::setFolder("/tmp/lots/");
  EXPECT_EQ(progdir::folder(), "/tmp/lots");
  EXPECT_EQ(progdir::path(QStringLiteral("見積.vsg")), QStringLiteral("/tmp/lots/見積.vsg"));
  {
    // The temporary program folder applies only while this object lives; the check after the block
    // shows the earlier folder comes back.
    testing_support::TempProgramDir tmp;
    EXPECT_EQ(progdir::path("TITL.DAT"), tmp.path() + "/TITL.DAT");
  }
  EXPECT_EQ(progdir::folder(), "/tmp/lots");
  progdir::setFolder(before);
}

TEST(SeamsMsgBox, HandlerReceivesTheCallAndAnswers) {
  // The recorder stands in for the real message box: it hands out the queued answers in order and
  // logs the text, buttons, icon and title of each call.
  testing_support::MsgBoxRecorder rec;
  setAppTitle("Lotscope");
  rec.answers = {vbYes, vbCancel, vbRetry};

  // The style is a sum of a button set and an icon; the recorded call carries them apart, as the
  // expected table below shows.
  EXPECT_EQ(msgBox(QStringLiteral("保存しますか？"), vbYesNoCancel + vbQuestion), vbYes);
  EXPECT_EQ(msgBox("Delete?", vbOKCancel + vbExclamation, QStringLiteral("削除")), vbCancel);
  EXPECT_EQ(msgBox("Disk", vbRetryCancel + vbCritical), vbRetry);
  // With no style, no title and no queued answer left, the call is expected to give OK, with OK
  // only, no icon and the application title.
  EXPECT_EQ(msgBox("Done"), vbOK);

  ASSERT_EQ(rec.calls.size(), 4u);
  struct Expect {
    QString text;
    int buttons, icon;
    QString title;
  } want[] = {
      {QStringLiteral("保存しますか？"), vbYesNoCancel, vbQuestion, "Lotscope"},
      {"Delete?", vbOKCancel, vbExclamation, QStringLiteral("削除")},
      {"Disk", vbRetryCancel, vbCritical, "Lotscope"},
      {"Done", vbOKOnly, vbNoIcon, "Lotscope"},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec.calls[i].text, want[i].text);
    EXPECT_EQ(rec.calls[i].buttons, want[i].buttons);
    EXPECT_EQ(rec.calls[i].icon, want[i].icon);
    EXPECT_EQ(rec.calls[i].title, want[i].title);
  }

  // The title is read at each call, so a change shows up on the very next box; it is set back so
  // later tests see the title they expect.
  setAppTitle(QStringLiteral("見積"));
  msgBox("x", vbInformation);
  EXPECT_EQ(rec.calls.back().title, QStringLiteral("見積"));
  EXPECT_EQ(rec.calls.back().icon, vbInformation);
  setAppTitle("Lotscope");

  // Beep and endProgram go through the recorder too, which counts them instead of sounding or
  // ending the test program.
  beep();
  endProgram();
  EXPECT_EQ(rec.beeps, 1);
  EXPECT_EQ(rec.ends, 1);
}

TEST(SeamsMsgBox, RealBoxButtonsAndEscape) {
  struct Case {
    int style;
    QStringList buttons;  // expected in the order they are asked
    int escapeAnswer;
  } cases[] = {
      {vbOKOnly, {"OK"}, vbOK},
      {vbOKCancel, {"OK", "Cancel"}, vbCancel},
      {vbAbortRetryIgnore, {"Abort", "Retry", "Ignore"}, vbAbort},
      {vbYesNoCancel, {"Yes", "No", "Cancel"}, vbCancel},
      {vbYesNo, {"Yes", "No"}, vbNo},
      {vbRetryCancel, {"Retry", "Cancel"}, vbCancel},
  };
  // Maps each caption in the cases table to the standard button to click and the answer that click
  // must give.
  const std::map<QString, std::pair<QMessageBox::StandardButton, int>> names = {
      {"OK", {QMessageBox::Ok, vbOK}},
      {"Cancel", {QMessageBox::Cancel, vbCancel}},
      {"Abort", {QMessageBox::Abort, vbAbort}},
      {"Retry", {QMessageBox::Retry, vbRetry}},
      {"Ignore", {QMessageBox::Ignore, vbIgnore}},
      {"Yes", {QMessageBox::Yes, vbYes}},
      {"No", {QMessageBox::No, vbNo}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Escape.
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int seenButtons = 0;
    // msgBox blocks until the box closes, so the driver acts on the box once it is shown: it
    // records what the box shows and then presses Escape.
    ModalDriver escape(modalOf<QMessageBox>, [&](QMessageBox* box) {
      seenTitle = box->windowTitle();
      seenText = box->text();
      seenIcon = box->icon();
      seenButtons = static_cast<int>(box->buttons().size());
      testing_support::pressKey(box, Qt::Key_Escape);
    });
    // Escape gives the set's cancel answer: Cancel where there is one, otherwise No, Abort, or OK
    // for a single button.
    EXPECT_EQ(msgBox("<b>plain</b>", c.style + vbQuestion), c.escapeAnswer);
    EXPECT_EQ(seenTitle, appTitle());
    EXPECT_EQ(seenText, "<b>plain</b>");
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(seenButtons, c.buttons.size());
    // Each button gives its answer.
    for (const QString& b : c.buttons) {
      SCOPED_TRACE(b.toStdString());
      const auto [sb, answer] = names.at(b);
      // If the box has no button of that kind, the assertion ends only this lambda and the test is
      // marked failed.
      ModalDriver click(modalOf<QMessageBox>, [sb = sb](QMessageBox* box) {
        QAbstractButton* btn = box->button(sb);
        ASSERT_NE(btn, nullptr);
        testing_support::clickOn(btn);
      });
      EXPECT_EQ(msgBox("x", c.style, "t"), answer);
    }
  }
  // Enter takes the first button.
  ModalDriver enter(modalOf<QMessageBox>,
                    [](QMessageBox* box) { testing_support::pressKey(box, Qt::Key_Return); });
  // Without a default-button flag Return takes the first button, Yes for a Yes/No box.
  EXPECT_EQ(msgBox("x", vbYesNo + vbCritical), vbYes);
  // Unless the style names another button.
  const struct {
    int style;
    int answer;
  } defaults[] = {
      {vbYesNo + vbQuestion + vbDefaultButton2, vbNo},
      {vbYesNoCancel + vbDefaultButton3, vbCancel},
      {vbOKCancel + vbDefaultButton2, vbCancel},
      {vbAbortRetryIgnore + vbDefaultButton2, vbRetry},
  };
  // The default-button flag counts along the buttons in the order of the cases table, so the
  // second button of Abort/Retry/Ignore is Retry.
  for (const auto& d : defaults) {
    SCOPED_TRACE(d.style);
    ModalDriver enterAgain(modalOf<QMessageBox>,
                           [](QMessageBox* box) { testing_support::pressKey(box, Qt::Key_Return); });
    EXPECT_EQ(msgBox("x", d.style), d.answer);
  }
}

TEST(SeamsMsgBox, HandlerSeesTheDefaultButton) {
  std::vector<MsgBoxCall> calls;
  // The handler replaces the box and its return value becomes msgBox's answer.
  setMsgBoxHandler([&](const MsgBoxCall& c) {
    calls.push_back(c);
    return vbNo;
  });
  msgBox("a", vbYesNo + vbQuestion + vbDefaultButton2);
  msgBox("b", vbYesNo + vbQuestion);
  // The handler is removed before the assertions, so a failing ASSERT cannot leave it in place for
  // later tests.
  setMsgBoxHandler({});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].buttons, vbYesNo);
  EXPECT_EQ(calls[0].icon, vbQuestion);
  EXPECT_EQ(calls[0].defaultButton, vbDefaultButton2);
  // A style that names no default still reports the first button as the default.
  EXPECT_EQ(calls[1].defaultButton, vbDefaultButton1);
}

TEST(SeamsDialogs, HandlersStandInForTheDialogs) {
  std::vector<FileDialogCall> calls;
  // The file handler sees whether this is an open or a save call, along with the title, folder and
  // filter; its return value is the function's result, so an empty string plays the part of a
  // dialog with nothing chosen.
  setFileDialogHandler([&](const FileDialogCall& c) {
    calls.push_back(c);
    return c.save ? QString("/tmp/out.txt") : QString();
  });
  EXPECT_EQ(getOpenFileName(nullptr, "Open", "/tmp", "*.vsg"), "");
  EXPECT_EQ(getSaveFileName(nullptr, "Save", "/home", "*.txt"), "/tmp/out.txt");
  setFileDialogHandler({});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].save);
  EXPECT_EQ(calls[0].title, "Open");
  EXPECT_EQ(calls[0].dir, "/tmp");
  EXPECT_EQ(calls[0].filter, "*.vsg");
  EXPECT_TRUE(calls[1].save);

  std::vector<PrinterDialog> kinds;
  // Returning true only for Print shows that printerDialog passes the handler's answer through for
  // each kind of dialog.
  setPrinterDialogHandler([&](PrinterDialog k, QPrinter*) {
    kinds.push_back(k);
    return k == PrinterDialog::Print;
  });
  EXPECT_TRUE(printerDialog(nullptr, PrinterDialog::Print, nullptr));
  EXPECT_FALSE(printerDialog(nullptr, PrinterDialog::PageSetup, nullptr));
  setPrinterDialogHandler({});
  EXPECT_EQ(kinds, (std::vector<PrinterDialog>{PrinterDialog::Print, PrinterDialog::PageSetup}));

  // The font handler's optional comes back as is: a font means one was chosen, an empty optional
  // means none.
  setFontDialogHandler([](const QFont& f) {
    QFont g = f;
    g.setPointSize(20);
    return std::optional<QFont>(g);
  });
  auto chosen = fontDialog(nullptr, QFont("IPAGothic", 10));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->pointSize(), 20);
  setFontDialogHandler([](const QFont&) { return std::optional<QFont>(); });
  EXPECT_FALSE(fontDialog(nullptr, QFont()).has_value());
  setFontDialogHandler({});
}

// The real save dialog leaves the question of replacing a file to its caller.
// A save dialog proposes its file in the user's documents folder, or in
// the home folder when there is none; never the program folder.
TEST(SeamsDialogs, SaveDialogsProposeTheDocumentsFolder) {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The config home lies under the temporary folder, so writing user-dirs.dirs there touches only
  // the tests' own setup and never the user's.
  ASSERT_TRUE(config.startsWith(QDir::tempPath()));  // the tests' own home
  QTemporaryDir docs;
  testing_support::writeFile(config + "/user-dirs.dirs",
                             "XDG_DOCUMENTS_DIR=\"" + docs.path().toUtf8() + "/書類\"\n");
  ASSERT_TRUE(QDir(docs.path()).mkdir("書類"));
  // The documents folder is a non-ASCII subfolder, so the proposal has to carry the folder exactly
  // as the config file names it.
  EXPECT_EQ(proposedSavePath("一覧表_20261214.pdf"), docs.path() + "/書類/一覧表_20261214.pdf");
  ASSERT_TRUE(QDir(docs.path()).rmdir("書類"));
  // Once that folder is gone, the proposal falls back to the home folder.
  EXPECT_EQ(proposedSavePath("DATA.txt"), QDir::homePath() + "/DATA.txt");
  QFile::remove(config + "/user-dirs.dirs");
  // Compared as paths: a home whose path begins with the program folder's
  // path as text ("/x/bin2" beside "/x/bin") is no folder inside it.
  const QString proposed = QFileInfo(proposedSavePath("DATA.txt")).absolutePath();
  // A path outside the program folder comes back as "..", as "../…", or as an absolute path. For
  // example, program folder /x/bin and proposal /x/bin2 give "../bin2"; a path inside the folder
  // would give a plain relative name.
  const QString relative = QDir(progdir::folder()).relativeFilePath(proposed);
  EXPECT_TRUE(relative == ".." || relative.startsWith("../") || QDir::isAbsolutePath(relative))
      << proposed.toStdString();
}

TEST(SeamsDialogs, RealSaveDialogDoesNotAskToReplace) {
  QTemporaryDir dir;
  const QString existing = dir.path() + "/list.txt";
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  bool asked = false;
  // A question the dialog asks (whether to replace the file) is refused,
  // and the dialog then cancelled.
  ModalDriver question(modalOf<QMessageBox>,
                       [&](QMessageBox* box) {
                         asked = true;
                         box->reject();
                       },
                       {.times = 0});
  // The driver accepts the dialog at once with the existing file already filled in.
  ModalDriver dialog(modalOf<QFileDialog>, [&](QFileDialog* fd) {
    static_cast<QDialog*>(fd)->accept();
    // If a replace question had appeared and been refused, the dialog would still be open;
    // rejecting it here keeps the test from hanging, and the check on asked then fails.
    if (asked && fd->isVisible()) fd->reject();
  });
  const QString got = getSaveFileName(nullptr, "Save", existing, "Text (*.txt)");
  EXPECT_FALSE(asked);
  EXPECT_EQ(got, existing);
}

// The wait cursor is an application override cursor set on construction and removed on
// destruction, including when an exception unwinds the scope.
TEST(SeamsWaitCursor, RestoredOnEveryPath) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    WaitCursor w;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    { WaitCursor nested; }
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    WaitCursor w;
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- The handler guard ------------------------------------------------------

// Every kind of error stops at the guard: one exclamation box, in Japanese,
// naming the procedure and what went wrong, never the statement or file the
// engine's message holds; the full detail goes to standard error.
TEST(SeamsGuard, ErrorsAreShownInJapaneseWithoutTheirDetail) {
  testing_support::MsgBoxRecorder boxes;
  struct Case {
    std::function<void()> fail;
    QString shown;       // after the first line
    const char* detail;  // on standard error
  };
  // Every box starts with this fixed line, and the case's text follows it directly.
  const QString head = QStringLiteral("処理中にエラーが発生したため、処理を中止しました！");
  // The box names the procedure with "_Err" appended. Runtime and database errors add their
  // number; other exceptions add none. In the locked case, 5 | (2 << 8) is 5 + 512 = 517, and the
  // whole value is shown.
  const Case cases[] = {
      {[] { throw vb::Error(vb::kErrOverflow, "Overflow"); },
       "(ErrNo:6 cmdOK_Click_Err)\nオーバーフローしました。", "Overflow"},
      {[] { throw vb::Error(vb::kErrTypeMismatch, "Type mismatch"); },
       "(ErrNo:13 cmdOK_Click_Err)\n型が一致しません。", "Type mismatch"},
      {[] { throw db::Error(1, "Cannot prepare \"SELECT 顧客名 FROM ZQ顧客\": no such column"); },
       "(ErrNo:1 cmdOK_Click_Err)\nデータベースの表または列がないか、処理できません。",
       "SELECT 顧客名 FROM ZQ顧客"},
      {[] { throw db::Error(19, "constraint failed in \"INSERT INTO D下取 VALUES (?1)\""); },
       "(ErrNo:19 cmdOK_Click_Err)\nデータベースに書き込めない値があります。", "INSERT INTO D下取"},
      {[] { throw db::Error(14, "Cannot open database /home/someone/ZQD97.db"); },
       "(ErrNo:14 cmdOK_Click_Err)\nデータベースを開けません。", "/home/someone/ZQD97.db"},
      {[] { throw db::Error(5 | (2 << 8), "database is locked"); },
       "(ErrNo:517 cmdOK_Click_Err)\nデータベースがほかで使用中です。", "locked"},
      {[] { throw std::runtime_error("disk full"); }, "(cmdOK_Click_Err)\n予期しないエラーが発生しました。",
       "disk full"},
      {[] { throw 42; }, "(cmdOK_Click_Err)\n予期しないエラーが発生しました。", "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    boxes.calls.clear();
    // Standard error is captured around each call alone, so the detail check sees only this case's
    // output.
    testing::internal::CaptureStderr();
    // guarded returns false when the body threw and true when it ran through, as the empty body at
    // the end shows.
    EXPECT_FALSE(ui::guarded("cmdOK_Click", c.fail));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.calls.size(), 1u);
    // The exact comparison of the whole text keeps the statement, table and path in the detail out
    // of the box, while the check below expects them on standard error.
    EXPECT_EQ(boxes.calls[0].text, head + c.shown);
    EXPECT_EQ(boxes.calls[0].icon, ui::vbExclamation);
    EXPECT_EQ(boxes.calls[0].buttons, ui::vbOKOnly);
    EXPECT_NE(err.find("cmdOK_Click_Err"), std::string::npos) << err;
    EXPECT_NE(err.find(c.detail), std::string::npos) << err;
  }
  boxes.calls.clear();
  EXPECT_TRUE(ui::guarded("cmdOK_Click", [] {}));
  EXPECT_TRUE(boxes.calls.empty());
}

}  // namespace
