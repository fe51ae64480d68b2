/*
 * Edits the shop's own settings and the tax rate, and writes them to Tovra.db. The constructor
 * lays out the boxes. formLoad fills the two lists, picks a default land office, then reads the
 * first 自店マスター row and the stored rate into the boxes. OK checks the rate with taxRateOf first.
 * pf_KihonSetteiSave then writes the same boxes into both T_基本設定 and 自店マスター under different column
 * names, and only after that succeeds is the new rate handed to ModuleZQ and the menu told to show
 * the shop's name.
 */
#include "masters/frmUser.h"

#include "core/ModuleZQ.h"
#include "core/frmZQ見積Menu.h"

#include "masters/ImeControl.h"
#include "platform/database.h"
#include "platform/formkit.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <stdexcept>

namespace {

// A text box's value for the tables: the text as it stands, Null when empty.
vb::Variant textOrNull(const QString& s) { return s.isEmpty() ? vb::Variant::null() : vb::Variant(s); }

}  // namespace

// 自店マスター stores the land office as a position in this list, not as a name, so the order is part of
// the stored data: moving or inserting an entry changes which office every saved position names.
const QStringList& frmUser::rikuunList() {
  static const QStringList list = {
      "札幌", "函館",   "室蘭",   "帯広",   "釧路",   "北見",   "旭川",   "青森", "八戸",   "岩手",
      "宮城", "秋田",   "山形",   "庄内",   "福井",   "いわき", "水戸",   "土浦", "栃木",   "群馬",
      "大宮", "熊谷",   "所沢",   "春日部", "千葉",   "習志野", "袖ヶ浦", "品川", "足立",   "群馬",
      "多摩", "八王子", "横浜",   "湘南",   "川崎",   "相模",   "新潟",   "長岡", "富山",   "石川",
      "福井", "山梨",   "長野",   "松本",   "岐阜",   "静岡",   "沼津",   "浜松", "名古屋", "尾張小牧",
      "三河", "豊橋",   "三重",   "滋賀",   "京都",   "大阪",   "なにわ", "和泉", "神戸",   "姫路",
      "奈良", "和歌山", "鳥取",   "島根",   "岡山",   "広島",   "福島",   "山口", "徳島",   "香川",
      "愛媛", "高知",   "福岡",   "北九州", "久留米", "筑穂",   "佐賀",   "長崎", "佐世保", "熊本",
      "大分", "宮崎",   "鹿児島", "沖縄"};
  return list;
}

// These entries fill the 区分 box; both tables store the box's shown or typed text, not a position.
const QStringList& frmUser::kouzaList() {
  static const QStringList list = {"普通", "口座"};
  return list;
}

