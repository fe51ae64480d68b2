// Shared by the layout printer's tests: a program folder holding the two
// layout databases, the company database and a print-data file, all built
// from the shipped schema files, and the opening of a layout printer.
#pragma once

#include "test_support.h"

#include "estimate/PrnData.h"
#include "printing/frmPrnZQ.h"
#include "platform/grid.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

namespace prnzq_test {

// Values of the sample estimate's print data (item number, value).
inline const std::vector<std::pair<int, QString>>& sampleValues() {
  static const std::vector<std::pair<int, QString>> v = {
      {2, QStringLiteral("00042")},  {10, QStringLiteral("2026")},
      {11, QStringLiteral("12")},    {12, QStringLiteral("14")},
      {43, QStringLiteral("1234567")}, {133, QStringLiteral("見本太郎")},
      {170, QStringLiteral("サンプルカー")}};
  return v;
}

// A program folder with ZQdataM.db, ZQdata.db and Tovra.db from data/*.sql,
// the company row of 株式会社サンプル商会 and ZQData.vsg of a sample estimate.
class PrinterFiles {
 public:
  explicit PrinterFiles(bool company = true) {
    for (const char* name : {"ZQdataM", "ZQdata", "Tovra"})
      dir.createDatabase(QString::fromUtf8(name));
    writePrintData();
    if (company) {
      db::Database tovra(dir.file(QStringLiteral("Tovra.db")));
      tovra.exec(QStringLiteral(
                     "INSERT INTO T_基本設定 (会社名, 郵便番号, 住所1, 電話, Fax) VALUES (?1, ?2, ?3, ?4, ?5)"),
                 {vb::Variant(QStringLiteral("株式会社サンプル商会")),
                  vb::Variant(QStringLiteral("000-0000")),
                  vb::Variant(QStringLiteral("東京都○○区")), vb::Variant(QStringLiteral("00-0000-0000")),
                  vb::Variant(QString())});
    }
  }

  // Writes ZQData.vsg: the print-data titles and the sample values.
  void writePrintData() {
    grid::GridModel g;
    PrnData::SetPrnTitle(g);
    for (const auto& [item, value] : sampleValues()) g.setText(1, item, value);
    ASSERT_TRUE(grid::saveGrid(g, dir.file(QStringLiteral("ZQData.vsg"))));
  }

  QString layoutDb(int16_t mode) const {
    return dir.file(mode == 0 ? QStringLiteral("ZQdataM.db") : QStringLiteral("ZQdata.db"));
  }
  QByteArray bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  testing_support::TempProgramDir dir;
};

// A layout printer for the copy, loaded as the print menu's modal show
// loads it, but not shown. Null when the form gave up while loading.
inline QPointer<frmPrnZQ> openPrinter(int16_t mode) {
  auto* f = new frmPrnZQ();
  f->OpMode = mode;
  f->load();
  QPointer<frmPrnZQ> p(f);
  if (f->isUnloaded()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return nullptr;
  }
  return p;
}

// Closes a layout printer through its "戻る" button and lets it go.
inline void closePrinter(QPointer<frmPrnZQ>& f) {
  if (f) f->Command3->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace prnzq_test
