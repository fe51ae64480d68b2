// Shared setup of the statutory-cost tests: a temporary program folder with
// Zei.db and Tovra.db built from the shipped SQL, recorded message boxes, a
// fixed day, and the class record at its defaults.
#pragma once

#include "core/ModuleZQ.h"
#include "core/NEN000M.h"
#include "estimate/ModuleZQ2.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/progdir.h"
#include "test_support.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace testing_support::zei {

inline const QString kDbMessage = QStringLiteral(
    "ﾃﾞｰﾀﾍﾞｰｽが存在していません！もしくはﾃﾞｰﾀﾍﾞｰｽが壊れている可能性があります！\r\n"
    "安全の為ｼｽﾃﾑを終了します！");

class ZeiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.createDatabase("Zei");
    dir_.createDatabase("Tovra");
    ModuleZQ2::resetZeiKubun();
    ModuleZQ2::set車検有無(0);
    ModuleZQ::puf_ClearZQData();
    setDay(2005, 5, 17);
  }
  void TearDown() override { clk::reset(); }

  static void setDay(int y, int m, int d) { clk::setNow(QDateTime(QDate(y, m, d), QTime(10, 0))); }

  // Runs one statement on a database of the program folder.
  void exec(const QString& file, const QString& sql, const std::vector<vb::Variant>& params = {}) {
    db::Database d(progdir::path(file));
    d.exec(sql, params);
  }
  vb::Variant scalar(const QString& file, const QString& sql) {
    db::Database d(progdir::path(file));
    return d.scalar(sql);
  }
  // The shipped premium of a row for a number of months.
  int premium(int jijiCd, int classCd, int months) {
    return static_cast<int>(
        scalar("Zei.db", QStringLiteral("SELECT \"%1\" FROM T_自賠責保険 WHERE 自事CD = %2 AND "
                                        "車名CD = %3 ORDER BY rowid LIMIT 1")
                             .arg(months)
                             .arg(jijiCd)
                             .arg(classCd))
            .number());
  }

  testing_support::TempProgramDir dir_;
  testing_support::MsgBoxRecorder boxes_;
};

}  // namespace testing_support::zei
