// The estimate save and the lot's picture file, on real SQLite files built
// from data/ZQD97.sql in a temporary program folder.
#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "estimate/ZQSave.h"
#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/safefile.h"
#include "record_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <string>
#include <gtest/gtest.h>

using ModuleZQ::MitsumoriRec;
using testing_support::fullRecord;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;
using vb::Variant;

namespace {

const QString kSaveMessage = QStringLiteral("各データ書き込みに失敗しました！(ErrNo:1082 puf_SaveZQ Err)");
const QStringList kSixTables = {"D費用", "D装備", "D仕様", "D加修", "ZQ顧客", "D下取"};
const QStringList kSevenTables = {"D費用", "D装備", "D仕様", "D加修", "ZQ顧客", "D下取", "D画像"};

QImage testPicture(QColor color) {
  QImage img(32, 24, QImage::Format_RGB32);
  img.fill(color);
  return img;
}

using testing_support::fileBytes;

// A name as expected, where each "#" stands for one hex digit of a digest.
void expectName(const QString& actual, const QString& expected) {
  QString pattern = QRegularExpression::escape(expected);
  pattern.replace(QStringLiteral("\\#"), QStringLiteral("[0-9a-f]"));
  pattern.replace(u'#', QStringLiteral("[0-9a-f]"));
  EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(actual).hasMatch())
      << actual.toStdString() << " is not " << expected.toStdString();
}

using testing_support::FileSizeLimit;

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.createDatabase("ZQD97");
    ModuleZQ::DB97.reset();
    ModuleZQ::puf_ClearZQData();
  }
  void TearDown() override {
    ModuleZQ::DB97.reset();
    ModuleZQ::puf_ClearZQData();
  }

  // Every column of the estimate's only row in a table, by name (asserting
  // that there is exactly one), with each integer column's storage type.
  QMap<QString, Variant> onlyRow(const QString& table, const QString& key, int id) {
    db::Database d(path_);
    EXPECT_EQ(count(table, key, id), 1) << table.toStdString();
    QMap<QString, Variant> row;
    db::Statement st =
        d.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?1").arg(table, key), {id});
    if (!st.step()) return row;
    for (int i = 0; i < st.columnCount(); ++i) row.insert(st.columnName(i), st.value(i));
    return row;
  }
  long long count(const QString& table, const QString& key, int id) {
    db::Database d(path_);
    return static_cast<long long>(
        d.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?1").arg(table, key), {id})
            .number());
  }
  QString typeOf(const QString& table, const QString& key, int id, const QString& column) {
    db::Database d(path_);
    return d
        .scalar(QStringLiteral("SELECT typeof(\"%3\") FROM \"%1\" WHERE \"%2\" = ?1").arg(table, key, column),
                {id})
        .toText();
  }
  void expectSaveMessage() {
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, kSaveMessage);
    EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
    EXPECT_EQ(boxes_.calls[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(boxes_.calls[0].title, ui::appTitle());
    boxes_.calls.clear();
  }
  void addTrigger(const QString& table) {
    db::Database d(path_);
    d.exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON \"%1\" "
                          "BEGIN SELECT RAISE(ABORT, 'forced'); END")
               .arg(table));
  }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
  QString path_;
};

// ---- A full save ----------------------------------------------------------

