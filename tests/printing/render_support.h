// Printing tests: a sample estimate as print data, company data, the
// shipped layouts, and PDF files read back (words with their boxes, fonts).
#pragma once

#include "core/ModuleZQ.h"
#include "estimate/PrnData.h"
#include "platform/database.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "printing/LayoutModel.h"
#include "dialog_support.h"
#include "pdf_support.h"
#include "test_support.h"

#include <QDate>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

namespace testing_support::print {

// Points per millimetre (PDF coordinates are points).
constexpr double kPtPerMm = 72.0 / 25.4;

// A full estimate: every amount of the printed summary non-zero.
inline ModuleZQ::MitsumoriType sampleEstimate() {
  ModuleZQ::MitsumoriType r;
  auto& m = r.見積;
  m.第回 = "1234";
  m.会場 = "会場Ａ";
  m.開催日 = "2026/12/10";
  m.出品NO = "5678";
  m.スタート価格 = "500,000";
  m.最終価格 = "800,000";
  m.評価点 = "4.5";
  m.年式 = "18";
  m.メーカー = "メーカーＡ";
  m.車名 = "サンプルカー";
  m.グレード = "ＧＸ";
  m.型式 = "ABC-123";
  m.排気量 = "1500";
  m.車検 = "R9/3";
  m.走行 = "35000km";
  m.色 = "白";
  m.見積最終価格 = 820000;
  m.落札相場 = 790000;
  m.輸送費 = 25000;
  m.落札手数料 = 15000;
  m.見積車輌金額 = 1234567;
  m.仕様金額 = 50000;
  m.装備品金額 = 30000;
  m.登録諸費用 = 75000;
  m.消費税合計 = 69478;
  m.見積合計 = 1498545;
  m.支払総額 = 1398545;
  auto& c = r.顧客;
  c.顧客名 = "見本太郎";
  c.住所1 = "東京都○○区１－２－３";
  c.電話番号 = "03-0000-0000";
  r.下取.メーカー = "メーカーＢ";
  r.下取.車名愛称 = "下取カー";
  r.下取.下取価格 = 100000;
  r.費用.費用金額1 = 20000;
  r.費用.費用金額2 = 15000;
  r.費用.費用金額4 = 5000;
  r.費用.費用金額5 = 10000;
  r.費用.費用金額6 = 5000;
  r.費用.費用金額7 = 20000;
  r.費用.費用金額3 = 8000;
  r.税金.取得税 = 45600;
  r.税金.自動車税 = 29500;
  r.税金.重量税 = 37800;
  r.税金.自賠責 = 22470;
  r.装備.名称1 = "ナビ";
  r.装備.金額1 = 30000;
  return r;
}

// The print data of the sample estimate under number `id`, created on a
// fixed day; `picture` becomes the picture item's file.
inline void samplePrintData(grid::GridModel& g, int id = 12, const QString& picture = {}) {
  ModuleZQ::MitsumoriType r = sampleEstimate();
  r.見積.画像ファイル名 = picture;
  PrnData::SetPrnTitle(g);
  PrnData::PrnSheetValues sheet;
  sheet.伝票ID = id;
  PrnData::setPrnValues(g, r, sheet, QDate(2026, 12, 14));
}

// The company row of T_基本設定.
inline void writeCompany(const QString& tovraPath) {
  db::Database d(tovraPath);
  d.exec(QStringLiteral("INSERT INTO T_基本設定 (ID, 会社名, 代表者名, 郵便番号, 住所1, 電話, Fax, 銀行名, "
                        "支店名, 当座普通, 名義人, 口座番号) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                        "?10, ?11)"),
         {QStringLiteral("株式会社サンプル商会"), QStringLiteral("見本一郎"), QStringLiteral(" 100-0000 "),
          QStringLiteral(" 東京都○○区４－５－６ "), QStringLiteral("03-1111-2222"),
          QStringLiteral("03-1111-3333"), QStringLiteral("サンプル銀行"), QStringLiteral("本店"),
          QStringLiteral("普通"), QStringLiteral("カ）サンプルショウカイ"), QStringLiteral("1234567")});
}

// An item of a shipped layout and the text it prints for the sample
// estimate: kind 6 a print-data item, 2 a summary amount, 5 the company.
struct SampleItem {
  int kind, item;
  QString text;
};
// The items that both shipped layouts print for samplePrintData() and
// writeCompany(): the number, the customer, the car, every summary amount and
// the company name.
inline const std::vector<SampleItem>& sampleItems() {
  static const std::vector<SampleItem> items = {
      {6, 2, "00012"},          {6, 133, "見本太郎"},
      {6, 171, "サンプルカー"}, {2, 43, "1,234,567"},
      {2, 68, "75,000"},        {2, 70, "45,600"},
      {2, 71, "29,500"},        {2, 72, "37,800"},
      {2, 73, "22,470"},        {2, 89, "69,478"},
      {2, 199, "50,000"},       {2, 97, "100,000"},
      {2, 22, "1,398,545"},     {5, 1, "株式会社サンプル商会"},
  };
  return items;
}

// A layout row with the given leading cells, the rest empty.
inline LayoutModel::LayoutItem row(std::initializer_list<QString> cells) {
  LayoutModel::LayoutItem it;
  size_t i = 0;
  for (const QString& c : cells) it.cells[i++] = c;
  return it;
}

// A full-page A4 PDF file to draw on in twips; the file is complete when the
// object goes.
class TwipPdf {
 public:
  explicit TwipPdf(const QString& path) : printer_(QPrinter::HighResolution) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setFullPage(true);
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setOutputFileName(path);
    if (!painter_.begin(&printer_)) ADD_FAILURE() << "cannot draw on " << path.toStdString();
    const double s = printer_.resolution() / 1440.0;
    painter_.scale(s, s);
  }
  TwipPdf(const TwipPdf&) = delete;
  TwipPdf& operator=(const TwipPdf&) = delete;
  QPainter& painter() { return painter_; }

 private:
  QPrinter printer_;
  QPainter painter_;  // ends before the printer goes
};

// A PDF printer that refuses every paper size (a paper it does not have).
class NoPaperPrinter : public QPrinter {
 public:
  NoPaperPrinter() : QPrinter(QPrinter::HighResolution) { setOutputFormat(QPrinter::PdfFormat); }
  bool setPageSize(const QPageSize&) override { return false; }
};

}  // namespace testing_support::print
