// The estimate sheet's controls and their places. Positions are worked out
// on a grid of screen pixels and placed in twips (15 to a pixel); the
// window's client area is 1000 x 700 pixels.
#include "estimate/ZQSheet.h"

#include "platform/formkit.h"
#include "platform/twips.h"

#include <QAccessible>
#include <QCompleter>
#include <QHeaderView>

namespace {

// Positions below are in grid pixels and kTw turns them into twips: the client area of 1000 x 700
// pixels becomes 15000 x 10500 twips.
constexpr double kTw = 15.0;  // twips per pixel of the layout grid

using formkit::at;
using formkit::indexed;

// Numbers with thousands separators; lists that show sixteen entries.
constexpr formkit::PixelGrid kit{
    .labelHeight = 20, .boxHeight = 22, .comboHeight = 22, .comboRows = 16, .numberFormat = "##,###,###"};

// A box that shows a computed amount: it takes no typing and no focus, so
// what it shows is always what was computed.
void showOnly(ctl::NumberBox* b) { ctl::makeShowOnly(b); }

}  // namespace

// Builds the controls in a fixed order, and some later steps need earlier ones. buildTab1 puts
// SSTab1 inside Frame2, so buildFrame2 runs first. buildBottom sets the button flags of Command3,
// which buildTab1 creates. Within one parent, Qt's Tab order follows the order the widgets are
// created unless it is set otherwise.
void ZQSheet::build() {
  twips::resizeClient(this, 1000 * kTw, 700 * kTw);
  buildTop();
  buildFrame1();
  buildFrame3();
  buildFrame2();
  buildTab1();
  buildTab2();
  buildBottom();
}

// The top strip holds the estimate number at x 72, the staff list at x 236 and the lot's picture
// at the right.
void ZQSheet::buildTop() {
  Text2 = kit.lineEdit(this, "Text2", 72, 8, 90);
  // The estimate's number is given, not typed: no typing, no Tab stop.
  ctl::makeShowOnly(Text2);
  // Each caption is passed the box it names and sits to its left: this caption starts at x 8 and
  // its box at x 72, 62 pixels wide plus a 2-pixel gap.
  Label2[0] = kit.caption(this, "Label2_0", "管理番号", Text2, 8, 9, 62);
  Combo2 = kit.listCombo(this, "Combo2", 236, 8, 170);
  Label2[1] = kit.caption(this, "Label2_1", "担当者", Combo2, 180, 9, 54);

  Pic[0] = new ModulePic::PictureBox(this);
  Pic[0]->setObjectName("Pic_0");
  Pic[0]->setAccessibleName("車輌写真");
  // The picture takes the right column from x 628, 364 wide. SSTab2 and SSPanel1 below it use the
  // same x and width.
  at(Pic[0], 628, 8, 364, 250);
  Pic[0]->setAutoFillBackground(true);
  // The loader box holds the picture at its own size, outside the layout.
  Pic[1] = new ModulePic::PictureBox(this);
  Pic[1]->setObjectName("Pic_1");
  // x 1000 is the right edge of the 1000-pixel client area, so even if it were shown this box
  // would lie outside the window.
  at(Pic[1], 1000, 0, 10, 10);
  Pic[1]->setVisible(false);
}

// Four value labels in two columns of two. The left column has its caption at x 8 and its value at
// 76; the right column has its caption at 306 and its value at 374. The rows are at y 10 and 36.
void ZQSheet::buildFrame1() {
  Frame1 = new ctl::Frame3D(this);
  Frame1->setObjectName("Frame1");
  at(Frame1, 8, 36, 612, 66);
  struct Item {
    int label;
    const char* caption;
    double x, y;
  };
  const Item items[4] = {
      {33, "開催回数", 8, 10}, {34, "開催日", 306, 10}, {35, "会場", 8, 36}, {36, "会場場所", 306, 36}};
  for (int i = 0; i < 4; ++i) {
    const Item& it = items[i];
    Lbl_NaiYou[i] = kit.valueLabel(Frame1, indexed("Lbl_NaiYou", i), it.x + 68, it.y, 222);
    // The Label5 indices are scattered across all the build functions. Each index from 0 to 61 is
    // assigned exactly once, so a new caption needs an unused index or it replaces a pointer that
    // is already stored.
    Label5[it.label] = kit.caption(Frame1, indexed("Label5", it.label), QString::fromUtf8(it.caption),
                                   Lbl_NaiYou[i], it.x, it.y, 66);
  }
}

