/*
 * Builds and runs the main menu window: a fixed-size form whose background picture has the tile
 * shadows painted into it, six tiles over those shadows, a title band with the shop's name, a
 * calendar and an exit picture. build lays out every widget once at construction, and formLoad
 * later fills in today's date (also into NEN000M's globals) and the shop name from Tovra.db.
 * Hovering a tile snaps it onto its shadow and records it in MenuIdx; moving over the background
 * lifts that tile again and clears MenuIdx. Tile clicks pass through a guard to openTile, which
 * calls the matching MenuLinks function and, for tiles 0 and 1, unloads the menu afterwards.
 */
#include "core/frmZQ見積Menu.h"

#include "core/MenuLinks.h"
#include "core/NEN000M.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/twips.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTableView>

namespace {

// Tile captions, tool tips, positions at load and shadow positions (twips).
struct TileDef {
  // An empty caption makes a blank tile, which build leaves out of the keyboard and
  // assistive-technology buttons.
  const char* caption;
  const char* tip;
  double left, top, shadowLeft, shadowTop;
};
// The array index is the tile index handed to ImFrame3D2_Click, so openTile's cases depend on this
// order: 0 opens links.browser, 1 links.list, 3 links.user and 5 links.soubi.
constexpr std::array<TileDef, 6> kTiles = {{
    {"ZQ起動", "新規の見積書を作成します", 555, 1635, 645, 1725},
    {"見積一覧", "見積書の印刷・編集をします", 2835, 1635, 2910, 1725},
    {"", "契約書の印刷・編集をします", 4905, 1635, 5010, 1725},
    {"自社", "", 570, 2940, 630, 3030},
    {"", "", 2835, 2940, 2895, 3030},
    {"付属装備編集", "詳細登録時の参照作業項目・商品項目の追加編集をします", 4905, 2940, 4995, 3030},
}};
// Tiles and their shadows share this size; the shadow offset comes only from each row's
// shadowLeft/shadowTop minus left/top, which is 90 twips each way for tile 0.
constexpr double kTileW = 1350, kTileH = 450;

// Our own simple artwork, drawn rather than shipped.
QPixmap backgroundArt(QSize s) {
  // A new QPixmap's contents are undefined; the gradient fillRect below covers all of it.
  QPixmap pm(s);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, s.height());
  g.setColorAt(0, QColor(224, 236, 248));
  g.setColorAt(1, QColor(168, 196, 228));
  p.fillRect(pm.rect(), g);
  p.setPen(QPen(QColor(255, 255, 255, 90), 2));
  // Lines run up and to the right, 24 px apart; starting at minus the height makes them reach the
  // bottom-left corner as well.
  for (int x = -s.height(); x < s.width(); x += 24) p.drawLine(x, s.height(), x + s.height(), 0);
  return pm;
}

QPixmap exitArt(QSize s) {
  QPixmap pm(s);
  // Cleared to transparent first, because the door, knob and arrow cover only part of the pixmap.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = s.width(), h = s.height();
  p.setBrush(QColor(120, 80, 40));
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(w / 4, h / 8, w / 2, h * 3 / 4);  // the door
  p.setBrush(QColor(250, 220, 90));
  p.drawEllipse(QPoint(w / 4 + w / 2 - 6, h / 2), 3, 3);
  QPainterPath arrow;
  arrow.moveTo(w * 0.05, h * 0.5);
  arrow.lineTo(w * 0.22, h * 0.38);
  arrow.lineTo(w * 0.22, h * 0.62);
  arrow.closeSubpath();
  p.setBrush(QColor(200, 30, 30));
  p.drawPath(arrow);
  return pm;
}