frmUser::frmUser(QWidget* parent) : forms::Form(parent) {
  setObjectName("frmUser");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("ﾕｰｻﾞｰ登録"));
  twips::resizeClient(this, 7200, 6600);

  // The left column: a framed caption to the left of each box.
  auto row = [](int i, double width) { return twips::Rect{1560, 150 + i * 420.0, width, 330}; };
  // Each row is 420 twips below the last, starting at 150: row 0 is at 150 and row 7 (the land
  // office) at 3090, ending at 3420, above the bank panel at 3600.
  JitenMei = formkit::lineEdit(this, "JitenMei", row(0, 4200));
  Daihyo = formkit::lineEdit(this, "Daihyo", row(1, 3000));
  Mail = formkit::lineEdit(this, "Mail", row(2, 1500));
  Add1 = formkit::lineEdit(this, "Add1", row(3, 5400));
  Add2 = formkit::lineEdit(this, "Add2", row(4, 5400));
  Tel = formkit::lineEdit(this, "Tel", row(5, 2400));
  Fax = formkit::lineEdit(this, "Fax", row(6, 2400));
  Rikuun = formkit::completingCombo(this, "Rikuun", row(7, 2000));
  // The pairs are in the same order as the rows above, because the loop below puts caption i
  // beside row i; the list and the eight rows must stay in step.
  const std::pair<QWidget*, const char*> captions[] = {
      {JitenMei, "自店名"}, {Daihyo, "代表者名"}, {Mail, "郵便番号"},  {Add1, "住所１"},
      {Add2, "住所２"},     {Tel, "電話番号"},    {Fax, "ＦＡＸ番号"}, {Rikuun, "陸運支局"}};
  // row(i, 0) is used only for its top, so each caption lines up with its box whatever the box's
  // width.
  for (int i = 0; i < 8; ++i)
    formkit::framedCaption(this, QString::fromUtf8(captions[i].second), captions[i].first,
                           {150, row(i, 0).top, 1350, 330});

  // The bank account panel.
  BankPanel = new ctl::Panel3D(this);
  BankPanel->setObjectName("SSPanel1");
  BankPanel->setCaption(QStringLiteral("振込口座"));
  BankPanel->setAccessibleName(QStringLiteral("振込口座"));
  // The title along the panel's top edge, above the boxes.
  BankPanel->captionLabel()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  BankPanel->captionLabel()->setContentsMargins(8, 2, 0, 0);
  twips::place(BankPanel, 150, 3600, 6900, 1650);
  Bank = formkit::lineEdit(BankPanel, "Bank", {1260, 330, 2100, 330});
  SitenMei = formkit::lineEdit(BankPanel, "SitenMei", {4620, 330, 2100, 330});
  Kouza = formkit::completingCombo(BankPanel, "Kouza", {1260, 750, 1200, 330});
  Num = formkit::lineEdit(BankPanel, "Num", {4620, 750, 2100, 330});
  KouzaMei = formkit::lineEdit(BankPanel, "KouzaMei", {1260, 1170, 5460, 330});
  formkit::framedCaption(BankPanel, "銀行名", Bank, {120, 330, 1100, 330});
  formkit::framedCaption(BankPanel, "支店名", SitenMei, {3480, 330, 1100, 330});
  formkit::framedCaption(BankPanel, "区分", Kouza, {120, 750, 1100, 330});
  formkit::framedCaption(BankPanel, "口座番号", Num, {3480, 750, 1100, 330});
  formkit::framedCaption(BankPanel, "名義人", KouzaMei, {120, 1170, 1100, 330});

  // The tax rate.
  TextZei = formkit::lineEdit(this, "TextZei", {1560, 5400, 700, 330});
  formkit::framedCaption(this, "消費税", TextZei, {150, 5400, 1350, 330});
  auto* percent = new QLabel(QStringLiteral("%"), this);
  twips::place(percent, 2310, 5430, 300, 300);

  cmdOK = formkit::button(this, "cmdOK", QStringLiteral("OK"), {4200, 5950, 1300, 450});
  cmdCancel = formkit::button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ"), {5700, 5950, 1300, 450});
  setCancelButton(cmdCancel);

  // Japanese input where names are typed, direct input for numbers; the
  // address's second line and the two lists are left as they are.
  for (QWidget* w :
       {static_cast<QWidget*>(JitenMei), static_cast<QWidget*>(Daihyo), static_cast<QWidget*>(Add1),
        static_cast<QWidget*>(Bank), static_cast<QWidget*>(SitenMei), static_cast<QWidget*>(KouzaMei)})
    ime::setMode(w, ime::Mode::On);
  for (QWidget* w : {static_cast<QWidget*>(Mail), static_cast<QWidget*>(Tel), static_cast<QWidget*>(Fax),
                     static_cast<QWidget*>(Num), static_cast<QWidget*>(TextZei)})
    ime::setMode(w, ime::Mode::Off);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  // Cancel unloads without touching the database.
  connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmUser::formLoad() {
  // Centred on the screen.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    move(a.left() + (a.width() - width()) / 2, a.top() + (a.height() - height()) / 2);
  }
  Kouza->addItems(kouzaList());
  Rikuun->addItems(rikuunList());
  Rikuun->setCurrentIndex(70);  // 愛媛, chosen: OK on a first opening stores it
  // Index -1 with an empty edit text leaves the account type blank, so one shows only when the
  // stored row has it.
  Kouza->setCurrentIndex(-1);
  Kouza->setEditText(QString());

  // readJitenMaster runs after the defaults are set, so a stored land office replaces 愛媛 and a
  // stored account type fills the blank; a missing or empty value keeps the default.
  const bool ok = ui::guarded("Form_Load", [&] {
    readJitenMaster();
    // The rate stored before, or the rate new estimates take when none is.
    const std::optional<double> rate = ModuleZQ::storedTaxRate();
    TextZei->setText(QString::number(rate ? *rate : ModuleZQ::kDefaultTaxRate));
  });
  if (!ok) unload();  // the settings cannot be read: the form does not open
}

