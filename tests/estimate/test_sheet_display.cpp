// Showing a stored estimate in the real sheet and gathering it back: a full
// estimate written with SQL into a ZQD97.db built from data/ZQD97.sql,
// loaded with puf_LoadZQData, shown with DispMitsumori, every control
// checked, and gathered with GetGamenData into the same record.
#include "core/ModulePic.h"
#include "core/ModuleZQ.h"
#include "estimate/ZQSheetCalc.h"
#include "estimate/frmZQ2.h"
#include "platform/database.h"
#include "platform/picture.h"
#include "platform/twips.h"
#include "test_support.h"

#include <QAccessible>
#include <QMap>
#include <functional>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace ModuleZQ;
using testing_support::MsgBoxRecorder;
using testing_support::TempProgramDir;

namespace {

// One row in every estimate table for `id`, every column filled: texts
// "table.column", whole numbers distinct from 1001 (so that a control showing
// the wrong member shows), reals and other types left Null, then the
// overrides ("table.column" -> value).
void writeEstimate(db::Database& d, int id, const QMap<QString, vb::Variant>& overrides) {
  // Whole-number columns are numbered from 1001 on, so each holds a different value, and reals and
  // other types are left Null.
  testing_support::FullEstimate how;
  how.firstNumber = 1001;
  how.everyType = false;
  how.overrides = overrides;
  testing_support::writeFullEstimate(d, id, how);
}

// The fixture gives a program folder with ZQD97 and Tovra databases, a recorder for message boxes
// and a loaded frmZQ2. Each test fills MitsumoriRec, then drives the sheet through DispMitsumori
// (record to controls) or GetGamenData (controls to record).
class SheetDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The databases must exist before the sheet loads, because load reads estimate ACwId from
    // ZQD97.
    path_ = dir_.createDatabase("ZQD97");
    dir_.createDatabase("Tovra");
    puf_ClearZQData();
    sheet_ = std::make_unique<frmZQ2>();
    // The sheet's load shows a stored estimate: an empty one, number 1.
    {
      // The block ends this Database before the sheet's load opens the same file.
      db::Database d(path_);
      d.exec(QStringLiteral("INSERT INTO \"ZQ見積\" (\"ID\") VALUES (1)"));
    }
    // This picks the row inserted above, so load finds an estimate to show.
    sheet_->ACwId = 1;
    sheet_->load();
    // Clearing again after load means each test starts from an empty record instead of what load
    // read for estimate 1.
    puf_ClearZQData();
  }
  // A picture in the program folder, PNG content under a .Jpg name.
  QString writePicture(int w, int h) {
    // The .Jpg name with PNG content checks that the picture is read by its content. The fixed
    // name means a second call overwrites the first file.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    const QString p = dir_.file("ZQ12345000077.Jpg");
    EXPECT_TRUE(picture::save(img, p, "PNG"));
    return p;
  }

  // Members are destroyed in reverse order: sheet_ goes first and dir_ goes last, so the folder
  // outlives the sheet.
  TempProgramDir dir_;
  // This collects every message box, so a test can check that none appeared or read the one that
  // did.
  MsgBoxRecorder boxes_;
  QString path_;
  std::unique_ptr<frmZQ2> sheet_;
};

