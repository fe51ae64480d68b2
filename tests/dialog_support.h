// A recorder for the file, printer and font dialog seams: it answers each
// dialog as the test set it and keeps what was asked.
#pragma once

#include "platform/msgbox.h"

#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;

namespace testing_support {

class DialogRecorder {
 public:
  // `filePath` answers the file dialogs (empty: cancel); the printer dialog
  // is accepted or cancelled by `printerAccepts` unless printerAnswer is set.
  explicit DialogRecorder(QString filePath = {}, bool printerAccepts = false)
      : filePath(std::move(filePath)), printerAccepts(printerAccepts) {
    ui::setFileDialogHandler([this](const ui::FileDialogCall& c) {
      fileCalls.push_back(c);
      return this->filePath;
    });
    ui::setPrinterDialogHandler([this](ui::PrinterDialog, QPrinter* p) {
      ++printerCalls;
      return printerAnswer ? printerAnswer(p) : this->printerAccepts;
    });
    ui::setFontDialogHandler([this](const QFont& initial) {
      fontInitial = initial;
      ++fontCalls;
      return font;
    });
  }
  ~DialogRecorder() {
    ui::setFileDialogHandler({});
    ui::setPrinterDialogHandler({});
    ui::setFontDialogHandler({});
  }
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  QString filePath;
  std::vector<ui::FileDialogCall> fileCalls;
  bool printerAccepts;
  std::function<bool(QPrinter*)> printerAnswer;
  int printerCalls = 0;
  std::optional<QFont> font;  // the font dialog's answer (none: cancel)
  QFont fontInitial;
  int fontCalls = 0;
};

}  // namespace testing_support