// A car shape in colour c on a transparent background, reused for the title icon, the ribbon and
// the two side pictures.
QPixmap iconArt(QSize s, QColor c) {
  QPixmap pm(s);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(c);
  p.setPen(Qt::NoPen);
  const QRectF r(2, s.height() * 0.35, s.width() - 4, s.height() * 0.35);
  p.drawRoundedRect(r, 4, 4);  // a car's body
  p.drawRoundedRect(QRectF(s.width() * 0.25, s.height() * 0.18, s.width() * 0.45, s.height() * 0.25), 4, 4);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(s.width() * 0.25, s.height() * 0.72), s.width() * 0.1, s.width() * 0.1);
  p.drawEllipse(QPointF(s.width() * 0.75, s.height() * 0.72), s.width() * 0.1, s.width() * 0.1);
  return pm;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, double l, double t, double w,
                  double h) {
  auto* lb = new QLabel(parent);
  lb->setObjectName(name);
  // Plain text, so a shop name or caption that looks like markup is shown as it stands.
  lb->setTextFormat(Qt::PlainText);
  lb->setText(text);
  twips::place(lb, l, t, w, h);
  return lb;
}

}  // namespace

// Only builds the widgets; the date and shop name are filled in later by formLoad.
frmZQ見積Menu::frmZQ見積Menu(QWidget* parent) : forms::Form(parent) { build(); }