// Estimate 42 is written, loaded and copied. It is then shown, checked control by control,
// gathered back and compared with the copy.
TEST_F(SheetDisplay, AFullStoredEstimateShowsInEveryControlAndGathersBackUnchanged) {
  const QString pic = writePicture(800, 400);
  QMap<QString, vb::Variant> o;
  // The stored start price already has commas, and Lbl_Nay[3] shows it as stored.
  o["ZQ見積.スタート価格"] = vb::Variant("1,500,000");
  o["ZQ見積.画像ファイル名"] = vb::Variant(pic);
  o["ZQ見積.消費税率"] = vb::Variant(5);
  // A negative trade-in amount shows with its sign and commas, as "-300,000".
  o["ZQ見積.差引下取価格"] = vb::Variant(-300000);
  o["ZQ顧客.敬称"] = vb::Variant("様");
  o["ZQ顧客.受付担当者"] = vb::Variant("担当 花子");
  // With 年式 Null, the year and month boxes show the separate 年式年 and 年式月 values, "2014" and "7".
  o["D下取.年式"] = vb::Variant::null();
  o["D下取.車検"] = vb::Variant("2027/03/31");
  o["D下取.年式年"] = vb::Variant(2014);
  o["D下取.年式月"] = vb::Variant(7);
  // Gathering writes fixed names into 費用名1 to 9 (see the gathering test). The stored names must
  // equal those names, or the round trip at the end would differ.
  const char* fees[9] = {"登録届出費用", "車庫証明費用", "下取諸費用",    "査定料",   "納車費用",
                         "代書料",       "所有権解除費", "指定ﾅﾝﾊﾞｰ取得", "字光ﾅﾝﾊﾞｰ"};
  for (int k = 1; k <= 9; ++k) o[QStringLiteral("D費用.費用名%1").arg(k)] = vb::Variant(fees[k - 1]);
  // A negative line amount shows in the grid as plain digits with its sign, "-2500".
  o["D装備.装備金額4"] = vb::Variant(-2500);
  // An empty last spec line must still show as an empty name with "0".
  o["D仕様.仕様名9"] = vb::Variant::null();
  o["D仕様.仕様金額9"] = vb::Variant(0);
  {
    db::Database d(path_);
    writeEstimate(d, 42, o);
  }
  const int32_t id = 42;
  ASSERT_EQ(puf_LoadZQData(id), LoadResult::Found);
  // This is a copy, not a reference: DispMitsumori and GetGamenData both rewrite MitsumoriRec, and
  // the end of the test compares against this copy.
  const MitsumoriType loaded = MitsumoriRec;

  frmZQ2& f = *sheet_;
  f.ACwId = 42;
  f.DispMitsumori();
  const MitsumoriType& r = MitsumoriRec;
  const auto& m = r.見積;

  // Lot texts.
  const QString meeting[4] = {m.第回, m.開催日, m.会場, m.会場住所};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.Lbl_NaiYou[i]->text(), meeting[i]) << i;
  const QString car[14] = {m.評価点, m.年式,     m.車検,   m.走行, m.冷房, m.シフト, m.メーカー,
                           m.車名,   m.グレード, m.排気量, m.型式, m.色,   m.燃料,   m.装備};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(f.Lbl_Sya[i]->text(), car[i]) << i;
  EXPECT_EQ(f.Lbl_Sya[7]->text(), "ZQ見積.車名");
  EXPECT_EQ(f.Lbl_Nay[0]->text(), "ZQ見積.出品NO");
  EXPECT_EQ(f.Lbl_Nay[1]->text(), "ZQ見積.受付終了時間");
  EXPECT_EQ(f.Lbl_Nay[2]->text(), "ZQ見積.落札結果");
  EXPECT_EQ(f.Lbl_Nay[3]->text(), "1,500,000");

  // Amounts.
  const int32_t prices[6] = {m.見積スタート価格, m.見積最終価格, m.入札価格F,
                             m.入札価格T,        m.落札相場,     m.販売価格相場};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.ImN[i]->value(), prices[i]) << i;
  const int32_t summary[12] = {m.輸送費,       m.落札手数料, m.見積車輌金額, m.装備品金額, m.仕様金額,
                               m.加修金額,     m.登録諸費用, m.各税金額,     m.非課税諸費, 0,
                               m.差引下取価格, m.見積合計};
  for (int i = 0; i < 12; ++i) {
    if (i == 9) continue;  // the tax total is not shown from the record
    EXPECT_EQ(f.ImNM[i]->value(), summary[i]) << i;
  }
  EXPECT_EQ(f.ImNM[10]->text(), "-300,000");
  // The first two tax boxes are expected to hold 0, not a record value.
  const int32_t taxes[8] = {0,
                            0,
                            m.見積車輌消費税額,
                            m.装備品消費税額,
                            m.仕様消費税額,
                            m.加修消費税額,
                            m.登録諸費消費税額,
                            m.消費税合計};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.ImNSZ[i]->value(), taxes[i]) << i;
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(f.ImNSyo[k - 1]->value(), r.費用.費用金額(k)) << k;
  const int32_t zei[4] = {r.税金.取得税, r.税金.自動車税, r.税金.重量税, r.税金.自賠責};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.ImNZei[i]->value(), zei[i]) << i;
  const int32_t hika[5] = {r.税金.預り検査費用, r.税金.預り車庫提出, r.税金.預り下取諸費, r.税金.任意保険料,
                           r.税金.JAF};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.ImNHika[i]->value(), hika[i]) << i;

  // Lines: every row, names unchanged, amounts as plain digits.
  const MeisaiRec* parts[3] = {&r.装備, &r.仕様, &r.加修};
  for (int i = 0; i < 3; ++i)
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(f.vsF[i]->text(k, 1), parts[i]->名称(k)) << i << " " << k;
      EXPECT_EQ(f.vsF[i]->text(k, 2), QString::number(parts[i]->金額(k))) << i << " " << k;
    }
  EXPECT_EQ(f.vsF[0]->text(4, 2), "-2500");
  EXPECT_EQ(f.vsF[1]->text(9, 1), "");
  EXPECT_EQ(f.vsF[1]->text(9, 2), "0");

  // Customer, staff, trade-in.
  const auto& c = r.顧客;
  const std::pair<int, QString> cust[7] = {{7, c.顧客名},   {1, c.氏名},    {2, c.郵便番号}, {3, c.住所1},
                                           {4, c.電話番号}, {5, c.FAX番号}, {6, c.携帯番号}};
  for (const auto& [i, v] : cust) EXPECT_EQ(f.Text1[i]->text(), v) << i;
  EXPECT_EQ(f.Combo2->currentText(), "担当 花子");
  // The staff name appears as the combo's text, but findText returns -1, so it was not added to
  // the list.
  EXPECT_EQ(f.Combo2->findText("担当 花子"), -1);  // shown, not registered
  const auto& s = r.下取;
  EXPECT_EQ(f.cmbメーカー名->currentText(), s.メーカー);
  EXPECT_EQ(f.cmb愛称->currentText(), s.車名愛称);
  EXPECT_EQ(f.cmb愛称->count(), 0);
  const QString trade[5] = {s.グレード, s.型式, s.車台番号, s.登録番号, s.走行キロ};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Text3[i]->text(), trade[i]) << i;
  EXPECT_EQ(f.Text3[5]->text(), "2014");
  EXPECT_EQ(f.Text3[6]->text(), "7");
  EXPECT_EQ(f.ImDSita->dateText(), "2027/03/31");
  EXPECT_EQ(f.ImNSita[0]->value(), s.下取価格);
  EXPECT_EQ(f.ImNSita[1]->value(), s.下取残債);

  // The picture: loaded by content into Pic(1), fitted into Pic(0).
  EXPECT_EQ(f.Pic[1]->picture().size(), QSize(800, 400));
  // Pic(0)'s size is taken in twips. The picture's pixels are turned into twips at 15 per pixel,
  // so 800x400 becomes 12000x6000, and fitPicture works out the rectangle that ModulePic's
  // PicX/PicY/PicW/PicH must match.
  const twips::Rect g = twips::geometry(f.Pic[0]);
  const auto fit = ModulePic::fitPicture({0, 0, g.width, g.height}, 800 * 15, 400 * 15);
  ASSERT_TRUE(fit);
  EXPECT_EQ(ModulePic::PicW, fit->w);
  EXPECT_EQ(ModulePic::PicH, fit->h);
  EXPECT_EQ(ModulePic::PicX, fit->x);
  EXPECT_EQ(ModulePic::PicY, fit->y);
  // A dark-blue centre pixel shows that the fitted picture was drawn onto Pic(0)'s surface.
  EXPECT_EQ(f.Pic[0]->surface().pixel(f.Pic[0]->width() / 2, f.Pic[0]->height() / 2),
            QColor(Qt::darkBlue).rgb());

  // Gathered back: the same record.
  ASSERT_TRUE(f.GetGamenData());
  // The whole-record check comes first. The per-part checks after it point to which part differs
  // when it fails.
  EXPECT_TRUE(MitsumoriRec == loaded);
  EXPECT_EQ(MitsumoriRec.見積, loaded.見積);
  EXPECT_EQ(MitsumoriRec.顧客, loaded.顧客);
  EXPECT_EQ(MitsumoriRec.下取, loaded.下取);
  EXPECT_EQ(MitsumoriRec.費用, loaded.費用);
  EXPECT_EQ(MitsumoriRec.税金, loaded.税金);
  EXPECT_EQ(MitsumoriRec.装備, loaded.装備);
  EXPECT_EQ(MitsumoriRec.仕様, loaded.仕様);
  EXPECT_EQ(MitsumoriRec.加修, loaded.加修);
  EXPECT_TRUE(boxes_.calls.empty());
}

