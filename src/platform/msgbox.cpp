/*
 * Each public function first looks for a handler in the one Seams record; when one is installed,
 * the call goes to it and nothing is shown. Without a handler a QApplication is needed. In a
 * process with none, msgBox writes to standard error and returns the Escape answer, the file
 * dialogs return empty, printerDialog returns false and fontDialog returns nullopt. A dialog given
 * no parent opens over the active modal widget, or else over the active window.
 */
#include "platform/msgbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QComboBox>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

struct Seams {
  QString title = QStringLiteral("Lotscope");
  MsgBoxHandler msgBox;
  std::function<void()> beep;
  std::function<QString(const FileDialogCall&)> fileDialog;
  std::function<bool(PrinterDialog, QPrinter*)> printerDialog;
  std::function<std::optional<QFont>(const QFont&)> fontDialog;
  std::function<void()> endProgram;
};

// A function-local static, built on first use, so a handler may be installed before anything else
// runs.
Seams& seams() {
  static Seams s;
  return s;
}

// False with only a QCoreApplication, or with no application at all.
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QWidget* dialogParent() {
  if (!haveWidgets()) return nullptr;
  // A modal dialog comes first, so a box opened from it stays above it.
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

// The first button is the default one unless the style names another, as
// in the original runtime.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton first;
  QMessageBox::StandardButton escape;  // what Escape or closing the box gives
  // The button Enter presses: the first, or the one the style names.
  QMessageBox::StandardButton byDefault(int defaultButton) const {
    // n counts only the buttons in the set, in the fixed order below, and i grows only for a
    // button that is present. vbYesNoCancel with vbDefaultButton2: Yes is 0 and No is 1, so No.
    // vbYesNo with vbDefaultButton3 has no third button, so the loop ends and first is returned.
    const int n = defaultButton == vbDefaultButton3 ? 2 : defaultButton == vbDefaultButton2 ? 1 : 0;
    int i = 0;
    for (const auto b : {QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore,
                         QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
      if (buttons.testFlag(b) && i++ == n) return b;
    return first;
  }
};

ButtonSet buttonSet(int buttons) {
  using B = QMessageBox;
  switch (buttons) {
    case vbOKCancel:
      return {B::Ok | B::Cancel, B::Ok, B::Cancel};
    case vbAbortRetryIgnore:
      return {B::Abort | B::Retry | B::Ignore, B::Abort, B::Abort};
    case vbYesNoCancel:
      return {B::Yes | B::No | B::Cancel, B::Yes, B::Cancel};
    case vbYesNo:
      return {B::Yes | B::No, B::Yes, B::No};
    case vbRetryCancel:
      return {B::Retry | B::Cancel, B::Retry, B::Cancel};
    default:
      // vbOKOnly and any unknown buttons value give a lone OK.
      return {B::Ok, B::Ok, B::Ok};
  }
}

int answerOf(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok:
      return vbOK;
    case QMessageBox::Cancel:
      return vbCancel;
    case QMessageBox::Abort:
      return vbAbort;
    case QMessageBox::Retry:
      return vbRetry;
    case QMessageBox::Ignore:
      return vbIgnore;
    case QMessageBox::Yes:
      return vbYes;
    case QMessageBox::No:
      return vbNo;
    default:
      // Any other button counts as Cancel.
      return vbCancel;
  }
}

QMessageBox::Icon iconOf(int icon) {
  switch (icon) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      // A value that is not one of the four, such as 80, shows no icon.
      return QMessageBox::NoIcon;
  }
}

}  // namespace

QString appTitle() { return seams().title; }
void setAppTitle(const QString& t) { seams().title = t; }

int msgBox(const QString& text, int style, const QString& title) {
  MsgBoxCall call;
  call.text = text;
  // The style is split by masks: vbYesNo + vbQuestion + vbDefaultButton2 is 292, which gives
  // buttons 4, icon 32 and default 256.
  call.buttons = style & 7;
  call.icon = style & 0x70;
  call.defaultButton = style & 0x300;
  call.title = title.isEmpty() ? appTitle() : title;

  // The handler gets the call with the title already resolved, and its return value is the answer.
  if (MsgBoxHandler h = seams().msgBox) return h(call);

  const ButtonSet set = buttonSet(call.buttons);
  if (!haveWidgets()) {
    // Nowhere to show it: say it on the error stream and take the answer
    // that Escape would give.
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(call.title), qUtf8Printable(call.text));
    return answerOf(set.escape);
  }
  QMessageBox box(iconOf(call.icon), call.title, call.text, set.buttons, dialogParent());
  // Plain text, so that < and & in the message are shown as typed.
  box.setTextFormat(Qt::PlainText);
  box.setEscapeButton(set.escape);
  box.setDefaultButton(set.byDefault(call.defaultButton));
  box.exec();
  QAbstractButton* pressed = box.clickedButton();
  // When no button is recorded, the Escape answer is taken.
  if (!pressed) return answerOf(set.escape);
  return answerOf(box.standardButton(pressed));
}

