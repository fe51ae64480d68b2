// Support for the list printer's tests: the two hand-off files written as
// the estimate list writes them, seams that answer the printer, file and
// font dialogs, and the words of a printed PDF with their positions.
#pragma once

#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/sjis.h"
#include "printing/ModulePrnter.h"
#include "printing/PrintAll.h"
#include "dialog_support.h"
#include "input_support.h"
#include "pdf_support.h"
#include "test_support.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace testing_support::printall {

// The list's column headers, as the estimate list writes them.
inline QStringList listHeaders() {
  return {"伝票番号",         "開催日",    "第回",     "会場名",       "受付時間",
          "見積先氏名",       "出品番号",  "メーカー", "車名",         "グレード",
          "排気量",           "年式",      "評価点",   "担当者",       "スタート価格",
          "見積スタート価格", "入札価格T", "落札結果", "見積車輌金額", "見積合計",
          "伝票ID",           "",          ""};
}

// Writes hyou.vsg with the header row and one row per estimate number (in
// the order given), column 20 hidden holding the number again; with no
// number, one empty row.
inline void writeList(const QString& path, const std::vector<int>& ids) {
  grid::GridModel m;
  m.setSize(1, 23);
  m.setFixedRows(1);
  const QStringList h = listHeaders();
  for (int c = 0; c < 23; ++c) m.setText(0, c, h[c]);
  for (int id : ids) {
    const QString n = QString::number(id);
    m.addRow({n,
              "2026/12/01",
              "12",
              "会場Ａ",
              "10:00",
              "見本太郎",
              QString::number(id % 997),
              "メーカーＡ",
              "車" + n,
              "ＧＬ",
              "1500",
              "平成15",
              "4",
              "",
              "100",
              "120,000",
              "130,000",
              "",
              "1,500,000",
              "1,650,000",
              n});
  }
  if (ids.empty()) m.setRows(2);
  m.setColWidth(20, 600);
  m.setColHidden(20, true);
  ASSERT_TRUE(grid::saveGrid(m, path));
}

inline void writeTitle(const QString& path, const QString& title) {
  ASSERT_TRUE(sjis::writeLines(path, {"\"" + title + "\""}));
}

// Printing as a test of the list printer starts: the settings cleared, the
// PDF printer in portrait, the file dialog answering `pdf`.
inline void usePdfPrinter(DialogRecorder& seams, const QString& pdf) {
  ModulePrnter::PrnSettei = {};
  ASSERT_TRUE(ModulePrnter::selectPrinter(ModulePrnter::kPdfPrinterName));
  ModulePrnter::Printer().setPageOrientation(QPageLayout::Portrait);
  seams.filePath = pdf;
}

// The list printer loaded from the hand-off files of the program folder,
// shown and active; null when it did not open.
inline PrintAll* openShownList() {
  PrintAll* f = forms::FormInstance<PrintAll>::instance();
  f->load();
  if (f->isUnloaded()) return nullptr;
  f->show();
  EXPECT_TRUE(activate(f));
  return f;
}

}  // namespace testing_support::printall