struct StartPriceCase {
  QString stored, shown;
};

// The display writes the shown text back into the record: "1500000" becomes "1,500,000", "0"
// becomes empty, and non-numeric text such as 未定 stays as it is.
TEST_F(SheetDisplay, StartPriceShowsAndStaysWithThousandsCommas) {
  const StartPriceCase cases[] = {
      {"1500000", "1,500,000"}, {"1,500", "1,500"},    {"0", ""}, {"", ""},
      {"未定", "未定"},         {"-25000", "-25,000"},
  };
  for (const StartPriceCase& c : cases) {
    puf_ClearZQData();
    MitsumoriRec.見積.スタート価格 = c.stored;
    sheet_->DispMitsumori();
    EXPECT_EQ(sheet_->Lbl_Nay[3]->text(), c.shown) << c.stored.toStdString();
    EXPECT_EQ(MitsumoriRec.見積.スタート価格, c.shown) << c.stored.toStdString();
  }
}

TEST_F(SheetDisplay, MissingOrBlankPictureLeavesThePictureAloneAndShowsTheRest) {
  // The three names are blank text, a file that does not exist, and an existing file that is a
  // database rather than a picture. In each case the picture stays empty and nothing is asked.
  for (const QString& name : {QString("   "), dir_.file("ZQ_missing.Jpg"), dir_.file("Tovra.db")}) {
    puf_ClearZQData();
    MitsumoriRec.見積.画像ファイル名 = name;
    MitsumoriRec.見積.車名 = "車名Ａ２";
    MitsumoriRec.装備.名称1 = "ナビ";
    MitsumoriRec.装備.金額1 = 50000;
    MitsumoriRec.装備.名称2 = "ETC";
    MitsumoriRec.装備.金額2 = 15000;
    sheet_->DispMitsumori();
    EXPECT_TRUE(sheet_->Pic[1]->picture().isNull());
    EXPECT_EQ(sheet_->Lbl_Sya[7]->text(), "車名Ａ２");
    EXPECT_EQ(sheet_->vsF[0]->text(2, 1), "ETC");
    // Equipment rows 3 to 9 have no line in the record, and their amounts still show as "0".
    for (int r = 3; r <= 9; ++r) EXPECT_EQ(sheet_->vsF[0]->text(r, 2), "0") << r;
  }
  EXPECT_TRUE(boxes_.calls.empty());
}