void ZQSheet::buildFrame3() {
  Frame3 = new ctl::Frame3D(this);
  Frame3->setObjectName("Frame3");
  at(Frame3, 8, 106, 612, 112);
  struct Lot {
    int label;
    const char* caption;
  };
  const Lot lots[4] = {{1, "出品NO"}, {16, "入札終了時間"}, {2, "落札結果"}, {3, "スタート価格"}};
  for (int i = 0; i < 4; ++i) {
    // Rows are 24 apart: y 10, 34, 58 and 82, all inside the frame's 112 pixels.
    const double y = 10 + i * 24;
    Lbl_Nay[i] = kit.valueLabel(Frame3, indexed("Lbl_Nay", i), 90, y, 112);
    Label5[lots[i].label] = kit.caption(Frame3, indexed("Label5", lots[i].label),
                                        QString::fromUtf8(lots[i].caption), Lbl_Nay[i], 8, y, 80);
  }
  struct Price {
    int label;
    const char* caption;
  };
  const Price prices[6] = {{4, "見積スタート価格"},  {48, "最終価格"},     {19, "入札金額"},
                           {20, "入札金額（上限）"}, {21, "落札相場金額"}, {22, "販売価格相場"}};
  for (int i = 0; i < 6; ++i) {
    // i 0 to 2 go in the column at x 210 and i 3 to 5 in the column at x 410, with rows 32 apart.
    // For example, i = 4 gives x 410 and y 10 + 1*32 = 42, so its box runs from 518 to 604, inside
    // the 612-wide frame.
    const double x = i < 3 ? 210 : 410, y = 10 + (i % 3) * 32;
    ImN[i] = kit.numberBox(Frame3, indexed("ImN", i), x + 108, y, 86);
    Label5[prices[i].label] = kit.caption(Frame3, indexed("Label5", prices[i].label),
                                          QString::fromUtf8(prices[i].caption), ImN[i], x, y + 1, 106);
  }
}

