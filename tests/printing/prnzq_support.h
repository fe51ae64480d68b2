// Shared by the layout printer's tests: a program folder holding the two
// layout databases, the company database and a print-data file, all built
// from the shipped schema files, and the opening of a layout printer.
#pragma once

#include "render_support.h"
#include "test_support.h"

#include "estimate/PrnData.h"
#include "printing/frmPrnZQ.h"
#include "platform/grid.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

namespace testing_support::layout_printer {

// A program folder with ZQdataM.db, ZQdata.db and Tovra.db from data/*.sql,
// the company row of 株式会社サンプル商会 and ZQData.vsg of the sample estimate
// (number 12, created 2026/12/14).
class PrinterFiles {
 public:
  explicit PrinterFiles(bool company = true) {
    dir.createDatabase(QStringLiteral("ZQdataM"));
    dir.createDatabase(QStringLiteral("ZQdata"));
    const QString tovra = dir.createDatabase(QStringLiteral("Tovra"));
    if (company) testing_support::print::writeCompany(tovra);
    grid::GridModel g;
    testing_support::print::samplePrintData(g, 12);
    EXPECT_TRUE(grid::saveGrid(g, dir.file(QStringLiteral("ZQData.vsg"))));
  }

  QString layoutDb(int16_t mode) const {
    return dir.file(mode == 0 ? QStringLiteral("ZQdataM.db") : QStringLiteral("ZQdata.db"));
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
    testing_support::flushDeletes();
    return nullptr;
  }
  return p;
}

// Closes a layout printer through its "戻る" button and lets it go; a form
// that asked about unsaved designer work and stayed open is unloaded.
inline void closePrinter(QPointer<frmPrnZQ>& f) {
  if (f) f->Command3->click();
  if (f && !f->isUnloaded()) f->unload();
  testing_support::flushDeletes();
}

}  // namespace testing_support::layout_printer
