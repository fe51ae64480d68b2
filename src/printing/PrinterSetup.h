// "プリンターの設定": the printer set-up dialog of the printing forms. It
// offers the printers the user can choose (the system's printers and "PDF")
// with the current one chosen, and the page set-up (paper, orientation,
// margins) of the printer chosen; OK makes that printer current with those
// settings, キャンセル changes nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;

class PrinterSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PrinterSetupDialog(QWidget* parent = nullptr);
  ~PrinterSetupDialog() override;

  QComboBox* cboPrinter = nullptr;  // プリンター名
  QLabel* lblPaper = nullptr;       // the chosen printer's paper and orientation
  QPushButton* cmdPaper = nullptr;  // 用紙設定...
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The printer chosen in the list.
  QString chosenName() const;
  // Makes the chosen printer, with the paper settings made here, current.
  void apply();
  // Why the list holds "PDF" alone: the print server's message; empty when
  // the server answered.
  QString serverProblem() const;

 private:
  void choose(const QString& name);
  void showPaper();

  QString name_;
  QString problem_;
  std::unique_ptr<QPrinter> printer_;  // the chosen printer, not yet current
};