void ZQSheet::buildFrame2() {
  Frame2 = new ctl::Frame3D(this);
  Frame2->setObjectName("Frame2");
  at(Frame2, 8, 222, 612, 470);

  // The captured vehicle data, two columns of seven.
  struct Car {
    int label;
    const char* caption;
  };
  // The entries are in display order, not label order: i 0 to 6 fill the left column and i 7 to 13
  // the right.
  const Car cars[14] = {{5, "評価点"}, {6, "年式"},     {7, "車検"},  {8, "走行"},      {10, "冷房"},
                        {9, "シフト"}, {0, "メーカー"}, {14, "車名"}, {15, "グレード"}, {17, "排気量"},
                        {18, "型式"},  {12, "色"},      {13, "燃料"}, {11, "装備"}};
  for (int i = 0; i < 14; ++i) {
    // The columns are at x 8 and 304 and the rows are 21 apart (y 10 to 136). For example, i = 9
    // gives x 304 and y 52, and its value label runs from 364 to 604.
    const double x = i < 7 ? 8 : 304, y = 10 + (i % 7) * 21;
    Lbl_Sya[i] = kit.valueLabel(Frame2, indexed("Lbl_Sya", i), x + 60, y, i < 7 ? 230 : 240, 19);
    Label5[cars[i].label] = kit.caption(Frame2, indexed("Label5", cars[i].label),
                                        QString::fromUtf8(cars[i].caption), Lbl_Sya[i], x, y, 58, 19);
  }

  // The class lists.
  struct Kubun {
    int label;
    const char* caption;
    double x, y;
  };
  const Kubun kubun[4] = {{1, "車種区分", 8, 160},
                          {2, "排気量区分", 304, 160},
                          {4, "車輌重量区分", 8, 186},
                          {6, "積載区分", 304, 186}};
  for (int i = 0; i < 4; ++i) {
    const Kubun& k = kubun[i];
    // The odd entries sit in the right column (box at 392), and their 210 width reaches 602. The
    // left boxes are 200 wide.
    Combo1[i] = kit.listCombo(Frame2, indexed("Combo1", i), k.x + 88, k.y, i % 2 ? 210 : 200);
    Label1[k.label] = kit.caption(Frame2, indexed("Label1", k.label), QString::fromUtf8(k.caption), Combo1[i],
                                  k.x, k.y + 1, 86);
  }

  // The class buttons: black when up, red when pressed.
  auto ribbons = [&](ctl::Panel3D*& panel, const char* panelName, double x, int labelIndex,
                     const char* pairCaption, std::array<ctl::Ribbon*, 2>& pair, const char* name, int group,
                     const char* text0, const char* text1) {
    // Each pair gets its own panel at y 214, a group number of its own (1 or 2) and an accessible
    // name made of the pair's caption and the button's text, so the two buttons can be told apart
    // without the caption.
    panel = new ctl::Panel3D(Frame2);
    panel->setObjectName(panelName);
    at(panel, x, 214, 296, 32);
    const char* texts[2] = {text0, text1};
    for (int i = 0; i < 2; ++i) {
      pair[i] = new ctl::Ribbon(panel, group);
      pair[i]->setObjectName(indexed(name, i));
      pair[i]->setText(QString::fromUtf8(texts[i]));
      pair[i]->setAccessibleName(QString::fromUtf8(pairCaption) + " " + QString::fromUtf8(texts[i]));
      pair[i]->setTextColors(Qt::black, Qt::red);
      // The buttons start at x 92 and 192 in the panel and are 96 wide, so the second ends at 288,
      // inside the panel's 296.
      at(pair[i], 92 + i * 100, 4, 96, 24);
    }
    Label1[labelIndex] =
        kit.caption(panel, indexed("Label1", labelIndex), QString::fromUtf8(pairCaption), nullptr, 6, 6, 84);
  };
  ribbons(SSPanel3, "SSPanel3", 8, 3, "自・事区分", SSR自事, "SSR自事", 1, "自家用", "事業用");
  ribbons(SSPanel7, "SSPanel7", 308, 5, "貨客区分", SSR貨客, "SSR貨客", 2, "貨物専用", "貨客兼用");
  // Only the first 自事 button is set here; no 貨客 button is set down at build time.
  SSR自事[0]->setValue(true);
}