TEST_F(SaveTest, FullSaveStoresTheHeaderAndOneRowPerDetailTable) {
  MitsumoriRec = fullRecord();
  const auto before = MitsumoriRec;
  ASSERT_TRUE(ZQSave::puf_SaveZQ(7));
  EXPECT_TRUE(boxes_.calls.empty());

  // The record keeps the estimate; only the start price is regrouped.
  auto expected = before;
  expected.見積.スタート価格 = "1,234,567";
  EXPECT_EQ(MitsumoriRec, expected);

  const auto h = onlyRow("ZQ見積", "ID", 7);
  const auto& m = before.見積;
  const QMap<QString, Variant> texts = {{"第回", "1234"},
                                        {"会場", m.会場},
                                        {"開催日", m.開催日},
                                        {"会場住所", m.会場住所},
                                        {"メーカー", m.メーカー},
                                        {"落札結果", "流札"},
                                        {"出品NO", m.出品NO},
                                        {"スタート価格", "1,234,567"},
                                        {"受付終了時間", m.受付終了時間},
                                        {"最終価格", m.最終価格},
                                        {"評価点", m.評価点},
                                        {"年式", m.年式},
                                        {"車名", m.車名},
                                        {"グレード", m.グレード},
                                        {"排気量", m.排気量},
                                        {"型式", m.型式},
                                        {"車検", m.車検},
                                        {"走行", m.走行},
                                        {"シフト", m.シフト},
                                        {"冷房", m.冷房},
                                        {"装備", m.装備},
                                        {"色", m.色},
                                        {"燃料", m.燃料},
                                        {"画像ファイル名", m.画像ファイル名},
                                        {"MEMO", Variant::null()}};
  for (auto it = texts.begin(); it != texts.end(); ++it)
    EXPECT_EQ(h.value(it.key()), it.value()) << it.key().toStdString();

  const QMap<QString, int32_t> numbers = {{"見積スタート価格", m.見積スタート価格},
                                          {"見積最終価格", m.見積最終価格},
                                          {"入札価格F", m.入札価格F},
                                          {"入札価格T", m.入札価格T},
                                          {"落札相場", m.落札相場},
                                          {"販売価格相場", m.販売価格相場},
                                          {"輸送費", m.輸送費},
                                          {"輸送費消費税", m.輸送費消費税},
                                          {"落札手数料", m.落札手数料},
                                          {"落札手数料消費税", m.落札手数料消費税},
                                          {"見積車輌金額", m.見積車輌金額},
                                          {"見積車輌消費税額", m.見積車輌消費税額},
                                          {"装備品金額", m.装備品金額},
                                          {"装備品消費税額", m.装備品消費税額},
                                          {"仕様金額", m.仕様金額},
                                          {"仕様消費税額", m.仕様消費税額},
                                          {"加修金額", m.加修金額},
                                          {"加修消費税額", m.加修消費税額},
                                          {"登録諸費用", m.登録諸費用},
                                          {"登録諸費消費税額", m.登録諸費消費税額},
                                          {"各税金額", m.各税金額},
                                          {"非課税諸費", m.非課税諸費},
                                          {"消費税合計", m.消費税合計},
                                          {"見積合計", m.見積合計},
                                          {"支払総額", m.支払総額},
                                          {"差引下取価格", m.差引下取価格},
                                          {"取得税", before.税金.取得税},
                                          {"自動車税", before.税金.自動車税},
                                          {"重量税", before.税金.重量税},
                                          {"自賠責", before.税金.自賠責},
                                          {"預り検査費用", before.税金.預り検査費用},
                                          {"預り車庫提出", before.税金.預り車庫提出},
                                          {"預り下取諸費", before.税金.預り下取諸費},
                                          {"消費税率", before.税金.消費税率},
                                          {"任意保険料", before.税金.任意保険料},
                                          {"JAF", before.税金.JAF},
                                          {"下取車価格", before.下取.下取価格},
                                          {"下取残債", before.下取.下取残債}};
  for (auto it = numbers.begin(); it != numbers.end(); ++it) {
    EXPECT_EQ(h.value(it.key()), Variant(it.value())) << it.key().toStdString();
    EXPECT_EQ(typeOf("ZQ見積", "ID", 7, it.key()), "integer") << it.key().toStdString();
  }

  // The three line lists: all nine names and amounts.
  const std::pair<const char*, const ModuleZQ::MeisaiRec*> lists[] = {
      {"仕様", &before.仕様}, {"装備", &before.装備}, {"加修", &before.加修}};
  for (const auto& [prefix, lines] : lists) {
    const QString p = QString::fromUtf8(prefix);
    const auto row = onlyRow("D" + p, "MID", 7);
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(row.value(p + "名" + QString::number(k)), Variant(lines->名称(k)));
      EXPECT_EQ(row.value(p + "金額" + QString::number(k)), Variant(lines->金額(k)));
    }
  }
  // Costs: lines 1 to 9 only.
  const auto cost = onlyRow("D費用", "MID", 7);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(cost.value("費用名" + QString::number(k)), Variant(before.費用.費用名(k)));
    EXPECT_EQ(cost.value("費用金額" + QString::number(k)), Variant(before.費用.費用金額(k)));
  }
  for (int k = 10; k <= 17; ++k) EXPECT_TRUE(cost.value("費用名" + QString::number(k)).isNull());
  EXPECT_TRUE(cost.value("費用金額10").isNull());

  const auto cust = onlyRow("ZQ顧客", "MID", 7);
  const auto& c = before.顧客;
  const QMap<QString, QString> custTexts = {
      {"顧客名", c.顧客名},     {"氏名", c.氏名},         {"敬称", c.敬称},
      {"郵便番号", c.郵便番号}, {"住所1", c.住所1},       {"電話番号", c.電話番号},
      {"FAX番号", c.FAX番号},   {"携帯番号", c.携帯番号}, {"受付担当者", c.受付担当者}};
  for (auto it = custTexts.begin(); it != custTexts.end(); ++it)
    EXPECT_EQ(cust.value(it.key()), Variant(it.value())) << it.key().toStdString();

  const auto trade = onlyRow("D下取", "MID", 7);
  const auto& s = before.下取;
  const QMap<QString, Variant> tradeCols = {{"メーカー", s.メーカー},
                                            {"車名愛称", s.車名愛称},
                                            {"グレード", s.グレード},
                                            {"年式", s.年式},
                                            {"年式年", Variant(s.年式年)},
                                            {"年式月", Variant(s.年式月)},
                                            {"車検", s.車検},
                                            {"車検年", Variant(s.車検年)},
                                            {"車検月", Variant(s.車検月)},
                                            {"車検日", Variant(s.車検日)},
                                            {"型式", s.型式},
                                            {"登録番号", s.登録番号},
                                            {"車台番号", s.車台番号},
                                            {"走行キロ", s.走行キロ},
                                            {"下取価格", Variant(s.下取価格)},
                                            {"下取残債", Variant(s.下取残債)}};
  for (auto it = tradeCols.begin(); it != tradeCols.end(); ++it)
    EXPECT_EQ(trade.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(count("D画像", "MID", 7), 0);

  // And the load reads the estimate back as it was saved.
  ModuleZQ::puf_ClearZQData();
  ASSERT_EQ(ModuleZQ::puf_LoadZQData(7), ModuleZQ::LoadResult::Found);
  EXPECT_EQ(MitsumoriRec.見積.第回, "1234");
  EXPECT_EQ(MitsumoriRec.見積.見積スタート価格, 1234567);
  EXPECT_EQ(MitsumoriRec.加修, before.加修);
  EXPECT_EQ(MitsumoriRec.下取, before.下取);
}

