// The print-data file ZQData.vsg: every column's title and value read back
// from the file, against the item catalogue that stored layouts rely on.
#include "core/ModuleZQ.h"
#include "estimate/PrnData.h"
#include "platform/clock.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <array>
#include <gtest/gtest.h>

using ModuleZQ::MitsumoriRec;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

// An estimate whose members are all distinct, texts with blanks around them
// where an item trims, a negative and a zero amount.
ModuleZQ::MitsumoriType printRecord() {
  ModuleZQ::MitsumoriType r;
  auto& m = r.見積;
  m.第回 = " 12 ";
  m.会場 = "会場A";
  m.開催日 = "2005/5/7";
  m.会場住所 = "住所X";
  m.落札結果 = " 落札 ";
  m.出品NO = " 56";
  m.年式 = " H15 ";
  m.車検 = " H18/5 ";
  m.支払総額 = -1500;
  m.スタート価格 = "1,234,567";
  m.見積スタート価格 = 1234567;
  m.受付終了時間 = " 12:00 ";
  m.最終価格 = " 最終 ";
  m.入札価格F = 101;
  m.入札価格T = 102;
  m.落札相場 = 103;
  m.排気量 = " 1500cc ";
  m.見積最終価格 = 104;
  m.販売価格相場 = 105;
  m.評価点 = " 4 ";
  m.輸送費 = 106;
  m.落札手数料 = 107;
  m.見積車輌金額 = 108;
  m.仕様金額 = 109;
  m.装備品金額 = 110;
  m.登録諸費用 = 111;
  m.見積車輌消費税額 = 112;
  m.仕様消費税額 = 113;
  m.装備品消費税額 = 114;
  m.登録諸費消費税額 = 115;
  m.消費税合計 = 116;
  m.見積合計 = 117;
  m.加修金額 = 118;
  m.加修消費税額 = 119;
  m.メーカー = "メーカーＡ";
  m.車名 = "車名Ａ２";
  m.グレード = "LX";
  m.型式 = "ABC";
  m.色 = "白";
  m.シフト = "AT";
  m.冷房 = "AC";
  m.装備 = " PS ";
  m.走行 = "5万";
  m.画像ファイル名 = " /p/ZQ12000056.Jpg ";
  m.輸送費消費税 = 901;  // members without an item
  m.各税金額 = 902;
  m.MEMO = "memo";
  for (int k = 1; k <= 17; ++k) {
    r.費用.費用名(k) = QStringLiteral("費%1 ").arg(k);
    r.費用.費用金額(k) = 200 + k;
  }
  auto& z = r.税金;
  z.取得税 = 0;
  z.自動車税 = 301;
  z.重量税 = 302;
  z.自賠責 = 303;
  z.預り検査費用 = 304;
  z.預り車庫提出 = 305;
  z.預り下取諸費 = 306;
  z.任意保険料 = 307;
  z.JAF = 308;
  z.消費税率 = 8;
  auto& c = r.顧客;
  c.受付担当者 = "担当 ";
  c.顧客名 = "顧客";
  c.氏名 = "しめい";
  c.郵便番号 = "100";
  c.住所1 = "住所1";
  c.FAX番号 = "fax";
  c.電話番号 = "tel";
  c.携帯番号 = "mob";
  c.住所2 = "住所2";
  auto& s = r.下取;
  s.下取価格 = 401;
  s.下取残債 = 402;
  s.メーカー = "メーカーＢ";
  s.車名愛称 = "車名Ｂ２";
  s.グレード = "S";
  s.年式 = "H10";
  s.年式年 = 10;
  s.年式月 = 4;
  s.車検 = "H17";
  s.型式 = "K11";
  s.登録番号 = "○○";
  s.車台番号 = "K11-1";
  s.走行キロ = "9万";
  for (int k = 1; k <= 9; ++k) {
    r.仕様.名称(k) = QStringLiteral("仕%1").arg(k);
    r.仕様.金額(k) = 500 + k;
    r.装備.名称(k) = QStringLiteral("装%1").arg(k);
    r.装備.金額(k) = 600 + k;
    r.加修.名称(k) = QStringLiteral("加%1").arg(k);
    r.加修.金額(k) = 700 + k;
  }
  return r;
}

struct Item {
  const char* title;
  QString value;
};

