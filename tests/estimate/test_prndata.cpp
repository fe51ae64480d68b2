// The print-data file ZQData.vsg: every column's title and value read back
// from the file, against the item catalogue that stored layouts rely on.
#include "core/ModuleZQ.h"
#include "estimate/PrnData.h"
#include "platform/clock.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "record_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <array>
#include <gtest/gtest.h>

using ModuleZQ::MitsumoriRec;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

// The full record with blanks around the texts an item trims (and some it
// prints as they are), a negative and a zero amount.
ModuleZQ::MitsumoriType printRecord() {
  ModuleZQ::MitsumoriType r = testing_support::fullRecord();
  auto& m = r.見積;
  for (QString* t : {&m.第回, &m.落札結果, &m.年式, &m.車検, &m.受付終了時間, &m.最終価格, &m.排気量,
                     &m.評価点, &m.装備, &m.画像ファイル名})
    *t = " " + t->trimmed() + " ";
  m.出品NO = " " + m.出品NO;
  m.支払総額 = -1500;
  r.税金.取得税 = 0;
  r.顧客.受付担当者 += " ";
  for (int k = 1; k <= 17; ++k) r.費用.費用名(k) += " ";
  return r;
}

struct Item {
  const char* title;
  QString value;
};

// The catalogue for printRecord(), estimate number 12, printed on
// 2024-05-07. Every column not listed has an empty title and value.
std::array<Item, PrnData::kCols> expectedColumns(const ModuleZQ::MitsumoriType& r) {
  const auto n = [](int32_t v) { return QString::number(v); };
  const auto& m = r.見積;
  const auto& c = r.顧客;
  const auto& s = r.下取;
  const auto& h = r.費用;
  const auto& z = r.税金;
  std::array<Item, PrnData::kCols> e{};
  for (auto& i : e) i = {"", ""};
  const std::pair<int, Item> fixed[] = {
      {2, {"伝票ID", "00012"}},
      {3, {"第回", m.第回}},
      {4, {"会場", m.会場}},
      {5, {"開催日", m.開催日}},
      {6, {"会場住所", m.会場住所}},
      {7, {"落札結果", m.落札結果}},
      {8, {"出品NO", m.出品NO}},
      {10, {"作成日年", "2024"}},
      {11, {"作成日月", "5"}},
      {12, {"作成日日", "7"}},
      {14, {"受付担当者", c.受付担当者}},
      {15, {"年式年号", ""}},  // "H15" names its era
      {16, {"年式年月", m.年式.trimmed()}},
      {18, {"車検日年号", ""}},  // "H18/5" too
      {19, {"車検日年月", m.車検.trimmed()}},
      {22, {"支払総額", n(m.支払総額)}},
      {23, {"取得税", n(z.取得税)}},
      {24, {"スタート価格", m.スタート価格}},
      {25, {"見積スタート価格", n(m.見積スタート価格)}},
      {26, {"受付終了時間", m.受付終了時間.trimmed()}},
      {27, {"落札結果", m.落札結果.trimmed()}},
      {28, {"最終価格", m.最終価格.trimmed()}},
      {29, {"入札価格(下限)", n(m.入札価格F)}},
      {30, {"入札価格(上限)", n(m.入札価格T)}},
      {31, {"落札相場", n(m.落札相場)}},
      {32, {"排気量", m.排気量.trimmed()}},
      {33, {"見積最終落札価格", n(m.見積最終価格)}},
      {34, {"販売価格相場", n(m.販売価格相場)}},
      {35, {"評価点", m.評価点.trimmed()}},
      {36, {"輸送料金", n(m.輸送費)}},
      {37, {"落札手数料", n(m.落札手数料)}},
      {43, {"車両本体価格", n(m.見積車輌金額)}},
      {44, {"値引", ""}},
      {45, {"課税対象額", n(m.見積車輌金額)}},
      {46, {"値引名称", ""}},
      {47, {"特別仕様価格", n(m.仕様金額)}},
      {48, {"付属品価格", n(m.装備品金額)}},
      {49, {"自動車税未経過額", ""}},
      {50, {"自賠責未経過額", ""}},
      {51, {"登録届出費用", n(h.費用金額1)}},
      {53, {"車庫証明費用", n(h.費用金額2)}},
      {56, {"下取諸費用", n(h.費用金額3)}},
      {58, {"査定料", n(h.費用金額4)}},
      {59, {"納車費用", n(h.費用金額5)}},
      {62, {"代書料", n(h.費用金額6)}},
      {63, {"所有権解除費用", n(h.費用金額7)}},
      {64, {"諸費用１", n(h.費用金額8)}},
      {65, {"諸費用１名称", h.費用名8}},
      {66, {"諸費用２", n(h.費用金額9)}},
      {67, {"諸費用２名称", h.費用名9}},
      {68, {"諸費用計", n(m.登録諸費用)}},
      {69, {"車検整備費用", ""}},
      {70, {"取得税", n(z.取得税)}},
      {71, {"自動車税", n(z.自動車税)}},
      {72, {"重量税", n(z.重量税)}},
      {73, {"自賠責保険料", n(z.自賠責)}},
      {74, {"登録検査費用", n(z.預り検査費用)}},
      {75, {"車庫証明提出費用", n(z.預り車庫提出)}},
      {76, {"下取費用", n(z.預り下取諸費)}},
      {77, {"預り法定費用１", ""}},
      {78, {"預り法定費用１名称", ""}},
      {79, {"法定費用計", ""}},
      {80, {"法定預り費用", ""}},
      {81, {"任意保険料", n(z.任意保険料)}},
      {82, {"残債振込み料", ""}},
      {83, {"メンテナンス保証料", ""}},
      {84, {"JAF加盟料", n(z.JAF)}},
      {85, {"課税対象額消費税", n(m.見積車輌消費税額)}},
      {86, {"特別仕様消費税", n(m.仕様消費税額)}},
      {87, {"付属品消費税", n(m.装備品消費税額)}},
      {88, {"諸費用消費税", n(m.登録諸費消費税額)}},
      {89, {"消費税合計", n(m.消費税合計)}},
      {90, {"中古車消費税", n(z.消費税率)}},
      {91, {"新車消費税", n(z.消費税率)}},
      {92, {"付属品税率", n(z.消費税率)}},
      {93, {"特別仕様税率", n(z.消費税率)}},
      {94, {"車検整備費用消費税", n(z.消費税率)}},
      {95, {"販売金額合計", n(m.見積合計)}},
      {96, {"現金価格", ""}},
      {97, {"下取り価格", n(s.下取価格)}},
      {103, {"支払金合計", ""}},
      {104, {"下取車残債A", n(s.下取残債)}},
      {133, {"購入者氏名", c.顧客名}},
      {134, {"購入者ふりがな", c.氏名}},
      {135, {"購入者〒", c.郵便番号}},
      {136, {"購入者住所", c.住所1}},
      {137, {"購入者FAX", c.FAX番号}},
      {138, {"購入者TEL自", c.電話番号}},
      {139, {"購入者携帯", c.携帯番号}},
      {149, {"下取メーカー", s.メーカー}},
      {150, {"下取車名愛称", s.車名愛称}},
      {152, {"下取グレード", s.グレード}},
      {153, {"下取り車年式年号", "平成"}},
      {154, {"下取り車年式年", n(s.年式年)}},
      {155, {"下取り車年式月", n(s.年式月)}},
      {156, {"下取車検期限年号", s.車検}},
      {160, {"下取型式", s.型式}},
      {161, {"下取登録番号", s.登録番号}},
      {162, {"下取車台番号", s.車台番号}},
      {163, {"下取走行距離", s.走行キロ}},
      {170, {"販売車車名", m.メーカー}},
      {171, {"販売車名No", m.車名}},
      {172, {"販売車グレード", m.グレード}},
      {173, {"販売車型式", m.型式}},
      {175, {"販売車排気量", m.排気量}},
      {176, {"販売車形状", ""}},
      {177, {"販売車カラー", m.色}},
      {178, {"販売車チェンジ", m.シフト}},
      {179, {"販売車冷房", m.冷房}},
      {180, {"販売車装備", m.装備.trimmed()}},
      {183, {"販売車走行距離", m.走行}},
      {184, {"販売車年式年号", ""}},
      {185, {"販売車車検", m.車検}},
      {190, {"販売車写真", m.画像ファイル名.trimmed()}},
      {199, {"特別仕様計", n(m.仕様金額)}},
      {216, {"付属品計", n(m.装備品金額)}},
      {217, {"付属品称1", r.装備.名称1}},
      {226, {"画面メモ", ""}},
      {227, {"指定番号", ""}},
      {228, {"字光番号", ""}},
      {229, {"希望番号１", ""}},
      {230, {"希望番号２", ""}},
      {231, {"印刷メモ6", ""}},
      {232, {"印刷メモ7", ""}},
      {233, {"印刷メモ1", ""}},
      {234, {"印刷メモ2", ""}},
      {235, {"印刷メモ3", ""}},
      {236, {"印刷メモ4", ""}},
      {237, {"印刷メモ5", ""}},
      {248, {"加修金額", n(m.加修金額)}},
      {249, {"加修税額", n(m.加修消費税額)}},
  };
  for (const auto& [item, i] : fixed) e[item] = i;
  // The numbered groups, written out so that a shifted column shows.
  static const char* const specAmount[] = {"特別仕様金額1", "特別仕様金額2", "特別仕様金額3",
                                           "特別仕様金額4", "特別仕様金額5", "特別仕様金額6",
                                           "特別仕様金額7", "特別仕様金額8"};
  static const char* const specName[] = {"特別仕様名称1", "特別仕様名称2", "特別仕様名称3", "特別仕様名称4",
                                         "特別仕様名称5", "特別仕様名称6", "特別仕様名称7", "特別仕様名称8"};
  static const char* const equipAmount[] = {"付属品金額1", "付属品金額2", "付属品金額3", "付属品金額4",
                                            "付属品金額5", "付属品金額6", "付属品金額7", "付属品金額8"};
  static const char* const equipName[] = {"付属品名称2", "付属品名称3", "付属品名称4", "付属品名称5",
                                          "付属品名称6", "付属品名称7", "付属品名称8"};
  static const char* const repName[] = {"加修名称1", "加修名称2", "加修名称3", "加修名称4", "加修名称5",
                                        "加修名称6", "加修名称7", "加修名称8", "加修名称9"};
  static const char* const repAmount[] = {"加修金額1", "加修金額2", "加修金額3", "加修金額4", "加修金額5",
                                          "加修金額6", "加修金額7", "加修金額8", "加修金額9"};
  for (int k = 1; k <= 8; ++k) {
    e[190 + k] = {specAmount[k - 1], n(r.仕様.金額(k))};
    e[199 + k] = {specName[k - 1], r.仕様.名称(k)};
    e[207 + k] = {equipAmount[k - 1], n(r.装備.金額(k))};
  }
  for (int k = 2; k <= 8; ++k) e[216 + k] = {equipName[k - 2], r.装備.名称(k)};
  for (int k = 1; k <= 9; ++k) {
    e[249 + k] = {repName[k - 1], r.加修.名称(k)};
    e[258 + k] = {repAmount[k - 1], n(r.加修.金額(k))};
  }
  return e;
}

class PrnDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clk::setNow(QDateTime(QDate(2024, 5, 7), QTime(23, 59, 30)));
    MitsumoriRec = printRecord();
  }
  void TearDown() override {
    clk::reset();
    ModuleZQ::puf_ClearZQData();
  }
  QString file() const { return dir_.file("ZQData.vsg"); }

  TempProgramDir dir_;
  MsgBoxRecorder boxes_;
};

TEST_F(PrnDataTest, FileHoldsEveryTitleAndValueInItsColumn) {
  grid::GridModel FGrid;
  PrnData::SetPrnTitle(FGrid);
  ASSERT_TRUE(PrnData::SavePrnData(FGrid, {12}));
  EXPECT_TRUE(boxes_.calls.empty());

  grid::GridModel back;
  grid::loadGrid(back, file());
  ASSERT_EQ(back.rows(), 2);
  ASSERT_EQ(back.cols(), 285);
  const auto expected = expectedColumns(printRecord());
  for (int col = 0; col < 285; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(back.text(0, col), QString::fromUtf8(expected[col].title));
    EXPECT_EQ(back.text(1, col), expected[col].value);
    EXPECT_EQ(PrnData::PrnTitle(col), QString::fromUtf8(expected[col].title));
  }
  // The record is only read.
  EXPECT_EQ(MitsumoriRec, printRecord());
}

