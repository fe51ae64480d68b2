// Moving the estimate between the current-estimate record and the sheet's
// controls, and the lot's picture.
#include "estimate/ZQSheet.h"

#include "core/ModuleZQ.h"
#include "estimate/ZQSheetCalc.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <functional>
#include <optional>

using ModuleZQ::MeisaiRec;
using ModuleZQ::MitsumoriRec;
using ModuleZQ::MitsumoriType;

namespace {

void showLines(grid::Grid* g, const MeisaiRec& m) {
  for (int r = 1; r <= 9; ++r) {
    g->setText(r, 1, m.名称(r));
    g->setText(r, 2, QString::number(m.金額(r)));
  }
}

// Gathering with every conversion checked: the first value that does not
// fit its member is remembered with the field's caption.
class Gatherer {
 public:
  bool ok() const { return !failed_; }
  const QString& field() const { return field_; }

  void value(int32_t& member, const ctl::NumberBox* box, const QString& field) {
    if (failed_) return;
    if (const auto v = ZQSheetCalc::ValueToLong(box->value())) member = *v;
    else fail(field);
  }
  void text(int32_t& member, const QString& s, const QString& field) {
    if (failed_) return;
    if (const auto v = ZQSheetCalc::TextToLong(s)) member = *v;
    else fail(field);
  }
  void text(int16_t& member, const QString& s, const QString& field) {
    if (failed_) return;
    if (const auto v = ZQSheetCalc::TextToInt(s)) member = *v;
    else fail(field);
  }

 private:
  void fail(const QString& field) {
    failed_ = true;
    field_ = field;
  }
  bool failed_ = false;
  QString field_;
};

QString captionOf(const QWidget* w) { return w->accessibleName(); }

}  // namespace

int16_t ZQSheet::PaintPicFit(ModulePic::PicBox& box) {
  return ModulePic::PaintPicFit(box, *Pic[1], *Pic[0]);
}