// Header texts are trimmed and blank ones stored as Null; a start price is
// regrouped in the record and stored so; detail names are stored as they
// are, an empty one as Null beside its amount.
TEST_F(SaveTest, TextRulesOfHeaderAndDetails) {
  struct Case {
    const char* start;     // スタート価格 before the save
    Variant stored;        // its column
    const char* inRecord;  // the member afterwards
  };
  const Case cases[] = {
      {"1234567", "1,234,567", "1,234,567"},
      {"1,234,567", "1,234,567", "1,234,567"},
      {" 98000 ", "98,000", "98,000"},
      {"0", "", ""},  // zero is the empty text, not Null
      {"   ", Variant::null(), "   "},
      {"", Variant::null(), ""},
      {"応談", "応談", "応談"},
  };
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ModuleZQ::puf_ClearZQData();
    MitsumoriRec.見積.スタート価格 = QString::fromUtf8(c.start);
    MitsumoriRec.見積.会場 = "   ";
    MitsumoriRec.見積.車名 = " 車 ";
    MitsumoriRec.仕様.名称(1) = "  ";
    MitsumoriRec.仕様.名称(2) = " 名 ";
    MitsumoriRec.仕様.金額(3) = 700;
    MitsumoriRec.顧客.顧客名 = " ";
    MitsumoriRec.下取.メーカー = "";
    ASSERT_TRUE(ZQSave::puf_SaveZQ(id));
    EXPECT_EQ(MitsumoriRec.見積.スタート価格, QString::fromUtf8(c.inRecord));
    const auto h = onlyRow("ZQ見積", "ID", id);
    EXPECT_EQ(h.value("スタート価格"), c.stored);
    EXPECT_TRUE(h.value("会場").isNull());
    EXPECT_EQ(h.value("車名"), Variant("車"));
    EXPECT_EQ(h.value("見積スタート価格"), Variant(0));
    const auto spec = onlyRow("D仕様", "MID", id);
    EXPECT_EQ(spec.value("仕様名1"), Variant("  "));
    EXPECT_EQ(spec.value("仕様名2"), Variant(" 名 "));
    EXPECT_TRUE(spec.value("仕様名3").isNull());
    EXPECT_EQ(spec.value("仕様金額3"), Variant(700));
    EXPECT_EQ(spec.value("仕様金額9"), Variant(0));
    EXPECT_EQ(onlyRow("ZQ顧客", "MID", id).value("顧客名"), Variant(" "));
    EXPECT_TRUE(onlyRow("D下取", "MID", id).value("メーカー").isNull());
    ++id;
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SaveTest, SavingAgainReplacesTheDetailRowsAndEditsTheHeader) {
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3));
  // A picture row nothing in the program writes goes with the old details.
  {
    db::Database d(path_);
    d.exec("INSERT INTO \"D画像\" (\"MID\") VALUES (3)");
  }
  MitsumoriRec.加修.名称(2) = "板金";
  MitsumoriRec.加修.金額(2) = 88000;
  MitsumoriRec.下取.下取価格 = 55;
  MitsumoriRec.見積.車名 = "別の車";
  MitsumoriRec.見積.見積合計 = 999;
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3));

  EXPECT_EQ(count("ZQ見積", "ID", 3), 1);
  for (const QString& t : kSixTables) EXPECT_EQ(count(t, "MID", 3), 1) << t.toStdString();
  EXPECT_EQ(count("D画像", "MID", 3), 0);
  const auto h = onlyRow("ZQ見積", "ID", 3);
  EXPECT_EQ(h.value("車名"), Variant("別の車"));
  EXPECT_EQ(h.value("見積合計"), Variant(999));
  EXPECT_EQ(h.value("下取車価格"), Variant(55));
  const auto rep = onlyRow("D加修", "MID", 3);
  EXPECT_EQ(rep.value("加修名2"), Variant("板金"));
  EXPECT_EQ(rep.value("加修金額2"), Variant(88000));
  EXPECT_EQ(onlyRow("D下取", "MID", 3).value("下取価格"), Variant(55));
}

TEST_F(SaveTest, OtherEstimatesAreLeftAlone) {
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(1));
  MitsumoriRec.見積.車名 = "二台目";
  ASSERT_TRUE(ZQSave::puf_SaveZQ(2));
  for (const QString& t : kSixTables) {
    EXPECT_EQ(count(t, "MID", 1), 1) << t.toStdString();
    EXPECT_EQ(count(t, "MID", 2), 1) << t.toStdString();
  }
  EXPECT_EQ(onlyRow("ZQ見積", "ID", 1).value("車名"), Variant("車名Ａ２"));
}