TEST_F(PrnDataTest, EstimateNumberAndAmounts) {
  struct Case {
    int32_t id;
    const char* item2;
  };
  const Case cases[] = {{12, "00012"}, {1, "00001"}, {99999, "99999"}, {123456, "123456"}};
  for (const Case& c : cases) {
    grid::GridModel g;
    PrnData::SetPrnTitle(g);
    PrnData::setPrnValues(g, MitsumoriRec, {c.id}, QDate(2005, 12, 31));
    EXPECT_EQ(g.text(1, 2), QString::fromUtf8(c.item2));
    EXPECT_EQ(g.text(1, 10), "2005");
    EXPECT_EQ(g.text(1, 11), "12");
    EXPECT_EQ(g.text(1, 12), "31");
  }
  // A reset estimate: every amount item reads "0", the texts are empty.
  ModuleZQ::MitsumoriType empty;
  grid::GridModel g;
  PrnData::SetPrnTitle(g);
  PrnData::setPrnValues(g, empty, {3}, QDate(2024, 1, 2));
  for (int item : {22, 23, 25, 29, 43, 45, 51, 66, 97, 104, 154, 191, 199, 216, 259, 267})
    EXPECT_EQ(g.text(1, item), "0") << item;
  for (int item : {3, 7, 24, 27, 65, 133, 190, 200, 217, 250, 258}) EXPECT_EQ(g.text(1, item), "") << item;
}