void ZQSheet::DispMitsumori() {
  MitsumoriType& rec = MitsumoriRec;
  auto& m = rec.見積;

  // 1-2. The lot's picture, fitted into Pic(0); looked for in the program
  // folder too when the stored path names no file. A file that is missing or
  // holds no picture leaves the box as it is; the rest is shown as usual.
  const twips::Rect g = twips::geometry(Pic[0]);
  ModulePic::PicBox box{0, 0, g.width, g.height};
  if (!vb::Trim(m.画像ファイル名).isEmpty()) {
    const QImage img = picture::load(ModuleZQ::PicturePath(m.画像ファイル名));
    if (!img.isNull()) {
      Pic[1]->setPicture(img);
      PaintPicFit(box);
    }
  }

  // 3. The lot's texts.
  const QString* meeting[4] = {&m.第回, &m.開催日, &m.会場, &m.会場住所};
  for (int i = 0; i < 4; ++i) Lbl_NaiYou[i]->setText(*meeting[i]);
  const QString* car[14] = {&m.評価点, &m.年式,   &m.車検, &m.走行,   &m.冷房, &m.シフト, &m.メーカー,
                            &m.車名,   &m.グレード, &m.排気量, &m.型式, &m.色,   &m.燃料,   &m.装備};
  for (int i = 0; i < 14; ++i) Lbl_Sya[i]->setText(*car[i]);
  Lbl_Nay[0]->setText(m.出品NO);
  Lbl_Nay[1]->setText(m.受付終了時間);
  Lbl_Nay[2]->setText(m.落札結果);

  // 4. The start price, with thousands commas, in the record too.
  m.スタート価格 = ZQSheetCalc::StartPriceText(m.スタート価格);
  Lbl_Nay[3]->setText(m.スタート価格);

  // 5. Amounts.
  const int32_t prices[6] = {m.見積スタート価格, m.見積最終価格, m.入札価格F,
                             m.入札価格T,        m.落札相場,     m.販売価格相場};
  for (int i = 0; i < 6; ++i) ImN[i]->setValue(prices[i]);
  ImNM[0]->setValue(m.輸送費);
  ImNM[1]->setValue(m.落札手数料);
  ImNM[2]->setValue(m.見積車輌金額);
  ImNM[3]->setValue(m.装備品金額);
  ImNM[4]->setValue(m.仕様金額);
  ImNM[5]->setValue(m.加修金額);
  ImNM[6]->setValue(m.登録諸費用);
  ImNM[7]->setValue(m.各税金額);
  ImNM[8]->setValue(m.非課税諸費);
  ImNM[10]->setValue(m.差引下取価格);
  ImNM[11]->setValue(m.見積合計);
  ImNSZ[2]->setValue(m.見積車輌消費税額);
  ImNSZ[3]->setValue(m.装備品消費税額);
  ImNSZ[4]->setValue(m.仕様消費税額);
  ImNSZ[5]->setValue(m.加修消費税額);
  ImNSZ[6]->setValue(m.登録諸費消費税額);
  ImNSZ[7]->setValue(m.消費税合計);
  for (int k = 1; k <= 9; ++k) ImNSyo[k - 1]->setValue(rec.費用.費用金額(k));
  const auto& t = rec.税金;
  ImNZei[0]->setValue(t.取得税);
  ImNZei[1]->setValue(t.自動車税);
  ImNZei[2]->setValue(t.重量税);
  ImNZei[3]->setValue(t.自賠責);
  ImNHika[0]->setValue(t.預り検査費用);
  ImNHika[1]->setValue(t.預り車庫提出);
  ImNHika[2]->setValue(t.預り下取諸費);
  ImNHika[3]->setValue(t.任意保険料);
  ImNHika[4]->setValue(t.JAF);

  // 6. Line grids.
  showLines(vsF[0], rec.装備);
  showLines(vsF[1], rec.仕様);
  showLines(vsF[2], rec.加修);

  // 7. Customer, staff and trade-in. Setting a list's text only sets the
  // text: nothing is registered and no list is filled.
  const auto& c = rec.顧客;
  Text1[7]->setText(c.顧客名);
  Text1[1]->setText(c.氏名);
  Text1[2]->setText(c.郵便番号);
  Text1[3]->setText(c.住所1);
  Text1[4]->setText(c.電話番号);
  Text1[5]->setText(c.FAX番号);
  Text1[6]->setText(c.携帯番号);
  Combo2->setEditText(c.受付担当者);
  const auto& s = rec.下取;
  cmbメーカー名->setEditText(s.メーカー);
  cmb愛称->setEditText(s.車名愛称);
  Text3[0]->setText(s.グレード);
  Text3[1]->setText(s.型式);
  Text3[2]->setText(s.車台番号);
  Text3[3]->setText(s.登録番号);
  Text3[4]->setText(s.走行キロ);
  Text3[5]->setText(QString::number(s.年式年));
  Text3[6]->setText(QString::number(s.年式月));
  ImDSita->setDateText(s.車検);
  ImNSita[0]->setValue(s.下取価格);
  ImNSita[1]->setValue(s.下取残債);
}