// Only the first row by rowid is read, the same row that pf_KihonSetteiSave updates.
void frmUser::readJitenMaster() {
  db::Database d(progdir::path("Tovra.db"));
  db::Statement st = d.prepare("SELECT * FROM \"自店マスター\" ORDER BY rowid LIMIT 1");
  if (!st.step()) return;  // no row yet: the boxes stay empty
  // 口座種類 has no line edit (nullptr), so the loop sends its value to the Kouza combo's edit text
  // instead.
  const struct {
    const char* column;
    QLineEdit* box;
  } texts[] = {{"自店名", JitenMei},  {"代表者名", Daihyo}, {"郵便番号", Mail},     {"住所1", Add1},
               {"住所2", Add2},       {"電話番号", Tel},    {"FAX番号", Fax},       {"取引銀行", Bank},
               {"口座種類", nullptr}, {"口座番号", Num},    {"口座名義", KouzaMei}, {"銀行支店名", SitenMei}};
  for (const auto& t : texts) {
    const vb::Variant v = st.value(QString::fromUtf8(t.column));
    // Null and empty values are skipped, so the box keeps what it already held.
    if (v.isNull() || v.toText().isEmpty()) continue;
    if (t.box)
      t.box->setText(v.toText());
    else
      Kouza->setEditText(v.toText());
  }
  // A stored position that names no entry (another tool wrote it) shows no
  // selection; the rest loads.
  const vb::Variant pos = st.value(QStringLiteral("陸運支局"));
  if (!pos.isNull() && !pos.toText().isEmpty()) {
    // A stored 12 selects 山形; a value of 12.5 or 84, or a value stored as text, gives n = -1 or
    // fails the checks, and the selection is cleared.
    const double n = pos.isNumber() ? pos.number() : -1;
    if (n >= 0 && n < rikuunList().size() && n == static_cast<int>(n))
      Rikuun->setCurrentIndex(static_cast<int>(n));
    else
      Rikuun->setCurrentIndex(-1);
  }
}

std::optional<int32_t> frmUser::taxRateOf(const QString& text) {
  // NFKC turns full-width digits and a full-width percent sign into ASCII, so "１０％" becomes "10%"
  // before the checks.
  QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
  // The blanks are trimmed before the % is cut, so in "8 %" a blank is left and the digit check
  // refuses it.
  if (t.endsWith(u'%')) t.chop(1);
  // At most three characters reach the range check: "100" passes, but "0100" is refused here even
  // though its value is 100.
  if (t.isEmpty() || t.size() > 3) return std::nullopt;
  // Only ASCII digits are accepted, so a sign or a decimal point makes the text fail.
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  const int32_t rate = t.toInt();
  // Three digits allow values up to 999, so 101 to 999 are refused here.
  if (rate > 100) return std::nullopt;
  return rate;
}

const QString& frmUser::kTaxRateMessage() {
  static const QString m = QStringLiteral("消費税は 0 から 100 までの整数（%）で入力してください。");
  return m;
}

// An editable combo can show typed text that differs from the entry at its current index;
// comparing the entry's text with currentText catches that case and gives -1.
int frmUser::rikuunPosition() const {
  const int i = Rikuun->currentIndex();
  if (i < 0 || Rikuun->itemText(i) != Rikuun->currentText()) return -1;
  return i;
}