TEST_F(SheetDisplay, ValueLabelsAreReadAsTheirValueWithTheirCaptionAsDescription) {
  // What a screen reader hears for a label that shows a value: the value,
  // then what it is; kept in step when another estimate is shown.
  auto told = [](QWidget* w, QAccessible::Text t) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(t) : QStringLiteral("<no interface>");
  };
  frmZQ2& f = *sheet_;
  // Two estimates are shown one after the other, to check that the read-out name follows the
  // label's new value.
  for (const QString& name : {QStringLiteral("車名Ａ１"), QStringLiteral("車名Ｂ")}) {
    puf_ClearZQData();
    auto& m = MitsumoriRec.見積;
    m.車名 = name;
    m.会場 = "会場Ａ";
    m.会場住所 = "東京都○○区";
    m.出品NO = "12345";
    m.スタート価格 = "1500000";
    f.DispMitsumori();
    // In each pair, [0] is the expected accessible name and [1] is the expected description.
    const std::pair<QWidget*, QString> expect[][2] = {
        {{f.Lbl_Sya[7], name}, {f.Lbl_Sya[7], "車名"}},
        {{f.Lbl_NaiYou[2], "会場Ａ"}, {f.Lbl_NaiYou[2], "会場"}},
        {{f.Lbl_NaiYou[3], "東京都○○区"}, {f.Lbl_NaiYou[3], "会場場所"}},
        {{f.Lbl_Nay[0], "12345"}, {f.Lbl_Nay[0], "出品NO"}},
        {{f.Lbl_Nay[3], "1,500,000"}, {f.Lbl_Nay[3], "スタート価格"}},
    };
    for (const auto& e : expect) {
      SCOPED_TRACE(e[0].first->objectName().toStdString());
      EXPECT_EQ(told(e[0].first, QAccessible::Name), e[0].second);
      EXPECT_EQ(told(e[1].first, QAccessible::Description), e[1].second);
      EXPECT_EQ(QAccessible::queryAccessibleInterface(e[0].first)->role(), QAccessible::StaticText);
    }
  }
  // Every value label of the sheet has its caption.
  for (auto* l : f.Lbl_Sya)
    EXPECT_FALSE(told(l, QAccessible::Description).isEmpty()) << l->objectName().toStdString();
  for (auto* l : f.Lbl_NaiYou) EXPECT_FALSE(told(l, QAccessible::Description).isEmpty());
  for (auto* l : f.Lbl_Nay) EXPECT_FALSE(told(l, QAccessible::Description).isEmpty());
}

