// The main menu: six tiles, a calendar and the exit picture.
#pragma once

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/twips.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <cstdint>

class frmZQ見積Menu : public forms::Form {
  // No Q_OBJECT: the meta-object compiler cannot take a name in Japanese.
 public:
  explicit frmZQ見積Menu(QWidget* parent = nullptr);

  // The controls, by their names.
  std::array<ctl::Frame3D*, 6> ImFrame3D2{};  // the tiles
  // The tiles' shadows (twips): drawn into the background picture, as
  // decoration that assistive technology does not read out.
  std::array<twips::Rect, 6> Label5{};
  QLabel* Image3 = nullptr;  // background
  QLabel* Image4 = nullptr;  // exit picture
  QCalendarWidget* MonthView1 = nullptr;
  ctl::Panel3D* SSPanel1 = nullptr;

  // Index of the tile last moved onto its shadow; 99 when none.
  int16_t MenuIdx = 99;

  // The shop's name (自店マスター.自店名 of Tovra.db) in Label14(2); the
  // placeholder "（自店名）" while none is stored or it cannot be read.
  void showShopName();
  QLabel* shopName() const { return shopName_; }

  // Event handlers.
  void ImFrame3D2_Click(int16_t Index);
  void ImFrame3D2_MouseMove(int16_t Index);
  void Image3_MouseMove();
  void Image4_Click();

 protected:
  void formLoad() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void build();
  // The click's work: opens what tile Index opens.
  void openTile(int16_t Index);

  QLabel* shopName_ = nullptr;  // Label14(2)
};