bool ZQSheet::GetGamenData() {
  // Gathered into a copy: the record changes only when every value fits.
  MitsumoriType rec = MitsumoriRec;
  Gatherer g;
  auto& m = rec.見積;

  // 1. Amount boxes.
  int32_t* prices[6] = {&m.見積スタート価格, &m.見積最終価格, &m.入札価格F,
                        &m.入札価格T,        &m.落札相場,     &m.販売価格相場};
  for (int i = 0; i < 6; ++i) g.value(*prices[i], ImN[i], captionOf(ImN[i]));
  const std::pair<int32_t*, int> summary[10] = {
      {&m.輸送費, 0},   {&m.落札手数料, 1}, {&m.見積車輌金額, 2}, {&m.装備品金額, 3},
      {&m.仕様金額, 4}, {&m.加修金額, 5},   {&m.登録諸費用, 6},   {&m.各税金額, 7},
      {&m.非課税諸費, 8}, {&m.見積合計, 11}};
  for (const auto& [member, i] : summary) g.value(*member, ImNM[i], captionOf(ImNM[i]));
  const std::pair<int32_t*, int> taxes[6] = {{&m.見積車輌消費税額, 2}, {&m.装備品消費税額, 3},
                                             {&m.仕様消費税額, 4},     {&m.加修消費税額, 5},
                                             {&m.登録諸費消費税額, 6}, {&m.消費税合計, 7}};
  for (const auto& [member, i] : taxes) g.value(*member, ImNSZ[i], captionOf(ImNSZ[i]));
  g.value(m.差引下取価格, ImNM[10], captionOf(ImNM[10]));
  for (int k = 1; k <= 9; ++k)
    g.value(rec.費用.費用金額(k), ImNSyo[k - 1], captionOf(ImNSyo[k - 1]));

  // 2. The fee lines' names: the fixed captions.
  for (int k = 1; k <= 9; ++k) rec.費用.費用名(k) = lblHiyoT[k - 1]->text();

  // 3. Taxes and deposits; the rate is 5.
  auto& t = rec.税金;
  g.value(t.取得税, ImNZei[0], captionOf(ImNZei[0]));
  g.value(t.自動車税, ImNZei[1], captionOf(ImNZei[1]));
  g.value(t.重量税, ImNZei[2], captionOf(ImNZei[2]));
  g.value(t.自賠責, ImNZei[3], captionOf(ImNZei[3]));
  g.value(t.預り検査費用, ImNHika[0], captionOf(ImNHika[0]));
  g.value(t.預り車庫提出, ImNHika[1], captionOf(ImNHika[1]));
  g.value(t.預り下取諸費, ImNHika[2], captionOf(ImNHika[2]));
  t.消費税率 = 5;
  g.value(t.任意保険料, ImNHika[3], captionOf(ImNHika[3]));
  g.value(t.JAF, ImNHika[4], captionOf(ImNHika[4]));

  // 4. Line grids: every line 1 to 9, so that an emptied row clears its line.
  const std::pair<MeisaiRec*, int> parts[3] = {{&rec.装備, 0}, {&rec.仕様, 1}, {&rec.加修, 2}};
  for (const auto& [part, i] : parts) {
    const QString page = vsF[i]->accessibleName();
    for (int r = 1; r <= 9; ++r) {
      part->名称(r) = vsF[i]->text(r, 1);
      g.text(part->金額(r), vsF[i]->text(r, 2),
             QStringLiteral("%1 %2行目の金額").arg(page).arg(r));
    }
  }

  // 5. Customer.
  auto& c = rec.顧客;
  c.顧客名 = Text1[7]->text();
  c.氏名 = Text1[1]->text();
  c.敬称 = QStringLiteral("様");
  c.郵便番号 = Text1[2]->text();
  c.住所1 = Text1[3]->text();
  c.電話番号 = Text1[4]->text();
  c.FAX番号 = Text1[5]->text();
  c.携帯番号 = Text1[6]->text();

  // 6. Trade-in.
  auto& s = rec.下取;
  s.メーカー = cmbメーカー名->currentText();
  s.車名愛称 = cmb愛称->currentText();
  s.グレード = Text3[0]->text();
  s.年式.clear();
  g.text(s.年式年, Text3[5]->text(), QStringLiteral("下取車の年式（年）"));
  g.text(s.年式月, Text3[6]->text(), QStringLiteral("下取車の年式（月）"));
  s.型式 = Text3[1]->text();
  s.車台番号 = Text3[2]->text();
  s.登録番号 = Text3[3]->text();
  s.走行キロ = Text3[4]->text();
  s.車検 = ImDSita->dateText();
  g.value(s.下取価格, ImNSita[0], captionOf(ImNSita[0]));
  g.value(s.下取残債, ImNSita[1], captionOf(ImNSita[1]));

  if (!g.ok()) {
    ui::msgBox(QStringLiteral("「%1」の値が大きすぎるため、見積を保存できません。\n値を確かめてください。")
                   .arg(g.field()),
               ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  MitsumoriRec = std::move(rec);
  return true;
}