// The era items: "平成" only before a bare year; a captured year or
// inspection text that names its era ("H15年") prints without a second one,
// and no era stands without a year. The trade-in's year is a number and
// keeps its era.
TEST_F(PrnDataTest, EraOnlyBeforeABareYear) {
  const struct {
    const char* text;
    const char* era;
  } cases[] = {
      {"15", "平成"},
      {" 15年 ", "平成"},
      {"19.3", "平成"},
      {"H15年", ""},
      {"Ｈ15年", ""},
      {"平成15年", ""},
      {"R2", ""},
      {"昭和63年", ""},
      {"", ""},
      {"  ", ""},
      // A bare year of four digits is a western year: no era before it.
      {"2015", ""},
      {"2015年", ""},
      {"２０１５年", ""},
      {"2027.3", ""},
      {"元年", "平成"},
      {"12345", "平成"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModuleZQ::MitsumoriType r;
    r.見積.年式 = QString::fromUtf8(c.text);
    r.見積.車検 = QString::fromUtf8(c.text);
    grid::GridModel g;
    PrnData::SetPrnTitle(g);
    PrnData::setPrnValues(g, r, {1}, QDate(2024, 5, 7));
    for (int item : {15, 18, 184}) EXPECT_EQ(g.text(1, item), QString::fromUtf8(c.era)) << item;
    EXPECT_EQ(g.text(1, 16), r.見積.年式.trimmed());
    EXPECT_EQ(g.text(1, 153), "平成");
  }
}

// The inspection's era (item 18) as the insurance reads the inspection
// text: none when the text starts with its own era mark, full-width or
// half-width, letter or name; Heisei before a bare year. The model-year
// items stay as they were.
TEST_F(PrnDataTest, InspectionEraFollowsTheInspectionReading) {
  const struct {
    const char* text;
    const char* era;
  } cases[] = {
      {"R9.3", ""},       {"令和9.3", ""},  {"Ｒ９．３", ""}, {"r9.3", ""},
      {"H30.3", ""},      {"S63.12", ""},   {"M45.7", ""},    {"9.8", "平成"},
      {"９．８", "平成"}, {".5", "平成"},   {"無", "平成"},   {"", ""},
      {"R元.5", ""},      {"元.5", "平成"}, {"2027.3", ""},   {"２０２７．３", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModuleZQ::MitsumoriType r;
    r.見積.車検 = QString::fromUtf8(c.text);
    r.見積.年式 = QStringLiteral("15");
    grid::GridModel g;
    PrnData::SetPrnTitle(g);
    PrnData::setPrnValues(g, r, {1}, QDate(2026, 12, 14));
    EXPECT_EQ(g.text(1, 18), QString::fromUtf8(c.era));
    EXPECT_EQ(g.text(1, 19), r.見積.車検.trimmed());
    for (int item : {15, 184}) EXPECT_EQ(g.text(1, item), "平成") << item;
    EXPECT_EQ(g.text(1, 153), "平成");
  }
}

// The tax-rate items print the estimate's own rate.
TEST_F(PrnDataTest, TaxRateItemsPrintTheEstimatesRate) {
  for (int32_t rate : {5, 8, 10, 0}) {
    ModuleZQ::MitsumoriType r;
    r.税金.消費税率 = rate;
    grid::GridModel g;
    PrnData::SetPrnTitle(g);
    PrnData::setPrnValues(g, r, {1}, QDate(2026, 12, 14));
    for (int item = 90; item <= 94; ++item) EXPECT_EQ(g.text(1, item), QString::number(rate)) << item;
  }
}

// The picture item names the file where it is: a stored path that no
// longer names a file (the program folder has moved) gives the file of the
// same name in the program folder, when there is one; anything else stays
// as stored.
TEST_F(PrnDataTest, PictureItemFindsTheFileInTheProgramFolder) {
  testing_support::writeFile(dir_.file("ZQ512000123.Jpg"), "x");
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ZQ1.Jpg"));  // a folder is no picture
  const QString here = dir_.file("ZQ512000123.Jpg");
  const struct {
    QString stored, item;
  } cases[] = {
      {here, here},
      {"/old/place/ZQ512000123.Jpg", here},
      {" /old/place/ZQ512000123.Jpg ", here},
      {"C:\\Lotscope\\ZQ512000123.Jpg", here},
      {"ZQ512000123.Jpg", here},
      {"/old/place/zq512000123.jpg", "/old/place/zq512000123.jpg"},  // the exact name only
      {"/old/place/ZQ5120*.Jpg", "/old/place/ZQ5120*.Jpg"},          // no pattern
      {"/old/place/ZQ1.Jpg", "/old/place/ZQ1.Jpg"},
      {"/old/place/", "/old/place/"},
      {"/old/..", "/old/.."},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    ModuleZQ::MitsumoriType r;
    r.見積.画像ファイル名 = c.stored;
    grid::GridModel g;
    PrnData::SetPrnTitle(g);
    PrnData::setPrnValues(g, r, {1}, QDate(2024, 5, 7));
    EXPECT_EQ(g.text(1, 190), c.item);
    EXPECT_EQ(r.見積.画像ファイル名, c.stored);  // the record keeps the stored path
  }
}

// The grid is a working buffer: whatever it held before, the file has
// 285 columns, 2 rows and nothing of an earlier estimate.
TEST_F(PrnDataTest, ReusedGridKeepsNothingOfTheLastPrint) {
  grid::GridModel FGrid;
  FGrid.setSize(5, 300);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 300; ++c) FGrid.setText(r, c, "old");
  PrnData::SetPrnTitle(FGrid);
  ASSERT_TRUE(PrnData::SavePrnData(FGrid, {12}));

  ModuleZQ::puf_ClearZQData();
  MitsumoriRec.見積.車名 = "二台目";
  PrnData::SetPrnTitle(FGrid);
  ASSERT_TRUE(PrnData::SavePrnData(FGrid, {13}));

  grid::GridModel back;
  grid::loadGrid(back, file());
  ASSERT_EQ(back.rows(), 2);
  ASSERT_EQ(back.cols(), 285);
  EXPECT_EQ(back.text(1, 2), "00013");
  EXPECT_EQ(back.text(1, 171), "二台目");
  EXPECT_EQ(back.text(1, 3), "");
  EXPECT_EQ(back.text(1, 190), "");
  for (int col : {0, 268, 284}) {
    EXPECT_EQ(back.text(0, col), "");
    EXPECT_EQ(back.text(1, col), "");
  }
}

TEST_F(PrnDataTest, WriteFailureIsReportedAndTheOldFileStays) {
  grid::GridModel FGrid;
  PrnData::SetPrnTitle(FGrid);
  ASSERT_TRUE(PrnData::SavePrnData(FGrid, {12}));
  QFile f(file());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();

  // A program folder that does not exist.
  progdir::setFolder(dir_.path() + "/missing");
  MitsumoriRec.見積.車名 = "別";
  EXPECT_FALSE(PrnData::SavePrnData(FGrid, {14}));
  progdir::setFolder(dir_.path());
  ASSERT_EQ(boxes_.calls.size(), 1u);
  EXPECT_EQ(boxes_.calls[0].text,
            QStringLiteral("見積は管理番号 14 で保存しましたが、印刷データを書き込めなかったため"
                           "印刷できません。(SavePrnData Err)"));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(boxes_.calls[0].title, ui::appTitle());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  f.close();

  // A full disk.
  boxes_.calls.clear();
  testing_support::expectFailedWritesKeepTheOldFile(file(),
                                                    [&] { return PrnData::SavePrnData(FGrid, {14}); });
  ASSERT_EQ(boxes_.calls.size(), 2u);
  for (const ui::MsgBoxCall& c : boxes_.calls)
    EXPECT_EQ(c.text, QStringLiteral("見積は管理番号 14 で保存しましたが、印刷データを書き込めなかったため"
                                     "印刷できません。(SavePrnData Err)"));
  boxes_.calls.resize(1);

  // A folder where the file should be.
  ASSERT_TRUE(QFile::remove(file()));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ZQData.vsg"));
  EXPECT_FALSE(PrnData::SavePrnData(FGrid, {14}));
  EXPECT_EQ(boxes_.calls.size(), 2u);
}

}  // namespace