// ---- Gathering ---------------------------------------------------------------

struct GatherCase {
  QString text;
  int32_t value;
};

// Reading stops at the first character that cannot continue the number: "1,200" gives 1. Spaces
// are skipped, so " 2 000" gives 2000. Halves go to the even neighbour: 12.5 gives 12, 13.5 gives
// 14 and 617.5 gives 618. Text not starting with a number gives 0.
TEST(SheetGatherCalc, TextsReadAsTheNumberTheyBeginWith) {
  const GatherCase amounts[] = {{"1,200", 1},     {"12.5", 12},   {"13.5", 14}, {"", 0},
                                {"1000円", 1000}, {"-300", -300}, {"abc", 0},   {" 2 000", 2000}};
  for (const GatherCase& c : amounts)
    EXPECT_EQ(ZQSheetCalc::textToLong(c.text), c.value) << c.text.toStdString();
  const GatherCase years[] = {{"14年", 14}, {"", 0}, {"2014", 2014}, {"H26", 0}, {"7月", 7}};
  for (const GatherCase& c : years)
    EXPECT_EQ(ZQSheetCalc::textToInt(c.text), c.value) << c.text.toStdString();
  // 3000000000 and 2147483648 are past the 32-bit range, and 40000 is past textToInt's range.
  // These give no value instead of a wrapped one.
  EXPECT_FALSE(ZQSheetCalc::textToLong("3000000000").has_value());
  EXPECT_FALSE(ZQSheetCalc::textToLong("1e999").has_value());
  EXPECT_FALSE(ZQSheetCalc::textToInt("40000").has_value());
  EXPECT_FALSE(ZQSheetCalc::valueToLong(2147483648.0).has_value());
  EXPECT_EQ(ZQSheetCalc::valueToLong(617.5), 618);
}

// Values put in the record beforehand show which fields gathering overwrites, which it fixes, and
// which it leaves as they were.
TEST_F(SheetDisplay, GatheringConvertsTypedTextsAndSetsTheFixedValues) {
  MitsumoriRec.税金.消費税率 = 8;
  MitsumoriRec.顧客.敬称 = "殿";
  MitsumoriRec.下取.年式 = "平成26年";
  MitsumoriRec.顧客.受付担当者 = "前の担当";
  MitsumoriRec.見積.輸送費消費税 = 321;
  MitsumoriRec.費用.費用名12 = "前の費用";
  frmZQ2& f = *sheet_;
  f.vsF[0]->setText(1, 1, "ナビ");
  f.vsF[0]->setText(1, 2, "1,200");
  f.vsF[0]->setText(2, 1, "ETC");
  f.vsF[0]->setText(2, 2, "12.5");
  f.vsF[0]->setText(3, 1, "マット");
  f.vsF[0]->setText(3, 2, "");
  // "14年" gives year 14, and an empty month box gives 0.
  f.Text3[5]->setText("14年");
  f.Text3[6]->setText("");
  f.Combo2->setEditText("画面の担当");
  // The real 617.25 is rounded to the whole 617 kept in the record.
  f.ImNSZ[2]->setValue(617.25);
  ASSERT_TRUE(f.GetGamenData());
  const MitsumoriType& r = MitsumoriRec;
  EXPECT_EQ(r.装備.名称1, "ナビ");
  EXPECT_EQ(r.装備.金額1, 1200);  // the thousands comma is skipped
  EXPECT_EQ(r.装備.金額2, 12);
  EXPECT_EQ(r.装備.名称3, "マット");
  EXPECT_EQ(r.装備.金額3, 0);
  EXPECT_EQ(r.下取.年式年, 14);
  EXPECT_EQ(r.下取.年式月, 0);
  EXPECT_EQ(r.下取.年式, "");
  EXPECT_EQ(r.税金.消費税率, 8);  // the estimate keeps its rate
  EXPECT_EQ(r.顧客.敬称, "様");
  EXPECT_EQ(r.見積.見積車輌消費税額, 617);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(r.費用.費用名(k), QString::fromUtf8(ZQSheet::kHiyouNames[k - 1]));
  // Not gathered: kept as the record held them.
  EXPECT_EQ(r.顧客.受付担当者, "前の担当");
  EXPECT_EQ(r.見積.輸送費消費税, 321);
  EXPECT_EQ(r.費用.費用名12, "前の費用");
}