void frmUser::pf_KihonSetteiSave() {
  db::Database d(progdir::path("Tovra.db"));
  db::Transaction t(d);

  // Updates the first row of a table, or adds one when it has none.
  auto store = [&d](const QString& table, const QStringList& columns,
                    const std::vector<vb::Variant>& values) {
    // The first row by rowid is the one readJitenMaster shows, so repeated saves keep updating
    // that single row rather than adding rows.
    const vb::Variant rowid =
        d.scalar(QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY rowid LIMIT 1").arg(table));
    QStringList quoted;
    for (const QString& c : columns) quoted << "\"" + c + "\"";
    // An empty scalar result means the table has no row yet, so one is inserted with a "?" for
    // each column.
    if (rowid.isEmpty()) {
      QStringList marks;
      for (qsizetype i = 0; i < columns.size(); ++i) marks << "?";
      d.exec(
          QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, quoted.join(","), marks.join(",")),
          values);
    } else {
      std::vector<vb::Variant> params = values;
      params.push_back(rowid);
      // Joining with " = ?, " plus the fixed " = ?" after it gives one placeholder per column, so
      // {"A","B"} becomes "A" = ?, "B" = ?. The rowid pushed last fills the WHERE placeholder.
      d.exec(QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE rowid = ?").arg(table, quoted.join(" = ?, ")),
             params);
    }
  };

  const std::optional<int32_t> typed = taxRateOf(TextZei->text());
  if (!typed) throw std::invalid_argument("tax rate out of range");  // cmdOK_Click refuses it first
  // The one checked rate fills all four tax columns, 中古車消費税 to 特別仕様税率.
  const vb::Variant rate(*typed);
  // Columns and values are matched by position, so each list must follow the other's order; the
  // two tables order the account fields differently.
  store("T_基本設定",
        {"会社名", "代表者名", "郵便番号", "住所1", "住所2", "電話", "Fax", "中古車消費税", "新車消費税",
         "付属品税率", "特別仕様税率", "銀行名", "支店名", "当座普通", "名義人", "口座番号"},
        {textOrNull(JitenMei->text()), textOrNull(Daihyo->text()), textOrNull(Mail->text()),
         textOrNull(Add1->text()), textOrNull(Add2->text()), textOrNull(Tel->text()), textOrNull(Fax->text()),
         rate, rate, rate, rate, textOrNull(Bank->text()), textOrNull(SitenMei->text()),
         textOrNull(Kouza->currentText()), textOrNull(KouzaMei->text()), textOrNull(Num->text())});

  QStringList columns = {"自店名",  "代表者名", "郵便番号", "住所1",    "住所2",    "電話番号",
                         "FAX番号", "取引銀行", "口座種類", "口座番号", "口座名義", "銀行支店名"};
  std::vector<vb::Variant> values = {
      textOrNull(JitenMei->text()), textOrNull(Daihyo->text()),   textOrNull(Mail->text()),
      textOrNull(Add1->text()),     textOrNull(Add2->text()),     textOrNull(Tel->text()),
      textOrNull(Fax->text()),      textOrNull(Bank->text()),     textOrNull(Kouza->currentText()),
      textOrNull(Num->text()),      textOrNull(KouzaMei->text()), textOrNull(SitenMei->text())};
  // A land office typed but not chosen from the list leaves the stored one.
  const int pos = rikuunPosition();
  // 陸運支局 is added only for a choice made from the list. An UPDATE then leaves the old position
  // untouched, and a first INSERT simply leaves the column out.
  if (pos >= 0) {
    columns << "陸運支局";
    values.emplace_back(pos);
  }
  store("自店マスター", columns, values);
  t.commit();
}

void frmUser::cmdOK_Click() {
  // A rate that is no whole percentage is refused before anything is written.
  const std::optional<int32_t> rate = taxRateOf(TextZei->text());
  if (!rate) {
    ui::msgBox(kTaxRateMessage(), ui::vbOKOnly + ui::vbExclamation);
    TextZei->setFocus(Qt::OtherFocusReason);
    TextZei->selectAll();
    return;
  }
  // A failed save writes nothing, says so, and leaves what was typed.
  if (!ui::guarded("pf_KihonSetteiSave", [&] { pf_KihonSetteiSave(); })) return;
  // New estimates take the rate from now on; the menu shows the shop's name.
  ModuleZQ::setJishaTaxRate(*rate);
  // The menu is updated only when an instance of it already exists.
  if (forms::FormInstance<frmZQ見積Menu>::exists())
    forms::FormInstance<frmZQ見積Menu>::instance()->showShopName();
  unload();
}

bool frmUser::formUnload() {
  // Every unload clears USEROK and allows the close, whether OK or Cancel led here.
  USEROK = false;
  return true;
}