// The catalogue for printRecord(), estimate number 12, printed on
// 2024-05-07. Every column not listed has an empty title and value.
std::array<Item, PrnData::kCols> expectedColumns() {
  std::array<Item, PrnData::kCols> e{};
  for (auto& i : e) i = {"", ""};
  const std::pair<int, Item> fixed[] = {
      {2, {"伝票ID", "00012"}},
      {3, {"第回", " 12 "}},
      {4, {"会場", "会場A"}},
      {5, {"開催日", "2005/5/7"}},
      {6, {"会場住所", "住所X"}},
      {7, {"落札結果", " 落札 "}},
      {8, {"出品NO", " 56"}},
      {10, {"作成日年", "2024"}},
      {11, {"作成日月", "5"}},
      {12, {"作成日日", "7"}},
      {14, {"受付担当者", "担当 "}},
      {15, {"年式年号", "平成"}},
      {16, {"年式年月", "H15"}},
      {18, {"車検日年号", "平成"}},
      {19, {"車検日年月", "H18/5"}},
      {22, {"支払総額", "-1500"}},
      {23, {"取得税", "0"}},
      {24, {"スタート価格", "1,234,567"}},
      {25, {"見積スタート価格", "1234567"}},
      {26, {"受付終了時間", "12:00"}},
      {27, {"落札結果", "落札"}},
      {28, {"最終価格", "最終"}},
      {29, {"入札価格(下限)", "101"}},
      {30, {"入札価格(上限)", "102"}},
      {31, {"落札相場", "103"}},
      {32, {"排気量", "1500cc"}},
      {33, {"見積最終落札価格", "104"}},
      {34, {"販売価格相場", "105"}},
      {35, {"評価点", "4"}},
      {36, {"輸送料金", "106"}},
      {37, {"落札手数料", "107"}},
      {43, {"車両本体価格", "108"}},
      {44, {"値引", ""}},
      {45, {"課税対象額", "108"}},
      {46, {"値引名称", ""}},
      {47, {"特別仕様価格", "109"}},
      {48, {"付属品価格", "110"}},
      {49, {"自動車税未経過額", ""}},
      {50, {"自賠責未経過額", ""}},
      {51, {"登録届出費用", "201"}},
      {53, {"車庫証明費用", "202"}},
      {56, {"下取諸費用", "203"}},
      {58, {"査定料", "204"}},
      {59, {"納車費用", "205"}},
      {62, {"代書料", "206"}},
      {63, {"所有権解除費用", "207"}},
      {64, {"諸費用１", "208"}},
      {65, {"諸費用１名称", "費8 "}},
      {66, {"諸費用２", "209"}},
      {67, {"諸費用２名称", "費9 "}},
      {68, {"諸費用計", "111"}},
      {69, {"車検整備費用", ""}},
      {70, {"取得税", "0"}},
      {71, {"自動車税", "301"}},
      {72, {"重量税", "302"}},
      {73, {"自賠責保険料", "303"}},
      {74, {"登録検査費用", "304"}},
      {75, {"車庫証明提出費用", "305"}},
      {76, {"下取費用", "306"}},
      {77, {"預り法定費用１", ""}},
      {78, {"預り法定費用１名称", ""}},
      {79, {"法定費用計", ""}},
      {80, {"法定預り費用", ""}},
      {81, {"任意保険料", "307"}},
      {82, {"残債振込み料", ""}},
      {83, {"メンテナンス保証料", ""}},
      {84, {"JAF加盟料", "308"}},
      {85, {"課税対象額消費税", "112"}},
      {86, {"特別仕様消費税", "113"}},
      {87, {"付属品消費税", "114"}},
      {88, {"諸費用消費税", "115"}},
      {89, {"消費税合計", "116"}},
      {90, {"中古車消費税", "5"}},
      {91, {"新車消費税", "5"}},
      {92, {"付属品税率", "5"}},
      {93, {"特別仕様税率", "5"}},
      {94, {"車検整備費用消費税", "5"}},
      {95, {"販売金額合計", "117"}},
      {96, {"現金価格", ""}},
      {97, {"下取り価格", "401"}},
      {103, {"支払金合計", ""}},
      {104, {"下取車残債A", "402"}},
      {133, {"購入者氏名", "顧客"}},
      {134, {"購入者ふりがな", "しめい"}},
      {135, {"購入者〒", "100"}},
      {136, {"購入者住所", "住所1"}},
      {137, {"購入者FAX", "fax"}},
      {138, {"購入者TEL自", "tel"}},
      {139, {"購入者携帯", "mob"}},
      {149, {"下取メーカー", "メーカーＢ"}},
      {150, {"下取車名愛称", "車名Ｂ２"}},
      {152, {"下取グレード", "S"}},
      {153, {"下取り車年式年号", "平成"}},
      {154, {"下取り車年式年", "10"}},
      {155, {"下取り車年式月", "4"}},
      {156, {"下取車検期限年号", "H17"}},
      {160, {"下取型式", "K11"}},
      {161, {"下取登録番号", "○○"}},
      {162, {"下取車台番号", "K11-1"}},
      {163, {"下取走行距離", "9万"}},
      {170, {"販売車車名", "メーカーＡ"}},
      {171, {"販売車名No", "車名Ａ２"}},
      {172, {"販売車グレード", "LX"}},
      {173, {"販売車型式", "ABC"}},
      {175, {"販売車排気量", " 1500cc "}},
      {176, {"販売車形状", ""}},
      {177, {"販売車カラー", "白"}},
      {178, {"販売車チェンジ", "AT"}},
      {179, {"販売車冷房", "AC"}},
      {180, {"販売車装備", "PS"}},
      {183, {"販売車走行距離", "5万"}},
      {184, {"販売車年式年号", "平成"}},
      {185, {"販売車車検", " H18/5 "}},
      {190, {"販売車写真", "/p/ZQ12000056.Jpg"}},
      {199, {"特別仕様計", "109"}},
      {216, {"付属品計", "110"}},
      {217, {"付属品称1", "装1"}},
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
      {248, {"加修金額", "118"}},
      {249, {"加修税額", "119"}},
  };
  for (const auto& [item, i] : fixed) e[item] = i;
  // The numbered groups, written out so that a shifted column shows.
  static const char* const specAmount[] = {"特別仕様金額1", "特別仕様金額2", "特別仕様金額3",
                                           "特別仕様金額4", "特別仕様金額5", "特別仕様金額6",
                                           "特別仕様金額7", "特別仕様金額8"};
  static const char* const specName[] = {"特別仕様名称1", "特別仕様名称2", "特別仕様名称3",
                                         "特別仕様名称4", "特別仕様名称5", "特別仕様名称6",
                                         "特別仕様名称7", "特別仕様名称8"};
  static const char* const equipAmount[] = {"付属品金額1", "付属品金額2", "付属品金額3",
                                            "付属品金額4", "付属品金額5", "付属品金額6",
                                            "付属品金額7", "付属品金額8"};
  static const char* const equipName[] = {"付属品名称2", "付属品名称3", "付属品名称4",
                                          "付属品名称5", "付属品名称6", "付属品名称7",
                                          "付属品名称8"};
  static const char* const repName[] = {"加修名称1", "加修名称2", "加修名称3",
                                        "加修名称4", "加修名称5", "加修名称6",
                                        "加修名称7", "加修名称8", "加修名称9"};
  static const char* const repAmount[] = {"加修金額1", "加修金額2", "加修金額3",
                                          "加修金額4", "加修金額5", "加修金額6",
                                          "加修金額7", "加修金額8", "加修金額9"};
  for (int k = 1; k <= 8; ++k) {
    e[190 + k] = {specAmount[k - 1], QString::number(500 + k)};
    e[199 + k] = {specName[k - 1], QStringLiteral("仕%1").arg(k)};
    e[207 + k] = {equipAmount[k - 1], QString::number(600 + k)};
  }
  for (int k = 2; k <= 8; ++k) e[216 + k] = {equipName[k - 2], QStringLiteral("装%1").arg(k)};
  for (int k = 1; k <= 9; ++k) {
    e[249 + k] = {repName[k - 1], QStringLiteral("加%1").arg(k)};
    e[258 + k] = {repAmount[k - 1], QString::number(700 + k)};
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
  const auto expected = expectedColumns();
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
    PrnData::SetPrnValues(g, MitsumoriRec, {c.id}, QDate(2005, 12, 31));
    EXPECT_EQ(g.text(1, 2), QString::fromUtf8(c.item2));
    EXPECT_EQ(g.text(1, 10), "2005");
    EXPECT_EQ(g.text(1, 11), "12");
    EXPECT_EQ(g.text(1, 12), "31");
  }
  // A reset estimate: every amount item reads "0", the texts are empty.
  ModuleZQ::MitsumoriType empty;
  grid::GridModel g;
  PrnData::SetPrnTitle(g);
  PrnData::SetPrnValues(g, empty, {3}, QDate(2024, 1, 2));
  for (int item : {22, 23, 25, 29, 43, 45, 51, 66, 97, 104, 154, 191, 199, 216, 259, 267})
    EXPECT_EQ(g.text(1, item), "0") << item;
  for (int item : {3, 7, 24, 27, 65, 133, 190, 200, 217, 250, 258})
    EXPECT_EQ(g.text(1, item), "") << item;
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
            QStringLiteral("印刷データの書き込みに失敗しました！(SavePrnData Err)"));
  EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
  EXPECT_EQ(boxes_.calls[0].title, ui::appTitle());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  f.close();

  // A folder where the file should be.
  ASSERT_TRUE(QFile::remove(file()));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ZQData.vsg"));
  EXPECT_FALSE(PrnData::SavePrnData(FGrid, {14}));
  EXPECT_EQ(boxes_.calls.size(), 2u);
}

}  // namespace