void frmZQ見積Menu::build() {
  setObjectName("frmZQ見積Menu");
  // Fixed single border, neither maximize nor minimize button.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Lotscope"));
  twips::resizeClient(this, 10125, 5805);
  // Fixes the window at the size the 10125 x 5805 twip client area produced.
  setFixedSize(size());

  Image3 = new QLabel(this);
  Image3->setObjectName("Image3");
  twips::place(Image3, -15, 0, 7515, 5850);
  // Label5 holds the shadow rectangles in twips; the mouse handlers later place tiles relative to
  // them.
  for (size_t i = 0; i < kTiles.size(); ++i)
    Label5[i] = {kTiles[i].shadowLeft, kTiles[i].shadowTop, kTileW, kTileH};
  {
    // The shadows in the window-text colour, on the background.
    QPixmap bg = backgroundArt(Image3->size());
    QPainter p(&bg);
    // Shadows are drawn relative to Image3's own origin: with Image3 at left -15, a shadow at 645
    // lands 660 twips into the pixmap.
    const twips::Rect at = twips::geometry(Image3);
    for (const twips::Rect& s : Label5)
      p.fillRect(QRect(twips::toPx(s.left - at.left), twips::toPx(s.top - at.top), twips::toPx(s.width),
                       twips::toPx(s.height)),
                 palette().color(QPalette::WindowText));
    p.end();
    Image3->setPixmap(bg);
  }
  // Tracking delivers moves without a pressed button, which the eventFilter turns into
  // Image3_MouseMove to lift the hovered tile.
  Image3->setMouseTracking(true);
  Image3->installEventFilter(this);

  auto* band = new ctl::Frame3D(this);  // ImFrame3D1(0), the title band
  band->setObjectName("ImFrame3D1_0");
  twips::place(band, 0, 15, 7380, 855);
  auto* icon6 = new QLabel(band);
  icon6->setObjectName("Image6");
  twips::place(icon6, 120, 150, 600, 600);
  icon6->setPixmap(iconArt(icon6->size(), QColor(40, 90, 170)));
  const QString title = QStringLiteral("ZQ見積管理システム　Ver３．３");
  auto* t4 = makeLabel(band, "Label1_4", title, 825, 195 - 15, 4425, 435);
  // A second copy of the title, offset 30 twips right and 15 down, acts as a light shadow behind
  // t4.
  auto* t1 = makeLabel(band, "Label1_1", title, 855, 210 - 15, 4425, 435);
  QFont tf = t4->font();
  tf.setPointSize(16);
  tf.setBold(true);
  for (QLabel* t : {t4, t1}) {
    t->setFont(tf);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  t4->setStyleSheet("color: #203060;");
  t1->setStyleSheet("color: #80a0e0;");
  t4->raise();  // drawn over its shadow copy
  // Four labels 150 twips apart, from 120 to 570; only the first gets text and is kept as
  // shopName_ for showShopName.
  for (int i = 2; i <= 5; ++i) {
    // The shop's name, in four labels.
    auto* s =
        makeLabel(band, QStringLiteral("Label14_%1").arg(i),
                  i == 2 ? QStringLiteral("（自店名）") : QString(), 5400, 120 + (i - 2) * 150, 1900, 150);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (i == 2) shopName_ = s;
  }

  makeLabel(this, "Label4_1", QStringLiteral("日常業務"), 255, 1230, 1635, 420);
  makeLabel(this, "Label4_0", QStringLiteral("マスターメンテ"), 240, 2610, 1635, 420);

  for (int i = 0; i < 6; ++i) {
    const TileDef& d = kTiles[static_cast<size_t>(i)];
    auto* tile = new ctl::Frame3D(this);
    tile->setObjectName(QStringLiteral("ImFrame3D2_%1").arg(i));
    tile->setCaption(QString::fromUtf8(d.caption));
    tile->setToolTip(QString::fromUtf8(d.tip));
    tile->setAccessibleName(QString::fromUtf8(d.caption));
    tile->setAutoFillBackground(true);
    QFont f = tile->font();
    f.setPointSize(11);
    f.setBold(true);
    tile->captionLabel()->setFont(f);
    twips::place(tile, d.left, d.top, kTileW, kTileH);
    ImFrame3D2[static_cast<size_t>(i)] = tile;
    // i is captured by value, so each tile reports its own index; mouse clicks and keyboard
    // presses reach the same handler.
    connect(tile, &ctl::Frame3D::clicked, this, [this, i] { ImFrame3D2_Click(static_cast<int16_t>(i)); });
    // A tile with a caption is a button for the keyboard and for assistive
    // technology; the two blank tiles do nothing and are passed over.
    if (!tile->caption().isEmpty())
      ctl::makePressable(tile, [this, i] { ImFrame3D2_Click(static_cast<int16_t>(i)); });
    // Hovering a tile moves it down onto its shadow, which gives the pressed look.
    connect(tile, &ctl::Frame3D::mouseMoved, this,
            [this, i] { ImFrame3D2_MouseMove(static_cast<int16_t>(i)); });
  }

  auto* notice =
      makeLabel(this, "Label6",
                QStringLiteral("本システムはオークション会員専用です。\n"
                               "WEBからのデータ取得は、パソコンの性能により時間がかかる場合があります。"),
                1365, 4200, 4590, 900);
  notice->setWordWrap(true);
  notice->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto* ribbon = new ctl::Ribbon(this);  // SSRibbon1: a picture button without a handler
  ribbon->setObjectName("SSRibbon1");
  twips::place(ribbon, 225, 4185, 990, 840);
  ribbon->setIcon(QIcon(iconArt(QSize(48, 40), QColor(200, 60, 60))));
  ribbon->setIconSize(QSize(48, 40));
  ribbon->setFocusPolicy(Qt::NoFocus);  // nothing to do by keyboard
  ribbon->setAccessibleName(QStringLiteral("車の絵"));

  Image4 = new QLabel(this);
  Image4->setObjectName("Image4");
  twips::place(Image4, 6090, 4170, 1035, 1185);
  Image4->setPixmap(exitArt(Image4->size()));
  Image4->setToolTip(QStringLiteral("ｼｽﾃﾑの終了"));
  Image4->setAccessibleName(QStringLiteral("ｼｽﾃﾑの終了"));
  Image4->installEventFilter(this);
  ctl::makePressable(Image4, [this] { Image4_Click(); });
  auto* endLabel = makeLabel(this, "Label3_1", QStringLiteral("終了"), 5700, 5175, 1830, 405);
  endLabel->setStyleSheet("color: blue;");
  endLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  SSPanel1 = new ctl::Panel3D(this);
  SSPanel1->setObjectName("SSPanel1");
  twips::place(SSPanel1, 7530, 0, 2520, 2295);
  MonthView1 = new QCalendarWidget(SSPanel1);
  MonthView1->setObjectName("MonthView1");
  MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  MonthView1->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  twips::place(MonthView1, 60, 45, 2385, 2220);
  MonthView1->setAccessibleName(QStringLiteral("カレンダー"));
  MonthView1->setAccessibleDescription(QStringLiteral("今日の日付"));
  // Its table of days is what the focus enters: named as the calendar.
  if (auto* days = MonthView1->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
    days->setAccessibleName(MonthView1->accessibleName());
    days->setAccessibleDescription(MonthView1->accessibleDescription());
  }

  auto* right = makeLabel(this, "Label1_0", QString(), 7545, 2295, 2490, 3510);
  // Lowered so the pictures and the product label drawn over this area stay on top.
  right->lower();
  auto* img2 = new QLabel(this);
  img2->setObjectName("Image2");
  twips::place(img2, 7950, 2955, 1755, 1320);
  img2->setPixmap(iconArt(img2->size(), QColor(60, 140, 90)));
  auto* img1 = new QLabel(this);
  img1->setObjectName("Image1");
  twips::place(img1, 7635, 5070, 600, 600);
  img1->setPixmap(iconArt(img1->size(), QColor(40, 90, 170)));
  makeLabel(this, "Label2", QStringLiteral("Lotscope"), 8295, 5145, 1635, 555);

  // Below the visible client area: a tab control and a button without handlers.
  auto* tab = new QTabWidget(this);
  tab->setObjectName("SSTab1");
  twips::place(tab, 2190, 6930, 5670, 2805);
  const std::array<std::array<std::pair<const char*, const char*>, 4>, 3> pages = {{
      {{{"Command3", "見積契約作成"},
        {"Command1_1", "在庫カタログ"},
        {"Command5", "在庫一覧表"},
        {"Label1_2", ""}}},
      {{{"Command7", "在庫登録"},
        {"Command8", "在庫台帳"},
        {"Cmd仕入先台帳", "仕入先台帳"},
        {"Label1_3", ""}}},
      {{{"Command2_2", "顧客販売検索"},
        {"Command2_0", "顧客一覧"},
        {"Command1_0", "顧客販売管理"},
        {"Command2_1", "販売車輌一覧"}}},
  }};
  for (size_t pg = 0; pg < pages.size(); ++pg) {
    auto* page = new QWidget(tab);
    int slot = 0;
    for (const auto& [name, caption] : pages[pg]) {
      const QString n = QString::fromUtf8(name);
      if (n.startsWith("Label")) {
        // Label entries get empty labels, but slot still advances, so every row stays at 120 +
        // slot * 540 twips (the third row at 1200).
        makeLabel(page, n, QString(), 120, 120 + slot * 540, 2000, 400);
      } else {
        auto* b = new QPushButton(QString::fromUtf8(caption), page);
        b->setObjectName(n);
        twips::place(b, 120, 120 + slot * 540, 2000, 450);
      }
      ++slot;
    }
    tab->addTab(page, QStringLiteral("Tab %1").arg(pg));
  }
  auto* cmdEnd = new QPushButton(QStringLiteral("終了"), this);
  cmdEnd->setObjectName("cmdEnd");
  twips::place(cmdEnd, 7530, 6255, 1935, 495);
  // Both lie outside the window, where no one can see or use them: hidden,
  // they are out of the Tab order and out of what assistive technology
  // shows.
  tab->hide();
  cmdEnd->hide();

  // The tiles lie over their shadows.
  for (auto* t : ImFrame3D2) t->raise();
}

void frmZQ見積Menu::formLoad() {
  // Today's date, each part from a fresh reading of the clock.
  NEN000M::NowYear = static_cast<int16_t>(clk::now().date().year());
  NEN000M::NowMonth = static_cast<int16_t>(clk::now().date().month());
  NEN000M::NowDay = static_cast<int16_t>(clk::now().date().day());
  // The calendar is set from the full date: a two-digit year would have
  // to be guessed into a century.
  const QDate today(NEN000M::NowYear, NEN000M::NowMonth, NEN000M::NowDay);
  MonthView1->setSelectedDate(today);
  MonthView1->setCurrentPage(today.year(), today.month());
  // 99 marks that no tile is lifted: Image3_MouseMove's range check fails for it, so nothing moves
  // until a tile is hovered.
  MenuIdx = 99;
  showShopName();
}

void frmZQ見積Menu::showShopName() {
  QString name;
  try {
    db::Database d(progdir::path(QStringLiteral("Tovra.db")));
    // Only the first row by rowid is read; Null or Empty leaves name empty, so the placeholder is
    // shown.
    const vb::Variant v = d.scalar(QStringLiteral("SELECT \"自店名\" FROM \"自店マスター\" ORDER BY rowid LIMIT 1"));
    if (!v.isNull() && !v.isEmpty()) name = v.toText();
  } catch (const std::exception&) {
    // No settings to read: the placeholder stays.
  }
  // A name made only of blanks also falls back to the placeholder.
  shopName_->setText(name.trimmed().isEmpty() ? QStringLiteral("（自店名）") : name);
}

bool frmZQ見積Menu::eventFilter(QObject* o, QEvent* e) {
  if (o == Image3 && e->type() == QEvent::MouseMove) {
    // The move is not consumed; it still goes on to the base filter.
    Image3_MouseMove();
  } else if (o == Image4 && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    // A click counts only when the left button is released inside the picture, so dragging off the
    // picture before releasing cancels it; the event is then consumed.
    if (me->button() == Qt::LeftButton && Image4->rect().contains(me->position().toPoint())) {
      Image4_Click();
      return true;
    }
  }
  return forms::Form::eventFilter(o, e);
}

// Snaps the tile onto its shadow: tile 1 moves from (2835, 1635) to (2910, 1725).
void frmZQ見積Menu::ImFrame3D2_MouseMove(int16_t Index) {
  MenuIdx = Index;
  auto* tile = ImFrame3D2[static_cast<size_t>(Index)];
  const twips::Rect& shadow = Label5[static_cast<size_t>(Index)];
  twips::setTop(tile, shadow.top);
  twips::setLeft(tile, shadow.left);
}

void frmZQ見積Menu::Image3_MouseMove() {
  // With six tiles, the size check keeps only 0 to 5 in range, so 99 and other indices do nothing.
  if (MenuIdx >= 0 && MenuIdx <= 7 && MenuIdx < static_cast<int16_t>(ImFrame3D2.size())) {
    auto* tile = ImFrame3D2[static_cast<size_t>(MenuIdx)];
    const twips::Rect& shadow = Label5[static_cast<size_t>(MenuIdx)];
    // Lifts the tile 80 twips up and left of its shadow: tile 1 goes to (2830, 1645), and tile 0
    // to (565, 1645) against its load position of (555, 1635).
    twips::setTop(tile, static_cast<float>(shadow.top) - 80.0f);
    twips::setLeft(tile, static_cast<float>(shadow.left) - 80.0f);
    // Cleared so that further background moves leave the tiles alone until another tile is
    // hovered.
    MenuIdx = 99;
  }
}

void frmZQ見積Menu::ImFrame3D2_Click(int16_t Index) {
  // The forms that the tiles open load themselves here; an error in one of
  // them must not pass through the event loop, which would end the program.
  // The menu then stays open (it unloads only after a form has opened).
  ui::guarded("ImFrame3D2_Click", [&] { openTile(Index); });
}

void frmZQ見積Menu::openTile(int16_t Index) {
  const MenuLinks::Links& links = MenuLinks::get();
  // An empty link is skipped, so a tile without a target only shows the wait cursor.
  auto open = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (Index) {
    case 0:
    case 1: {
      {
        // The inner block gives the cursor back before unload; if the opened form throws, unload
        // is skipped and the guard keeps the menu open.
        ui::WaitCursor wait;
        open(Index == 0 ? links.browser : links.list);
      }
      unload();
      break;
    }
    case 3: {
      ui::WaitCursor wait;
      open(links.user);
      break;
    }
    case 5: {
      {
        // The cursor is set and restored at once, so links.soubi runs with the normal cursor.
        ui::WaitCursor wait;
      }
      open(links.soubi);
      break;
    }
    default: {
      ui::WaitCursor wait;  // tiles 2 and 4: nothing but the hourglass
      break;
    }
  }
}

// The exit picture ends the whole program, not just the menu.
void frmZQ見積Menu::Image4_Click() { ui::endProgram(); }