void setMsgBoxHandler(MsgBoxHandler h) { seams().msgBox = std::move(h); }

void beep() {
  if (auto h = seams().beep) return h();
  if (haveWidgets()) QApplication::beep();
}

void setBeepHandler(std::function<void()> h) { seams().beep = std::move(h); }

QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
  // The aggregate fills save, title, dir and filter; confirmOverwrite stays false for an open
  // dialog.
  if (auto h = seams().fileDialog) return h({false, title, dir, filter});
  if (!haveWidgets()) return {};
  return QFileDialog::getOpenFileName(parent ? parent : dialogParent(), title, dir, filter);
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                        bool confirmOverwrite) {
  if (auto h = seams().fileDialog) return h({true, title, dir, filter, confirmOverwrite});
  if (!haveWidgets()) return {};
  // Without confirmOverwrite, Qt's own overwrite question is turned off, so the caller can ask
  // after it changes the name.
  return QFileDialog::getSaveFileName(
      parent ? parent : dialogParent(), title, dir, filter, nullptr,
      confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

void setFileDialogHandler(std::function<QString(const FileDialogCall&)> h) {
  seams().fileDialog = std::move(h);
}

QString proposedSavePath(const QString& fileName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // An empty documents location, or one that is not an existing folder, falls back to the home
  // folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(fileName);
}

bool printerDialog(QWidget* parent, PrinterDialog kind, QPrinter* printer) {
  if (auto h = seams().printerDialog) return h(kind, printer);
  // A null printer gives false without a dialog, unless a handler is installed.
  if (!haveWidgets() || !printer) return false;
  QWidget* p = parent ? parent : dialogParent();
  if (kind == PrinterDialog::PageSetup) {
    QPageSetupDialog d(printer, p);
    // Qt's dialog opens a system printer on the printer's own default
    // paper: it opens on the paper the printer is set to, so that OK
    // without a change changes nothing.
    const QPageSize paper = printer->pageLayout().pageSize();
    // This is Qt's own page size list, found by its object name; when no such child exists, the
    // dialog opens unchanged. isEquivalentTo matches by size, so a paper of another name but the
    // same dimensions is selected.
    if (auto* sizes = d.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
      for (int i = 0; i < sizes->count(); ++i) {
        const QPageSize s = sizes->itemData(i).value<QPageSize>();
        if (s.isValid() && s.isEquivalentTo(paper)) {
          sizes->setCurrentIndex(i);
          break;
        }
      }
    }
    return d.exec() == QDialog::Accepted;
  }
  QPrintDialog d(printer, p);
  return d.exec() == QDialog::Accepted;
}

void setPrinterDialogHandler(std::function<bool(PrinterDialog, QPrinter*)> h) {
  seams().printerDialog = std::move(h);
}

std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial) {
  if (auto h = seams().fontDialog) return h(initial);
  if (!haveWidgets()) return std::nullopt;
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent ? parent : dialogParent());
  if (!ok) return std::nullopt;
  return f;
}

void setFontDialogHandler(std::function<std::optional<QFont>(const QFont&)> h) {
  seams().fontDialog = std::move(h);
}

// No window is closed, so no unload code runs: every event loop is told to
// return and the program ends when the outermost one does. The caller
// returns at once after this call.
void endProgram() {
  if (auto h = seams().endProgram) return h();
  QCoreApplication* app = QCoreApplication::instance();
  // With no application or no running event loop, QCoreApplication::exit would have nothing to
  // end, so the process exits directly with status 0.
  if (!app || app->thread()->loopLevel() == 0) std::exit(0);
  QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> h) { seams().endProgram = std::move(h); }

WaitCursor::WaitCursor() {
  if (haveWidgets()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Recorded so that the destructor restores only a cursor this object pushed.
    active_ = true;
  }
}

WaitCursor::~WaitCursor() {
  if (active_ && haveWidgets()) QApplication::restoreOverrideCursor();
}

}  // namespace ui