TEST_F(SheetDisplay, AnEmptiedGridRowRemovesItsLine) {
  MitsumoriRec.加修.名称1 = "板金";
  MitsumoriRec.加修.金額1 = 30000;
  MitsumoriRec.加修.名称2 = "塗装";
  MitsumoriRec.加修.金額2 = 45000;
  frmZQ2& f = *sheet_;
  f.DispMitsumori();
  f.vsF[2]->setText(1, 1, "");
  f.vsF[2]->setText(1, 2, "");
  ASSERT_TRUE(f.GetGamenData());
  EXPECT_EQ(MitsumoriRec.加修.名称1, "");
  EXPECT_EQ(MitsumoriRec.加修.金額1, 0);
  EXPECT_EQ(MitsumoriRec.加修.名称2, "塗装");
  EXPECT_EQ(MitsumoriRec.加修.金額2, 45000);
}

TEST_F(SheetDisplay, AValueThatDoesNotFitIsRefusedWithAMessageAndTheRecordKept) {
  frmZQ2& f = *sheet_;
  struct Bad {
    std::function<void()> set, undo;
    const char* field;
  };
  // Each case pairs an out-of-range value with an undo, so later cases fail only on their own
  // value.
  const Bad cases[] = {
      {[&] { f.Text3[5]->setText("40000"); }, [&] { f.Text3[5]->setText(""); }, "年式（年）"},
      {[&] { f.vsF[1]->setText(2, 2, "3000000000"); }, [&] { f.vsF[1]->setText(2, 2, ""); },
       "特別仕様品 2行目"},
      {[&] { f.ImNHika[4]->setValue(3e9); }, [&] { f.ImNHika[4]->setValue(0); }, "JAF"},
  };
  for (const Bad& b : cases) {
    puf_ClearZQData();
    MitsumoriRec.見積.車名 = "そのまま";
    // The copy is taken after the clear, so any change made by a failed gather would show against
    // it.
    const MitsumoriType before = MitsumoriRec;
    // A valid customer name is typed first. If the gather wrote part of the record before
    // refusing, this name would appear in it.
    f.Text1[7]->setText("新しい顧客");
    b.set();
    EXPECT_FALSE(f.GetGamenData()) << b.field;
    EXPECT_TRUE(MitsumoriRec == before) << b.field;
    // Exactly one exclamation box is expected, naming the field that failed.
    ASSERT_EQ(boxes_.calls.size(), 1u) << b.field;
    EXPECT_TRUE(boxes_.calls[0].text.contains(QString::fromUtf8(b.field)))
        << boxes_.calls[0].text.toStdString();
    EXPECT_EQ(boxes_.calls[0].icon, ui::vbExclamation);
    boxes_.calls.clear();
    b.undo();
  }
  // With every bad value undone, the gather succeeds and picks up the customer name that the
  // failed gathers left out.
  ASSERT_TRUE(f.GetGamenData());
  EXPECT_EQ(MitsumoriRec.顧客.顧客名, "新しい顧客");
}

}  // namespace