void ZQSheet::buildTab1() {
  // SSTab1 lives inside Frame2 at y 252, just below the ribbon panels, which end at 214 + 32.
  SSTab1 = new QTabWidget(Frame2);
  SSTab1->setObjectName("SSTab1");
  at(SSTab1, 8, 252, 596, 212);

  // Three line grids: No, 項目名, 金額; a heading row and nine lines.
  const char* gridPages[3] = {"特別装備品", "特別仕様品", "加修"};
  for (int i = 0; i < 3; ++i) {
    const QString title = QString::fromUtf8(gridPages[i]);
    QWidget* p = formkit::tabPage(SSTab1, indexed("SSTab1_page", i), title);
    grid::Grid* g = new grid::Grid(p);
    vsF[i] = g;
    g->setObjectName(indexed("vsF", i));
    g->setAccessibleName(title);
    // There is one heading row and nine lines. Row 0 and column 0 are fixed, so only the 項目名 and
    // 金額 cells of rows 1 to 9 take typing. The totals read column 2 from row 1 on, so the amounts
    // must stay in column 2.
    g->model()->setSize(10, 3);
    g->model()->setFixedRows(1);
    g->model()->setFixedCols(1);
    g->setText(0, 0, "No");
    g->setText(0, 1, "項目名");
    g->setText(0, 2, "金額");
    for (int r = 1; r <= 9; ++r) g->setText(r, 0, QString::number(r));
    g->setColWidth(0, 600);
    g->setColWidth(1, 5700);
    g->setColWidth(2, 2100);
    // The grids are editable because their amount column is the input to gridGoukeiKeisan.
    g->model()->setEditable(true);
    g->setSelectRows(false);
    at(g, 4, 4, 582, 178);
  }

  // Trade-in car.
  QWidget* trade = formkit::tabPage(SSTab1, "SSTab1_page_3", "下取車");
  // The rows are 28 apart: row(0) = 6, row(1) = 34, up to row(5) = 146.
  auto row = [](int r) { return 6.0 + r * 28; };
  cmbメーカー名 = kit.listCombo(trade, "cmbメーカー名", 84, row(0), 200);
  Label5[55] = kit.caption(trade, "Label5_55", "メーカー", cmbメーカー名, 6, row(0) + 1, 76);
  cmb愛称 = kit.listCombo(trade, "cmb愛称", 374, row(0), 200);
  Label5[54] = kit.caption(trade, "Label5_54", "車名", cmb愛称, 296, row(0) + 1, 76);
  struct Field {
    int index, label;
    const char* caption;
    double x;
    int r;
    double w;
  };
  const Field fields[5] = {{0, 53, "グレード", 6, 1, 200},
                           {1, 56, "型式", 296, 1, 200},
                           {2, 57, "車台番号", 6, 2, 200},
                           {3, 58, "登録番号", 296, 2, 200},
                           {4, 59, "走行キロ", 6, 3, 200}};
  for (const Field& f : fields) {
    // Boxes start 78 pixels after their caption: x 84 on the left and 374 on the right, the same
    // as the two lists above.
    Text3[f.index] = kit.lineEdit(trade, indexed("Text3", f.index), f.x + 78, row(f.r), f.w);
    Label5[f.label] = kit.caption(trade, indexed("Label5", f.label), QString::fromUtf8(f.caption),
                                  Text3[f.index], f.x, row(f.r) + 1, 76);
  }
  // 年式 is split into a year box at 374 and a month box at 456, with the captions 年 and 月 between
  // them. The accessible names tell the two boxes apart because they share one caption.
  Text3[5] = kit.lineEdit(trade, "Text3_5", 374, row(3), 60);
  Label5[61] = kit.caption(trade, "Label5_61", "年式", Text3[5], 296, row(3) + 1, 76);
  Label1[0] = kit.caption(trade, "Label1_0", "年", nullptr, 436, row(3) + 1, 18);
  Text3[5]->setAccessibleName("年式 年");
  Text3[6] = kit.lineEdit(trade, "Text3_6", 456, row(3), 40);
  Label3 = kit.caption(trade, "Label3", "月", Text3[6], 498, row(3) + 1, 18);
  Text3[6]->setAccessibleName("年式 月");
  ImDSita = new ctl::DateBox(trade);
  ImDSita->setObjectName("ImDSita");
  at(ImDSita, 84, row(4), 120, 22);
  Label5[60] = kit.caption(trade, "Label5_60", "車検満了日", ImDSita, 6, row(4) + 1, 76);
  // It starts with no text, in the right column beside the inspection date.
  Label4 = kit.caption(trade, "Label4", "", nullptr, 296, row(4) + 1, 200);
  ImNSita[0] = kit.numberBox(trade, "ImNSita_0", 84, row(5), 120);
  Label5[51] = kit.caption(trade, "Label5_51", "下取金額", ImNSita[0], 6, row(5) + 1, 76);
  ImNSita[1] = kit.numberBox(trade, "ImNSita_1", 374, row(5), 120);
  Label5[52] = kit.caption(trade, "Label5_52", "下取車残債", ImNSita[1], 296, row(5) + 1, 76);

  // Customer.
  QWidget* customer = formkit::tabPage(SSTab1, "SSTab1_page_4", "見積先");
  SSPanel2[0] = new ctl::Panel3D(customer);
  SSPanel2[0]->setObjectName("SSPanel2_0");
  at(SSPanel2[0], 2, 2, 588, 178);
  struct Cust {
    int index, label;
    const char* caption;
    double x;
    int r;
    double w;
  };
  const Cust custs[7] = {{7, 2, "氏名１", 6, 0, 240},   {1, 3, "氏名２", 6, 1, 240},
                         {2, 4, "郵便番号", 6, 2, 100}, {3, 5, "住所", 6, 3, 480},
                         {4, 6, "電話番号", 6, 4, 150}, {5, 7, "FAX番号", 296, 4, 150},
                         {6, 8, "携帯番号", 6, 5, 150}};
  for (const Cust& c : custs) {
    Text1[c.index] = kit.lineEdit(SSPanel2[0], indexed("Text1", c.index), c.x + 78, row(c.r), c.w);
    Label2[c.label] = kit.caption(SSPanel2[0], indexed("Label2", c.label), QString::fromUtf8(c.caption),
                                  Text1[c.index], c.x, row(c.r) + 1, 76);
  }
  Command3 = new QPushButton("顧客選択", SSPanel2[0]);
  Command3->setObjectName("Command3");
  at(Command3, 440, row(0), 120, 24);
  // It stands beside 氏名１ and follows it by Tab.
  QWidget::setTabOrder(Text1[7], Command3);

  // A new estimate opens on page 4 (見積先). Any other mode opens on page 0, the first line grid. The
  // pages are the three grids, then 下取車, then 見積先.
  SSTab1->setCurrentIndex(mode_ == Mode::New ? 4 : 0);
}

