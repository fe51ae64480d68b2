// Message boxes, beeps, the common dialogs and the program's end, each
// behind a seam: the program shows the real Qt dialog; tests install a
// handler that records the call and answers it.
#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class QPrinter;

namespace ui {

// Buttons and icons with the original runtime's numbers; add them together.
enum Buttons {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5
};
enum Icon { vbNoIcon = 0, vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64 };
// Which button Enter presses: the first unless one of these is added.
enum DefaultButton { vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512 };
// Buttons and an icon added (or or-ed) together give an int style; C++20
// would otherwise warn about arithmetic between two enumerations.
constexpr int operator+(Buttons b, Icon i) { return static_cast<int>(b) + static_cast<int>(i); }
constexpr int operator+(Icon i, Buttons b) { return static_cast<int>(b) + static_cast<int>(i); }
constexpr int operator|(Buttons b, Icon i) { return static_cast<int>(b) | static_cast<int>(i); }
constexpr int operator|(Icon i, Buttons b) { return static_cast<int>(b) | static_cast<int>(i); }
constexpr int operator+(Buttons b, DefaultButton d) { return static_cast<int>(b) + static_cast<int>(d); }
// Answers.
enum Answer { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The program's title: the caption of a message box that sets none.
QString appTitle();
void setAppTitle(const QString& t);

struct MsgBoxCall {
  QString text;
  int buttons = 0;        // Buttons value
  int icon = 0;           // Icon value
  int defaultButton = 0;  // DefaultButton value
  QString title;    // appTitle() when the caller gave none
};
// Shows a message box; returns the Answer pressed. An empty title means the
// program's title.
int msgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
using MsgBoxHandler = std::function<int(const MsgBoxCall&)>;
// Installs a handler in place of the real box; an empty handler restores it.
void setMsgBoxHandler(MsgBoxHandler h);

// The warning sound.
void beep();
void setBeepHandler(std::function<void()> h);

// File dialogs. An empty result means the user cancelled.
struct FileDialogCall {
  bool save = false;
  QString title, dir, filter;
  bool confirmOverwrite = false;  // the dialog asks before an existing file is chosen
};
QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter);
// With confirmOverwrite the dialog itself asks before an existing file is
// chosen; without it the caller asks (it may change the name first).
QString getSaveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter,
                        bool confirmOverwrite = false);
void setFileDialogHandler(std::function<QString(const FileDialogCall&)> h);
// Where a save dialog proposes a file: `fileName` in the user's documents
// folder (QStandardPaths::DocumentsLocation), or in the home folder when
// there is none; never the program's own or its data folder.
QString proposedSavePath(const QString& fileName);

// Print and page-setup dialogs on a printer: true when accepted.
enum class PrinterDialog { Print, PageSetup };
bool printerDialog(QWidget* parent, PrinterDialog kind, QPrinter* printer);
void setPrinterDialogHandler(std::function<bool(PrinterDialog, QPrinter*)> h);

// Font dialog: the chosen font, nullopt when cancelled.
std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial);
void setFontDialogHandler(std::function<std::optional<QFont>(const QFont&)> h);

// Ends the program at once without running any unload handler.
void endProgram();
void setEndProgramHandler(std::function<void()> h);

// Puts the hourglass up for its lifetime; restores it on every path.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = false;  // the cursor was set (only with a QApplication)
};

}  // namespace ui