// Columns another tool added to a detail table keep their values through a
// save, whatever their names hold: a double quote, a "%1", a blank.
TEST_F(SaveTest, ColumnsWithQuotesInTheirNamesAreKept) {
  const QStringList odd = {"メモ\"引用\"", "a\"\"b", "%1 %2", "\""};
  {
    db::Database d(path_);
    for (const QString& t : {QString("ZQ顧客"), QString("D費用")})
      for (const QString& c : odd)
        d.exec("ALTER TABLE " + db::quoteIdentifier(t) + " ADD COLUMN " + db::quoteIdentifier(c) + " TEXT");
  }
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(4));
  {
    db::Database d(path_);
    for (const QString& c : odd)
      d.exec("UPDATE \"ZQ顧客\" SET " + db::quoteIdentifier(c) + " = ?1 WHERE MID = 4", {Variant("値" + c)});
  }
  MitsumoriRec.顧客.顧客名 = "二回目";
  ASSERT_TRUE(ZQSave::puf_SaveZQ(4));
  EXPECT_TRUE(boxes_.calls.empty());
  const QMap<QString, Variant> row = onlyRow("ZQ顧客", "MID", 4);
  EXPECT_EQ(row.value("顧客名"), Variant("二回目"));
  for (const QString& c : odd) EXPECT_EQ(row.value(c), Variant("値" + c)) << c.toStdString();
  EXPECT_EQ(count("D費用", "MID", 4), 1);
}

// ---- Failures ------------------------------------------------------------

TEST_F(SaveTest, NumberBelowOneDoesNothing) {
  MitsumoriRec = fullRecord();
  const QByteArray before = fileBytes(path_);
  for (int32_t id : {0, -1, -2147483647 - 1}) {
    EXPECT_FALSE(ZQSave::puf_SaveZQ(id, ZQSave::SaveMode::New, testPicture(Qt::red)));
  }
  EXPECT_TRUE(boxes_.calls.empty());
  EXPECT_EQ(fileBytes(path_), before);
  EXPECT_EQ(MitsumoriRec.見積.スタート価格, "1234567");
  EXPECT_TRUE(QDir(dir_.path()).entryList({"ZQ*.Jpg"}, QDir::Files).isEmpty());
}

TEST_F(SaveTest, MissingDatabaseIsReported) {
  ASSERT_TRUE(QFile::remove(path_));
  MitsumoriRec = fullRecord();
  EXPECT_FALSE(ZQSave::puf_SaveZQ(5));
  expectSaveMessage();
  EXPECT_FALSE(QFile::exists(path_));
  EXPECT_FALSE(ModuleZQ::DB97);
}

// A failure in any detail table (or the header) leaves the file exactly as
// it was: the old detail rows are still there, nothing new is stored.
TEST_F(SaveTest, FailureInTheMiddleLeavesTheDatabaseAsItWas) {
  for (const QString& failing : QStringList{"ZQ見積", "D費用", "D仕様", "D加修", "D下取"}) {
    SCOPED_TRACE(failing.toStdString());
    ModuleZQ::puf_ClearZQData();
    ASSERT_TRUE(QFile::remove(path_));
    path_ = dir_.createDatabase("ZQD97");
    MitsumoriRec = fullRecord();
    ASSERT_TRUE(ZQSave::puf_SaveZQ(4));  // an estimate with its detail rows
    // The header insert only fails for a new number; edit it for the header.
    if (failing == "ZQ見積") {
      db::Database d(path_);
      d.exec(
          "CREATE TRIGGER fail_head BEFORE UPDATE ON \"ZQ見積\" "
          "BEGIN SELECT RAISE(ABORT, 'forced'); END");
    } else {
      addTrigger(failing);
    }
    const QByteArray before = fileBytes(path_);
    ASSERT_FALSE(before.isEmpty());

    MitsumoriRec.見積.スタート価格 = "2000000";
    MitsumoriRec.見積.車名 = "変更";
    const auto gathered = MitsumoriRec;
    EXPECT_FALSE(ZQSave::puf_SaveZQ(4));
    expectSaveMessage();
    EXPECT_EQ(fileBytes(path_), before);
    EXPECT_EQ(MitsumoriRec, gathered);  // nothing of the failed save stays
    EXPECT_FALSE(ModuleZQ::DB97);
    for (const QString& t : kSixTables) EXPECT_EQ(count(t, "MID", 4), 1) << t.toStdString();
  }
}

TEST_F(SaveTest, NewEstimateFailingLeavesNoRowAndNoPicture) {
  addTrigger("D加修");
  const QByteArray before = fileBytes(path_);
  MitsumoriRec = fullRecord();
  MitsumoriRec.見積.画像ファイル名.clear();
  EXPECT_FALSE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, testPicture(Qt::red)));
  expectSaveMessage();
  EXPECT_EQ(fileBytes(path_), before);
  EXPECT_EQ(count("ZQ見積", "ID", 9), 0);
  EXPECT_TRUE(MitsumoriRec.見積.画像ファイル名.isEmpty());
  // No picture and no temporary file is left in the folder.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"ZQD97.db"});
}

// A new estimate whose number has been stored meanwhile (by another save)
// fails instead of replacing the stored estimate and its picture.
TEST_F(SaveTest, NewEstimateNeverReplacesAStoredOne) {
  MitsumoriRec = fullRecord();
  MitsumoriRec.見積.画像ファイル名.clear();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, testPicture(Qt::blue)));
  const QString pic = ZQSave::GetGazouFName(9);
  const QByteArray storedPicture = fileBytes(pic);
  ASSERT_FALSE(storedPicture.isEmpty());
  const QByteArray before = fileBytes(path_);

  MitsumoriRec = fullRecord();
  MitsumoriRec.見積.車名 = "別の車";
  const auto gathered = MitsumoriRec;
  EXPECT_FALSE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, testPicture(Qt::red)));
  // The message says why, so that the next press (with a fresh number) is
  // expected to work: it is not the save's failure message.
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, QString::fromUtf8(ZQSave::kNumberTakenMessage).arg(9));
  EXPECT_TRUE(boxes_.calls[0].text.startsWith("管理番号 9 は"));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  boxes_.calls.clear();
  EXPECT_EQ(fileBytes(path_), before);
  EXPECT_EQ(fileBytes(pic), storedPicture);
  EXPECT_EQ(MitsumoriRec, gathered);
  for (const QString& t : kSixTables) EXPECT_EQ(count(t, "MID", 9), 1) << t.toStdString();

  // The stored estimate's own sheet still saves over it.
  EXPECT_TRUE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::Stored));
  EXPECT_EQ(onlyRow("ZQ見積", "ID", 9).value("車名"), Variant("別の車"));
}