void ZQSheet::buildTab2() {
  SSTab2 = new QTabWidget(this);
  SSTab2->setObjectName("SSTab2");
  at(SSTab2, 628, 264, 364, 340);

  // 見積: amount and tax of each summary line.
  QWidget* sum = formkit::tabPage(SSTab2, "SSTab2_page_0", "見積");
  struct Line {
    int label;
    const char* caption;
  };
  const Line lines[10] = {{23, "輸送費"},         {24, "落札手数料"}, {31, "見積車輌金額"},
                          {25, "装備品金額"},     {26, "仕様金額"},   {27, "加修・板金・塗装"},
                          {28, "登録代行諸費用"}, {29, "各税金額"},   {30, "非課税諸費"},
                          {32, "消費税合計"}};
  // The summary rows are 26 apart, with an extra 6 pixels from row 7 and another 6 from row 9. For
  // example, y(6) = 162, y(7) = 194, y(8) = 220 and y(9) = 252. The gaps leave room for Line1 at
  // 189 and Line2 at 247.
  auto y = [](int r) { return 6.0 + r * 26 + (r >= 7 ? 6 : 0) + (r >= 9 ? 6 : 0); };
  for (int r = 0; r < 10; ++r) {
    ImNM[r] = kit.numberBox(sum, indexed("ImNM", r), 124, y(r), 116);
    Label5[lines[r].label] = kit.caption(sum, indexed("Label5", lines[r].label),
                                         QString::fromUtf8(lines[r].caption), ImNM[r], 4, y(r) + 1, 118);
  }
  // Only rows 0 to 7 have a tax box. ImNSZ[7], on the 各税金額 row, holds the tax total, which
  // GoukeiKeisan also copies into ImNM[9].
  for (int r = 0; r < 8; ++r) {
    ImNSZ[r] = kit.numberBox(sum, indexed("ImNSZ", r), 246, y(r), 106);
    ImNSZ[r]->setAccessibleName(r < 7 ? QString::fromUtf8(lines[r].caption) + "の消費税"
                                      : QStringLiteral("消費税合計（消費税欄）"));
  }
  // The same total repeated in the amount column, told apart by its column.
  ImNM[9]->setAccessibleName(QStringLiteral("消費税合計（金額欄）"));
  // The transport fee and the auction fee carry no tax line of their own;
  // the fees' tax (6) and the tax total (7) are computed: they show only.
  for (int r : {0, 1, 6, 7}) showOnly(ImNSZ[r]);
  Line1 = new QFrame(sum);
  Line1->setObjectName("Line1");
  Line1->setFrameShape(QFrame::HLine);
  at(Line1, 4, y(7) - 5, 348, 2);
  Line2 = new QFrame(sum);
  Line2->setObjectName("Line2");
  Line2->setFrameShape(QFrame::HLine);
  at(Line2, 4, y(9) - 5, 348, 2);

  // 代行諸費: the nine agency fee lines and their total.
  QWidget* fees = formkit::tabPage(SSTab2, "SSTab2_page_1", "代行諸費");
  // The fee page builds its captions by hand: each PlainLabel gets its own buddy and the box gets
  // the same text as its accessible name. Rows are 28 apart from y 6, and index 9 is the total.
  for (int i = 0; i < 10; ++i) {
    const QString text = i < 9 ? QString::fromUtf8(kHiyouNames[i]) : QStringLiteral("合計");
    ImNSyo[i] = kit.numberBox(fees, indexed("ImNSyo", i), 146, 6 + i * 28, 120);
    lblHiyoT[i] = new ctl::PlainLabel(text, fees);
    lblHiyoT[i]->setObjectName(indexed("lblHiyoT", i));
    at(lblHiyoT[i], 6, 7 + i * 28, 138, 20);
    lblHiyoT[i]->setBuddy(ImNSyo[i]);
    ImNSyo[i]->setAccessibleName(text);
  }

  // 各税金 and 非課税項.
  auto column = [&](QWidget* p, const char* name, auto& boxes, int firstLabel,
                    std::initializer_list<const char*> captions) {
    // The number of captions decides how many boxes are made, so it must not exceed the size of
    // the array it fills. The Label5 indices run on from firstLabel: 37 to 41 for the taxes and 42
    // to 47 for the non-taxable items.
    int i = 0;
    for (const char* c : captions) {
      boxes[i] = kit.numberBox(p, indexed(name, i), 146, 6 + i * 28, 120);
      Label5[firstLabel + i] = kit.caption(p, indexed("Label5", firstLabel + i), QString::fromUtf8(c),
                                           boxes[i], 6, 7 + i * 28, 138);
      ++i;
    }
  };
  column(formkit::tabPage(SSTab2, "SSTab2_page_2", "各税金"), "ImNZei", ImNZei, 37,
         {"取得税", "自動車税", "重量税", "自賠責保険", "合計"});
  column(formkit::tabPage(SSTab2, "SSTab2_page_3", "非課税項"), "ImNHika", ImNHika, 42,
         {"預り登録検査費用", "預り車庫提出費用", "預り下取費用", "任意保険料", "JAF", "合計"});
  // The totals of the three pages are computed from their lines: shown only.
  for (ctl::NumberBox* total : {ImNSyo[9], ImNZei[4], ImNHika[5]}) showOnly(total);
  // The summary page 見積 is the one in front.
  SSTab2->setCurrentIndex(0);
}

