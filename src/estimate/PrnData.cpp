/*
 * Fills and saves the print-data grid that stored page layouts read by column number. The titles
 * are a table built once, indexed by column. The values are a fresh table built on each call from
 * the estimate record, the sheet's values and a date. SetPrnTitle sizes and clears the grid and
 * writes the titles into row 0, and setPrnValues writes the non-empty values into row 1.
 * SavePrnData fills row 1 from ModuleZQ::MitsumoriRec and clk::today(), saves the grid as
 * ZQData.vsg in the program folder, and on any failure shows kNotWrittenMessage.
 */
#include "estimate/PrnData.h"

#include "platform/clock.h"
#include "platform/grid.h"
#include "platform/gridfile.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/vb.h"

#include <array>

namespace PrnData {

// SavePrnData replaces "%1" through QString::arg with the sheet's 伝票ID as a decimal number.
const char* const kNotWrittenMessage =
    "見積は管理番号 %1 で保存しましたが、印刷データを書き込めなかったため印刷できません。"
    "(SavePrnData Err)";

namespace {

using Cells = std::array<QString, kCols>;

QString u(const char* s) { return QString::fromUtf8(s); }
QString num(int32_t n) { return QString::number(n); }

// The lambda runs once, on the first call, as a function-local static. Every column it does not
// set keeps an empty QString, which PrnTitle and SetPrnTitle then return or write.
const Cells& titles() {
  static const Cells t = [] {
    Cells c;
    // Pairs of column number and title. Each number must be below kCols (285), because
    // std::array's operator[] at the next line does not check bounds.
    const std::pair<int, const char*> fixed[] = {
        {2, "伝票ID"},
        {3, "第回"},
        {4, "会場"},
        {5, "開催日"},
        {6, "会場住所"},
        {7, "落札結果"},
        {8, "出品NO"},
        {10, "作成日年"},
        {11, "作成日月"},
        {12, "作成日日"},
        {14, "受付担当者"},
        {15, "年式年号"},
        {16, "年式年月"},
        {18, "車検日年号"},
        {19, "車検日年月"},
        {22, "支払総額"},
        {23, "取得税"},
        {24, "スタート価格"},
        {25, "見積スタート価格"},
        {26, "受付終了時間"},
        {27, "落札結果"},
        {28, "最終価格"},
        {29, "入札価格(下限)"},
        {30, "入札価格(上限)"},
        {31, "落札相場"},
        {32, "排気量"},
        {33, "見積最終落札価格"},
        {34, "販売価格相場"},
        {35, "評価点"},
        {36, "輸送料金"},
        {37, "落札手数料"},
        {43, "車両本体価格"},
        {44, "値引"},
        {45, "課税対象額"},
        {46, "値引名称"},
        {47, "特別仕様価格"},
        {48, "付属品価格"},
        {49, "自動車税未経過額"},
        {50, "自賠責未経過額"},
        {51, "登録届出費用"},
        {53, "車庫証明費用"},
        {56, "下取諸費用"},
        {58, "査定料"},
        {59, "納車費用"},
        {62, "代書料"},
        {63, "所有権解除費用"},
        {64, "諸費用１"},
        {65, "諸費用１名称"},
        {66, "諸費用２"},
        {67, "諸費用２名称"},
        {68, "諸費用計"},
        {69, "車検整備費用"},
        {70, "取得税"},
        {71, "自動車税"},
        {72, "重量税"},
        {73, "自賠責保険料"},
        {74, "登録検査費用"},
        {75, "車庫証明提出費用"},
        {76, "下取費用"},
        {77, "預り法定費用１"},
        {78, "預り法定費用１名称"},
        {79, "法定費用計"},
        {80, "法定預り費用"},
        {81, "任意保険料"},
        {82, "残債振込み料"},
        {83, "メンテナンス保証料"},
        {84, "JAF加盟料"},
        {85, "課税対象額消費税"},
        {86, "特別仕様消費税"},
        {87, "付属品消費税"},
        {88, "諸費用消費税"},
        {89, "消費税合計"},
        {90, "中古車消費税"},
        {91, "新車消費税"},
        {92, "付属品税率"},
        {93, "特別仕様税率"},
        {94, "車検整備費用消費税"},
        {95, "販売金額合計"},
        {96, "現金価格"},
        {97, "下取り価格"},
        {103, "支払金合計"},
        {104, "下取車残債A"},
        {133, "購入者氏名"},
        {134, "購入者ふりがな"},
        {135, "購入者〒"},
        {136, "購入者住所"},
        {137, "購入者FAX"},
        {138, "購入者TEL自"},
        {139, "購入者携帯"},
        {149, "下取メーカー"},
        {150, "下取車名愛称"},
        {152, "下取グレード"},
        {153, "下取り車年式年号"},
        {154, "下取り車年式年"},
        {155, "下取り車年式月"},
        {156, "下取車検期限年号"},
        {160, "下取型式"},
        {161, "下取登録番号"},
        {162, "下取車台番号"},
        {163, "下取走行距離"},
        {170, "販売車車名"},
        {171, "販売車名No"},
        {172, "販売車グレード"},
        {173, "販売車型式"},
        {175, "販売車排気量"},
        {176, "販売車形状"},
        {177, "販売車カラー"},
        {178, "販売車チェンジ"},
        {179, "販売車冷房"},
        {180, "販売車装備"},
        {183, "販売車走行距離"},
        {184, "販売車年式年号"},
        {185, "販売車車検"},
        {190, "販売車写真"},
        {199, "特別仕様計"},
        {216, "付属品計"},
        {217, "付属品称1"},
        {226, "画面メモ"},
        {227, "指定番号"},
        {228, "字光番号"},
        {229, "希望番号１"},
        {230, "希望番号２"},
        {231, "印刷メモ6"},
        {232, "印刷メモ7"},
        {233, "印刷メモ1"},
        {234, "印刷メモ2"},
        {235, "印刷メモ3"},
        {236, "印刷メモ4"},
        {237, "印刷メモ5"},
        {248, "加修金額"},
        {249, "加修税額"},
    };
    for (const auto& [item, title] : fixed) c[item] = u(title);
    // Numbered groups: the title ends in the line number.
    for (int k = 1; k <= 8; ++k) {
      // For k = 1 this writes columns 191, 200 and 208; for k = 8 it writes 198, 207 and 215.
      // Columns 199 and 216 stay with their fixed group-total titles.
      c[190 + k] = u("特別仕様金額") + QString::number(k);
      c[199 + k] = u("特別仕様名称") + QString::number(k);
      c[207 + k] = u("付属品金額") + QString::number(k);
    }
    for (int k = 2; k <= 8; ++k) c[216 + k] = u("付属品名称") + QString::number(k);
    // The names go in columns 250 to 258 and the amounts in 259 to 267; 267 is kLastItem, the last
    // column written.
    for (int k = 1; k <= 9; ++k) {
      c[249 + k] = u("加修名称") + QString::number(k);
      c[258 + k] = u("加修金額") + QString::number(k);
    }
    return c;
  }();
  return t;
}

// Any column this leaves unassigned stays an empty QString, and setPrnValues skips those cells. A
// num() value is never empty, so a zero amount prints as "0".
Cells values(const ModuleZQ::MitsumoriType& rec, const PrnSheetValues& sheet, const QDate& today) {
  const auto& m = rec.見積;
  const auto& c = rec.顧客;
  const auto& s = rec.下取;
  const auto& h = rec.費用;
  const auto& z = rec.税金;
  using vb::Trim;

  Cells v;
  // The pattern "00000" pads the number to five digits, so 伝票ID 42 prints as "00042".
  v[2] = vb::Format(static_cast<double>(sheet.伝票ID), QStringLiteral("00000"));
  v[3] = m.第回;
  v[4] = m.会場;
  v[5] = m.開催日;
  v[6] = m.会場住所;
  v[7] = m.落札結果;
  v[8] = m.出品NO;
  // The date comes from the caller rather than the clock; SavePrnData passes clk::today().
  v[10] = num(today.year());
  v[11] = num(today.month());
  v[12] = num(today.day());
  v[14] = c.受付担当者;
  // The era only before a bare year: a captured year names its own.
  v[15] = ModuleZQ::eraBefore(m.年式);
  v[16] = Trim(m.年式);
  // The inspection's era as its insurance months read it.
  v[18] = ModuleZQ::inspectionEraBefore(m.車検);
  v[19] = Trim(m.車検);
  v[22] = num(m.支払総額);
  v[23] = num(z.取得税);
  v[24] = m.スタート価格;
  v[25] = num(m.見積スタート価格);
  v[26] = Trim(m.受付終了時間);
  v[27] = Trim(m.落札結果);
  v[28] = Trim(m.最終価格);
  v[29] = num(m.入札価格F);
  v[30] = num(m.入札価格T);
  v[31] = num(m.落札相場);
  v[32] = Trim(m.排気量);
  v[33] = num(m.見積最終価格);
  v[34] = num(m.販売価格相場);
  v[35] = Trim(m.評価点);
  v[36] = num(m.輸送費);
  v[37] = num(m.落札手数料);
  v[43] = num(m.見積車輌金額);
  // Column 45 takes the same vehicle amount as column 43.
  v[45] = num(m.見積車輌金額);
  v[47] = num(m.仕様金額);
  v[48] = num(m.装備品金額);
  v[51] = num(h.費用金額1);
  v[53] = num(h.費用金額2);
  v[56] = num(h.費用金額3);
  v[58] = num(h.費用金額4);
  v[59] = num(h.費用金額5);
  v[62] = num(h.費用金額6);
  v[63] = num(h.費用金額7);
  v[64] = num(h.費用金額8);
  v[65] = h.費用名8;
  v[66] = num(h.費用金額9);
  v[67] = h.費用名9;
  v[68] = num(m.登録諸費用);
  v[70] = num(z.取得税);
  v[71] = num(z.自動車税);
  v[72] = num(z.重量税);
  v[73] = num(z.自賠責);
  v[74] = num(z.預り検査費用);
  v[75] = num(z.預り車庫提出);
  v[76] = num(z.預り下取諸費);
  v[81] = num(z.任意保険料);
  v[84] = num(z.JAF);
  v[85] = num(m.見積車輌消費税額);
  v[86] = num(m.仕様消費税額);
  v[87] = num(m.装備品消費税額);
  v[88] = num(m.登録諸費消費税額);
  v[89] = num(m.消費税合計);
  // The estimate's tax rate, for every kind of amount.
  for (int item = 90; item <= 94; ++item) v[item] = num(z.消費税率);
  v[95] = num(m.見積合計);
  v[97] = num(s.下取価格);
  v[104] = num(s.下取残債);
  v[133] = c.顧客名;
  v[134] = c.氏名;
  v[135] = c.郵便番号;
  v[136] = c.住所1;
  v[137] = c.FAX番号;
  v[138] = c.電話番号;
  v[139] = c.携帯番号;
  v[149] = s.メーカー;
  v[150] = s.車名愛称;
  v[152] = s.グレード;
  // The trade-in's year is a number: a western year prints without an era.
  v[153] = ModuleZQ::eraBefore(num(s.年式年));
  v[154] = num(s.年式年);
  v[155] = num(s.年式月);
  v[156] = s.車検;
  v[160] = s.型式;
  v[161] = s.登録番号;
  v[162] = s.車台番号;
  v[163] = s.走行キロ;
  v[170] = m.メーカー;
  v[171] = m.車名;
  v[172] = m.グレード;
  v[173] = m.型式;
  v[175] = m.排気量;
  v[177] = m.色;
  v[178] = m.シフト;
  v[179] = m.冷房;
  v[180] = Trim(m.装備);
  v[183] = m.走行;
  v[184] = ModuleZQ::eraBefore(m.年式);
  v[185] = m.車検;
  // The picture where it is now, also after the program folder has moved.
  v[190] = ModuleZQ::picturePath(Trim(m.画像ファイル名));
  // Lines 1 to 8 of the specifications and the equipment; all nine repairs.
  for (int k = 1; k <= 8; ++k) {
    // The loop fills columns 191–198, 200–207, 208–215 and 217–224, and never touches the totals
    // in 199 and 216.
    v[190 + k] = num(rec.仕様.金額(k));
    v[199 + k] = rec.仕様.名称(k);
    v[207 + k] = num(rec.装備.金額(k));
    v[216 + k] = rec.装備.名称(k);
  }
  v[199] = num(m.仕様金額);
  v[216] = num(m.装備品金額);
  v[248] = num(m.加修金額);
  v[249] = num(m.加修消費税額);
  // Repair names go to columns 250–258 and amounts to 259–267, matching the title groups built in
  // titles().
  for (int k = 1; k <= 9; ++k) {
    v[249 + k] = rec.加修.名称(k);
    v[258 + k] = num(rec.加修.金額(k));
  }
  return v;
}

}  // namespace

QString PrnTitle(int item) {
  // An item outside 0..284 returns an empty string instead of indexing the array.
  if (item < 0 || item >= kCols) return {};
  return titles()[static_cast<size_t>(item)];
}

// The grid is resized before it is cleared, so the clear also covers the new cells. Column 0 and
// columns 268 to 284 are never written and stay empty.
void SetPrnTitle(grid::GridModel& FGrid) {
  FGrid.setCols(kCols);
  FGrid.setRows(kRows);
  FGrid.clear();
  const Cells& t = titles();
  for (int item = 1; item <= kLastItem; ++item) FGrid.setText(0, item, t[item]);
}

void setPrnValues(grid::GridModel& FGrid, const ModuleZQ::MitsumoriType& rec, const PrnSheetValues& sheet,
                  const QDate& today) {
  // Only cells with text are written; every other cell keeps what SetPrnTitle cleared it to.
  const Cells v = values(rec, sheet, today);
  for (int item = 1; item <= kLastItem; ++item)
    if (!v[item].isEmpty()) FGrid.setText(1, item, v[item]);
}

bool SavePrnData(grid::GridModel& FGrid, const PrnSheetValues& sheet) {
  bool ok = false;
  // The catch covers exceptions from building the values and from the save. A false return from
  // saveGrid and a thrown exception both lead to the single message below.
  try {
    // Reads the module-wide current estimate, so this must run after the sheet has stored the
    // saved estimate there.
    setPrnValues(FGrid, ModuleZQ::MitsumoriRec, sheet, clk::today());
    ok = grid::saveGrid(FGrid, progdir::path(QStringLiteral("ZQData.vsg")));
  } catch (...) {
    ok = false;
  }
  if (!ok)
    ui::msgBox(QString::fromUtf8(kNotWrittenMessage).arg(sheet.伝票ID), ui::vbOKOnly + ui::vbExclamation);
  return ok;
}

}  // namespace PrnData