TEST_F(SaveTest, FailedSaveKeepsTheOldPicture) {
  MitsumoriRec = fullRecord();
  const QString pic = ZQSave::GetGazouFName(9);
  ASSERT_TRUE(picture::save(testPicture(Qt::blue), pic));
  const QByteArray oldPicture = fileBytes(pic);
  addTrigger("D下取");
  EXPECT_FALSE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, testPicture(Qt::red)));
  expectSaveMessage();
  EXPECT_EQ(fileBytes(pic), oldPicture);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// A picture that cannot be put in place fails the whole save.
TEST_F(SaveTest, PictureThatCannotBeWrittenFailsTheSave) {
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QFileInfo(ZQSave::GetGazouFName(9)).fileName()));
  const QByteArray before = fileBytes(path_);
  EXPECT_FALSE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, testPicture(Qt::red)));
  expectSaveMessage();
  EXPECT_EQ(fileBytes(path_), before);
  EXPECT_TRUE(QFileInfo(ZQSave::GetGazouFName(9)).isDir());
}

// A picture that cannot take its place once the estimate is committed (the
// folder changed meanwhile): the estimate stays stored, the message names
// the picture, and no staged file is left.
TEST_F(SaveTest, APictureThatCannotBePlacedAfterTheCommitIsReported) {
  MitsumoriRec = fullRecord();
  const QString name = QFileInfo(ZQSave::GetGazouFName(9)).fileName();
  ZQSave::setStepHook([&](const char* step) {
    if (std::string(step) == "committed") {
      QDir(dir_.path()).mkpath(name + "/inside");  // a folder in the way
    }
  });
  EXPECT_TRUE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, testPicture(Qt::red)));
  ZQSave::setStepHook({});
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text, "見積は保存しましたが、画像ファイル " + name + " を書き込めませんでした。");
  EXPECT_EQ(count("ZQ見積", "ID", 9), 1);
  EXPECT_EQ(MitsumoriRec.見積.画像ファイル名, dir_.file(name));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"ZQD97.db"});
}

// The picture's folder is synced once the picture is staged (before the
// commit, so that a power cut after the commit still finds it under its
// staged name) and again once it is in place.
TEST_F(SaveTest, ThePicturesFolderIsSyncedAfterStagingAndAfterPlacing) {
  MitsumoriRec = fullRecord();
  QStringList events;
  const QString target = ZQSave::GetGazouFName(12);
  ZQSave::setStepHook([&](const char* step) { events << QString::fromLatin1(step); });
  safefile::setFolderSyncHook([&](const QString& folder) {
    const QStringList hidden = QDir(folder).entryList({".ZQ*.new-*"}, QDir::Files | QDir::Hidden);
    events << QStringLiteral("sync %1 staged:%2 placed:%3")
                  .arg(folder == dir_.path() ? "folder" : folder)
                  .arg(hidden.size())
                  .arg(QFileInfo::exists(target));
  });
  EXPECT_TRUE(ZQSave::puf_SaveZQ(12, ZQSave::SaveMode::New, testPicture(Qt::red)));
  ZQSave::setStepHook({});
  safefile::setFolderSyncHook({});
  EXPECT_EQ(events, QStringList({"sync folder staged:1 placed:0", "staged", "rows", "committed",
                                 "sync folder staged:0 placed:1", "placed"}));
}

// ---- The picture of a new estimate ----------------------------------------

TEST_F(SaveTest, NewEstimateWritesThePictureAndStoresItsPath) {
  MitsumoriRec = fullRecord();
  MitsumoriRec.見積.画像ファイル名.clear();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(11, ZQSave::SaveMode::New, testPicture(Qt::green)));
  const QString expected = dir_.path() + "/ZQ1234000056.11.Jpg";
  EXPECT_EQ(MitsumoriRec.見積.画像ファイル名, expected);
  EXPECT_EQ(onlyRow("ZQ見積", "ID", 11).value("画像ファイル名"), Variant(expected));
  const QImage back = picture::load(expected);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::green));
  // Kept as it came, as a bitmap under the ".Jpg" name; readers go by content.
  EXPECT_TRUE(fileBytes(expected).startsWith("BM"));
  // Only the database and the picture: no temporary file stays.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// Two captures of login pages (no lot number) and two lots that differ only
