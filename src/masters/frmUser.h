// The company settings: the own-shop record 自店マスター and the company
// block T_基本設定 of the printed documents.
#pragma once

#include "platform/controls.h"
#include "platform/forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class frmUser : public forms::Form {
  Q_OBJECT
 public:
  explicit frmUser(QWidget* parent = nullptr);

  // Set while the settings are open and accepted; cleared when the form unloads.
  static inline bool USEROK = false;

  // The land transport offices by list position (0 to 83); some names stand
  // twice, each position is its own entry.
  static const QStringList& rikuunList();
  // The account types.
  static const QStringList& kouzaList();

  // Writes T_基本設定, then 自店マスター, from the controls, in one
  // transaction. Throws on failure; nothing is then written.
  void pf_KihonSetteiSave();
  // The rate the tax box holds: a whole number from 0 to 100, blanks around
  // it and a "%" after it allowed, full-width digits too ("10", " 8 ",
  // "8%", "１０"); nullopt for anything else ("", "5.5", "101", "abc").
  static std::optional<int32_t> taxRateOf(const QString& text);
  // What the tax box says when it holds no rate.
  static const QString& kTaxRateMessage();

  // The selected land-office position, -1 when the box holds a typed text
  // that was not chosen from the list (or nothing is selected).
  int rikuunPosition() const;

  QLineEdit* JitenMei;
  QLineEdit* Daihyo;
  QLineEdit* Mail;
  QLineEdit* Add1;
  QLineEdit* Add2;
  QLineEdit* Tel;
  QLineEdit* Fax;
  QComboBox* Rikuun;
  ctl::Panel3D* BankPanel;  // "振込口座"
  QLineEdit* Bank;
  QLineEdit* SitenMei;
  QComboBox* Kouza;
  QLineEdit* Num;
  QLineEdit* KouzaMei;
  QLineEdit* TextZei;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 protected:
  void formLoad() override;
  bool formUnload() override;

 private:
  void readJitenMaster();
  void cmdOK_Click();
};