void ZQSheet::buildBottom() {
  SSPanel1 = new ctl::Panel3D(this);
  SSPanel1->setObjectName("SSPanel1");
  at(SSPanel1, 628, 610, 364, 54);
  // ImNM[10] and ImNM[11] sit in a panel below SSTab2. GoukeiKeisan reads ImNM[10] as an input and
  // writes the grand total into ImNM[11].
  ImNM[10] = kit.numberBox(SSPanel1, "ImNM_10", 112, 4, 140);
  Label5[49] = kit.caption(SSPanel1, "Label5_49", "下取車金額", ImNM[10], 6, 5, 104);
  ImNM[11] = kit.numberBox(SSPanel1, "ImNM_11", 112, 28, 140);
  Label5[50] = kit.caption(SSPanel1, "Label5_50", "見積合計", ImNM[11], 6, 29, 104);

  Command2 = new QPushButton("印刷(保存)", this);
  Command2->setObjectName("Command2");
  at(Command2, 628, 668, 176, 26);
  Command1 = new QPushButton("終了", this);
  Command1->setObjectName("Command1");
  at(Command1, 816, 668, 176, 26);
  // None of the three buttons is the default or an auto-default, so none of them takes a plain
  // Enter as the dialog default.
  for (QPushButton* b : {Command1, Command2, Command3}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  // The print-data buffer.
  FGrid = new grid::Grid(this);
  FGrid->setObjectName("FGrid");
  // y 700 is the bottom edge of the 700-pixel client area, and the grid is hidden as well.
  at(FGrid, 0, 700, 100, 40);
  FGrid->setVisible(false);
}