// in a character the confinement replaces keep their own pictures; names
// made of unchanged parts stay as they were.
TEST_F(SaveTest, EveryEstimateKeepsItsOwnPicture) {
  struct Capture {
    const char* kai;
    const char* no;
    QColor color;
    const char* name;  // "#": a hex digit of a digest
  };
  const Capture captures[] = {
      {"", "", Qt::red, "ZQ.1.Jpg"},
      {"", "", Qt::blue, "ZQ.2.Jpg"},
      {"5/12", "9", Qt::green, "ZQ5_12.########000009.3.Jpg"},
      {"5_12", "9", Qt::yellow, "ZQ5_12000009.4.Jpg"},
      {"512", "", Qt::cyan, "ZQ512.5.Jpg"},
      {"512", "123", Qt::magenta, "ZQ512000123.6.Jpg"},
      // The same lot again (a second customer): a file of its own.
      {"512", "123", Qt::darkGreen, "ZQ512000123.7.Jpg"},
  };
  int id = 0;
  for (const Capture& c : captures) {
    MitsumoriRec = fullRecord();
    MitsumoriRec.見積.第回 = QString::fromUtf8(c.kai);
    MitsumoriRec.見積.出品NO = QString::fromUtf8(c.no);
    ASSERT_TRUE(ZQSave::puf_SaveZQ(++id, ZQSave::SaveMode::New, testPicture(c.color)));
  }
  id = 0;
  for (const Capture& c : captures) {
    SCOPED_TRACE(c.name);
    const QString stored = onlyRow("ZQ見積", "ID", ++id).value("画像ファイル名").toText();
    expectName(stored, dir_.path() + "/" + QString::fromUtf8(c.name));
    EXPECT_EQ(picture::load(stored).pixelColor(1, 1), c.color);
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

// A picture of many colours comes back pixel for pixel.
TEST_F(SaveTest, ThePictureIsKeptWithoutLoss) {
  MitsumoriRec = fullRecord();
  QImage img(97, 61, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, qRgb((x * 37 + y) % 256, (y * 53 + x * 7) % 256, (x * y) % 256));
  ASSERT_TRUE(ZQSave::SaveGazou(img));
  EXPECT_EQ(picture::load(MitsumoriRec.見積.画像ファイル名).convertToFormat(QImage::Format_RGB32), img);
}

// A picture whose write fails part way (the file-size limit stands in for a
// full disk) fails the picture save and leaves no temporary file; an old
// picture stays as it was.
TEST_F(SaveTest, AFailedPictureWriteLeavesNoTemporaryFile) {
  MitsumoriRec = fullRecord();
  const QString pic = ZQSave::GetGazouFName();
  ASSERT_TRUE(picture::save(testPicture(Qt::blue), pic));
  const QByteArray oldPicture = fileBytes(pic);
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  QImage big(400, 300, QImage::Format_RGB32);  // far beyond the limit below
  big.fill(Qt::red);
  {
    FileSizeLimit limit(16 * 1024);
    EXPECT_FALSE(ZQSave::SaveGazou(big));
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), before);
  EXPECT_EQ(fileBytes(pic), oldPicture);
  // The same within a save of a new estimate: the save fails whole.
  {
    FileSizeLimit limit(QFileInfo(path_).size() + 64 * 1024);
    EXPECT_FALSE(ZQSave::puf_SaveZQ(9, ZQSave::SaveMode::New, big));
  }
  expectSaveMessage();
  EXPECT_EQ(count("ZQ見積", "ID", 9), 0);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), before);
  EXPECT_EQ(fileBytes(pic), oldPicture);
}

TEST_F(SaveTest, StoredEstimateKeepsItsPicturePathAndWritesNoFile) {
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(11, ZQSave::SaveMode::Stored, testPicture(Qt::green)));
  EXPECT_EQ(MitsumoriRec.見積.画像ファイル名, "/pics/ZQ1234000056.Jpg");
  EXPECT_FALSE(QFile::exists(ZQSave::GetGazouFName(11)));
}

TEST_F(SaveTest, ReadOnlyOldPictureIsReplaced) {
  MitsumoriRec = fullRecord();
  const QString pic = ZQSave::GetGazouFName(12);
  ASSERT_TRUE(picture::save(testPicture(Qt::blue), pic));
  ASSERT_TRUE(QFile::setPermissions(pic, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  ASSERT_TRUE(ZQSave::puf_SaveZQ(12, ZQSave::SaveMode::New, testPicture(Qt::yellow)));
  EXPECT_EQ(picture::load(pic).pixelColor(0, 0), QColor(Qt::yellow));

  // SaveGazou on its own too.
  ASSERT_TRUE(QFile::setPermissions(pic, QFileDevice::ReadOwner));
  EXPECT_TRUE(ZQSave::SaveGazou(testPicture(Qt::magenta), 12));
  EXPECT_EQ(picture::load(pic).pixelColor(0, 0), QColor(Qt::magenta));
}

TEST(SaveGazouName, NameFromAuctionAndLotNumber) {
  TempProgramDir dir;
  struct Case {
    const char* kai;
    const char* no;
    const char* name;
  };
  const Case cases[] = {
      {"1234", "56", "ZQ1234000056.7.Jpg"},
      {" 512 ", " 123 ", "ZQ512000123.7.Jpg"},
      {"512", "1234567", "ZQ5121234567.7.Jpg"},
      {"512", "A-12", "ZQ512A-12.7.Jpg"},
      {"512", "", "ZQ512.7.Jpg"},
      {"", "5", "ZQ000005.7.Jpg"},
      {"第５回", "ロット_1", "ZQ第５回ロット_1.7.Jpg"},
      // Page text can hold anything: it never leaves the program folder. A
      // part the confinement changed carries a digest of its text.
      {"../x", "a/b", "ZQ___x.########a_b.########.7.Jpg"},
      {"..", "..", "ZQ__.########__.########.7.Jpg"},
      {"a\\b", "/etc/passwd", "ZQa_b.########_etc_passwd.########.7.Jpg"},
      {"x y", "1.5", "ZQx_y.########000002.7.Jpg"},
      {"5/12", "3", "ZQ5_12.########000003.7.Jpg"},
      {"5_12", "3", "ZQ5_12000003.7.Jpg"},
      // No lot number at all (a login page): the estimate's number.
      {"", "", "ZQ.7.Jpg"},
      {" ", "  ", "ZQ.7.Jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleZQ::puf_ClearZQData();
    MitsumoriRec.見積.第回 = QString::fromUtf8(c.kai);
    MitsumoriRec.見積.出品NO = QString::fromUtf8(c.no);
    expectName(ZQSave::GetGazouFName(7), dir.path() + "/" + QString::fromUtf8(c.name));
  }
  ModuleZQ::puf_ClearZQData();
}

// Lots whose parts the confinement or the cut makes equal, and lots without
// a number, never share a picture file; the same lot always names the same
// file.
TEST(SaveGazouName, DifferentLotsNeverShareAName) {
  TempProgramDir dir;
  struct Lot {
    QString kai, no;
    int id;
  };
  const QString longer(70, u'a');
  const std::vector<Lot> lots = {
      {"5/12", "3", 1}, {"5_12", "3", 1},      {"5.12", "3", 1},      {"5 12", "3", 1},
      {"5/12", "", 1},  {"", "5/12", 1},       {"5_12", "", 1},       {"", "", 1},
      {"", "", 2},      {longer + "1", "", 1}, {longer + "2", "", 1}, {"512", "", 1},
      {"51", "2", 1},   {"5/1", "2", 1},       {"5", "/12", 1},       {"5/", "12", 1},
  };
  QStringList names;
  for (const Lot& l : lots) {
    ModuleZQ::puf_ClearZQData();
    MitsumoriRec.見積.第回 = l.kai;
    MitsumoriRec.見積.出品NO = l.no;
    const QString name = ZQSave::GetGazouFName(l.id);
    EXPECT_EQ(ZQSave::GetGazouFName(l.id), name);  // the same lot, the same file
    EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
    EXPECT_EQ(QFileInfo(name).absolutePath(), dir.path());
    names << name;
  }
  ModuleZQ::puf_ClearZQData();
}

// Each name part is cut to 64 bytes of UTF-8 between two characters, so an
// overlong page field still gives a file the system takes.
TEST(SaveGazouName, OverlongPartsAreCutAtACharacter) {
  TempProgramDir dir;
  const QString ext = QString::fromUcs4(U"\U0002000B");  // a letter of four bytes
  struct Case {
    QString kai, no, kaiPart, noPart;
  };
  const QString d = ".########";  // a part that was cut carries a digest
  const Case cases[] = {
      {QString(30, u'あ'), "56", QString(21, u'あ') + d, "000056"},  // 63 bytes: a fourth would not fit
      {QString(64, u'a'), QString(80, u'x'), QString(64, u'a'), QString(64, u'x') + d},
      {QString(63, u'a') + u'あ', "A", QString(63, u'a') + d, "A"},
      {ext.repeated(17), QString(70, u'/'), ext.repeated(16) + d, QString(64, u'_') + d},
      {QString(62, u'a') + u'é' + u'b', "1", QString(62, u'a') + u'é' + d, "000001"},
  };
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kaiPart.toStdString());
    ModuleZQ::puf_ClearZQData();
    MitsumoriRec.見積.第回 = c.kai;
    MitsumoriRec.見積.出品NO = c.no;
    expectName(ZQSave::GetGazouFName(), dir.path() + "/ZQ" + c.kaiPart + c.noPart + ".0.Jpg");
    EXPECT_LE(ZQSave::confineNamePart(c.kai).toUtf8().size(), ZQSave::kMaxNamePartBytes);
    ASSERT_TRUE(ZQSave::SaveGazou(img));
    EXPECT_TRUE(QFileInfo(MitsumoriRec.見積.画像ファイル名).isFile());
  }
  ModuleZQ::puf_ClearZQData();
}

TEST(SaveGazouName, HostileNamesLandInTheProgramFolder) {
  TempProgramDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  const std::pair<const char*, const char*> cases[] = {
      {"../x", "a/b"}, {"..", ".."}, {"sub/..", "../../tmp"}, {"", "/"}};
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (const auto& [kai, no] : cases) {
    SCOPED_TRACE(kai);
    ModuleZQ::puf_ClearZQData();
    MitsumoriRec.見積.第回 = QString::fromUtf8(kai);
    MitsumoriRec.見積.出品NO = QString::fromUtf8(no);
    ASSERT_TRUE(ZQSave::SaveGazou(img));
    const QFileInfo written(MitsumoriRec.見積.画像ファイル名);
    EXPECT_EQ(written.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(written.isFile());
  }
  // Nothing outside: the folder holds the pictures and the empty sub folder.
  EXPECT_EQ(QDir(dir.path() + "/sub").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
  ModuleZQ::puf_ClearZQData();
}

TEST(SaveGazouName, NoPictureWritesNothingButNamesThePath) {
  TempProgramDir dir;
  ModuleZQ::puf_ClearZQData();
  MitsumoriRec.見積.第回 = "7";
  MitsumoriRec.見積.出品NO = "8";
  EXPECT_TRUE(ZQSave::SaveGazou(QImage(), 3));
  EXPECT_EQ(MitsumoriRec.見積.画像ファイル名, dir.path() + "/ZQ7000008.3.Jpg");
  EXPECT_FALSE(QFile::exists(MitsumoriRec.見積.画像ファイル名));
  ModuleZQ::puf_ClearZQData();
}

}  // namespace

// ---- The estimate's classes ------------------------------------------------

namespace {

// Classes no record gives: chosen codes, pressed buttons, and class codes
// that the lookups rewrote (排気区分 17, 積載区分 33).
ModuleZQ2::KubunRec someClasses(int16_t weight) {
  ModuleZQ2::KubunRec k;
  k.listCodes = {int16_t{2}, int16_t{4}, weight, int16_t{2}};
  k.自事 = 2;
  k.貨客 = 1;
  k.zei.車種区分 = 2;
  k.zei.自事区分 = 2;
  k.zei.貨客区分 = 1;
  k.zei.排気区分 = 17;
  k.zei.重量区分 = weight;
  k.zei.積載区分 = 33;
  k.車検有無 = 1;
  return k;
}

}  // namespace

// Every save writes the classes it is given as the estimate's one D区分 row,
// in the save's transaction; a save without classes keeps a stored
// estimate's row and gives a new estimate none; the row goes with the
// estimate's details.
TEST_F(SaveTest, TheClassesAreTheEstimatesOneRowReplacedByEverySave) {
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3, ZQSave::SaveMode::Stored, QImage(), someClasses(11)));
  ASSERT_TRUE(ZQSave::puf_SaveZQ(4, ZQSave::SaveMode::Stored, QImage(), someClasses(12)));
  const auto row = onlyRow("D区分", "MID", 3);
  const std::pair<const char*, Variant> expected[] = {
      {"車種区分選択", Variant(2)}, {"排気区分選択", Variant(4)}, {"重量区分選択", Variant(11)},
      {"積載区分選択", Variant(2)}, {"自事区分選択", Variant(2)}, {"貨客区分選択", Variant(1)},
      {"新中区分", Variant(1)},     {"車種区分", Variant(2)},     {"自事区分", Variant(2)},
      {"貨客区分", Variant(1)},     {"排気区分", Variant(17)},    {"重量区分", Variant(11)},
      {"積載区分", Variant(33)},    {"定員区分", Variant(0)},     {"下取有無", Variant(0)},
      {"車検有無", Variant(1)}};
  for (const auto& [column, value] : expected) EXPECT_EQ(row.value(column), value) << column;
  {
    db::Database d(path_);
    EXPECT_EQ(ZQJobs::readKubun(d, 3), someClasses(11));
    EXPECT_EQ(ZQJobs::readKubun(d, 4), someClasses(12));
  }

  // Saved again with other classes: still one row, the new one. A list or
  // button without a choice is stored as Null.
  ModuleZQ2::KubunRec other = someClasses(13);
  other.listCodes[3].reset();
  other.貨客.reset();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3, ZQSave::SaveMode::Stored, QImage(), other));
  EXPECT_TRUE(onlyRow("D区分", "MID", 3).value("積載区分選択").isNull());
  // Saved without classes: the stored estimate keeps its row.
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3));
  EXPECT_EQ(count("D区分", "MID", 3), 1);
  {
    db::Database d(path_);
    EXPECT_EQ(ZQJobs::readKubun(d, 3), other);
  }

  // A failing save leaves the row as it was.
  addTrigger("D区分");
  EXPECT_FALSE(ZQSave::puf_SaveZQ(3, ZQSave::SaveMode::Stored, QImage(), someClasses(14)));
  expectSaveMessage();
  {
    db::Database d(path_);
    EXPECT_EQ(ZQJobs::readKubun(d, 3), other);
    d.exec("DROP TRIGGER \"fail_D区分\"");
  }

  // The estimate's details go, its classes with them; the other's stay.
  ASSERT_TRUE(ZQJobs::MeisaiDataDel(3));
  EXPECT_EQ(count("D区分", "MID", 3), 0);
  EXPECT_EQ(count("D区分", "MID", 4), 1);
  // A new estimate saved without classes has none.
  ASSERT_TRUE(ZQSave::puf_SaveZQ(5, ZQSave::SaveMode::New));
  EXPECT_EQ(count("D区分", "MID", 5), 0);
  EXPECT_TRUE(boxes_.calls.empty());
}

// A database made before the classes were kept has no D区分: saving,
// reading and deleting work as before, keeping no classes.
TEST_F(SaveTest, ADatabaseWithoutTheClassTableSavesAsBefore) {
  {
    db::Database d(path_);
    d.exec("DROP TABLE \"D区分\"");
  }
  MitsumoriRec = fullRecord();
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3, ZQSave::SaveMode::Stored, QImage(), someClasses(11)));
  ASSERT_TRUE(ZQSave::puf_SaveZQ(3));
  ASSERT_TRUE(ZQSave::puf_SaveZQ(6, ZQSave::SaveMode::New, QImage(), someClasses(11)));
  EXPECT_EQ(count("ZQ見積", "ID", 3), 1);
  EXPECT_EQ(count("D費用", "MID", 6), 1);
  const ZQJobs::StoredKubun stored = ZQJobs::LoadKubun(3);
  EXPECT_TRUE(stored.ok);
  EXPECT_FALSE(stored.kubun.has_value());
  EXPECT_TRUE(ZQJobs::MeisaiDataDel(3));
  EXPECT_TRUE(boxes_.calls.empty());
}
