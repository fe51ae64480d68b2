/*
 * Fills the estimate sheet's combo boxes, storing each entry's code as item data. The four class
 * lists are built once from fixed tables. The staff, maker and nickname lists come from Tovra.db,
 * which each call opens anew, and fill loads query rows of (text, code) with the box's signals
 * blocked. Database failures are caught and reported through failed. AddTantousha inserts inside a
 * transaction and, once it commits, refills the list through SetTantouCombo.
 */
#include "estimate/SheetLists.h"

#include "platform/database.h"
#include "platform/msgbox.h"
#include "platform/progdir.h"

#include <QSignalBlocker>

namespace SheetLists {

namespace {

// Separator between the two ends of each range text in the displacement, weight and load lists.
const QString kWave = QStringLiteral("\uFF5E");  // full-width tilde

// The codes do not follow list order (for example, position 2 holds code 18), so callers must read
// the code through itemCode rather than use the position.
std::vector<KubunEntry> vehicleKinds() {
  return {{QStringLiteral("乗用車"), 1},      {QStringLiteral("軽自動車"), 18},
          {QStringLiteral("普通貨物"), 2},    {QStringLiteral("軽貨物"), 17},
          {QStringLiteral("特殊普通車"), 15}, {QStringLiteral("特殊貨物"), 14},
          {QStringLiteral("普通牽引車"), 4},  {QStringLiteral("小型牽引車"), 5},
          {QStringLiteral("非牽引車"), 6},    {QStringLiteral("学校用バス"), 9},
          {QStringLiteral("乗合バス"), 10},   {QStringLiteral("三輪車"), 3},
          {QStringLiteral("ｷｬﾝﾋﾟﾝｸﾞｶｰ"), 16}, {QStringLiteral("その他"), 11}};
}

// Each code is the position plus 1: the first range has code 1 and "電気", the fifteenth entry, has
// code 15.
std::vector<KubunEntry> displacements() {
  const QStringList texts = {"    " + kWave + "1000",
                             "1000" + kWave + "1500",
                             "1500" + kWave + "2000",
                             "2000" + kWave + "2500",
                             "2500" + kWave + "3000",
                             "3000" + kWave + "3500",
                             "3500" + kWave + "4000",
                             "4000" + kWave + "4500",
                             "4500" + kWave + "6000",
                             QStringLiteral("6000以上"),
                             "0.491L X 2",
                             "0.573L",
                             "0.573L X 2",
                             "0.654L",
                             QStringLiteral("電気")};
  std::vector<KubunEntry> v;
  for (int i = 0; i < texts.size(); ++i) v.push_back({texts[i], i + 1});
  return v;
}

std::vector<KubunEntry> weights() {
  // Joins the two ends of a range with kWave.
  const auto band = [](const QString& from, const QString& to) { return from + kWave + to; };
  // The first 16 entries carry explicit codes out of order.
  std::vector<KubunEntry> v = {
      {band("    ", "0.5t"), 6},      {band("0.5t", "1t"), 7},    {band("  1t", "1.5t"), 8},
      {band("1.5t", "2t"), 9},        {band("  2t", "2.5t"), 10}, {band("2.5t", "3t"), 11},
      {band("  3t", "3.5t"), 12},     {band("3.5t", "4t"), 13},   {band("  4t", "5t"), 1},
      {band("  5t", "6t"), 14},       {band("  6t", "7t"), 2},    {band("  7t", "8t"), 15},
      {band("  8t", "9t"), 3},        {band("  9t", "10t"), 16},  {band(" 10t", "11t"), 4},
      {QStringLiteral(" 11t以上"), 5}};
  // From " 11t～12t" on, the code is the position plus 1.
  for (int t = 11; t <= 29; ++t)
    v.push_back({band(QStringLiteral(" %1t").arg(t), QStringLiteral("%1t").arg(t + 1)),
                 static_cast<int32_t>(v.size()) + 1});
  return v;
}

std::vector<KubunEntry> loads() {
  std::vector<KubunEntry> v = {{"   " + kWave + "1t", 1}};
  for (int t = 1; t <= 29; ++t) {
    // Tonnages below 10 get one leading blank so they line up. For example, t = 1 gives " 1t～2t"
    // with code 2, and t = 29 gives code 30, for 30 entries in all.
    const QString from = (t < 10 ? QStringLiteral(" %1t") : QStringLiteral("%1t")).arg(t);
    v.push_back({from + kWave + QStringLiteral("%1t").arg(t + 1), t + 1});
  }
  return v;
}

QString tovraPath() { return progdir::path(QStringLiteral("Tovra.db")); }

void failed(const QString& what, const QString& proc) {
  // Shows, for example, "担当者の読み込みに失敗しました！(SetTantouCombo Err)" in an exclamation box.
  ui::msgBox(QStringLiteral("%1に失敗しました！(%2 Err)").arg(what, proc), ui::vbOKOnly + ui::vbExclamation);
}

// A list entry's text: a blank (Null) name shows as one blank.
QString entryText(const vb::Variant& v) {
  const QString s = v.toText();
  // An empty text also becomes one blank.
  return s.isEmpty() ? QStringLiteral(" ") : s;
}

int32_t entryCode(const vb::Variant& v) {
  // A value that is not a number, or that CLng cannot convert, gives code 0.
  if (!v.isNumber()) return 0;
  try {
    return vb::CLng(v);
  } catch (const vb::Error&) {
    return 0;
  }
}

// Fills a list from a query's rows (text, code); the list is emptied first
// only when there is a row. `lead` is put before the first row's entry.
// Returns whether there was a row.
bool fill(QComboBox& list, db::Statement& st, bool emptyFirst, const QString* lead) {
  bool any = false;
  const QSignalBlocker block(&list);
  // Captured before any clear, so the shown text can be restored afterwards.
  const QString keep = list.currentText();
  while (st.step()) {
    if (!any) {
      // The list is emptied only once a row has arrived, so an empty result leaves the old entries
      // in place.
      if (emptyFirst) list.clear();
      if (lead) list.addItem(*lead, 0);
      any = true;
    }
    list.addItem(entryText(st.value(0)), entryCode(st.value(1)));
  }
  if (any) {
    // Filling picks nothing; the box keeps the text it showed.
    list.setCurrentIndex(-1);
    if (list.isEditable()) list.setEditText(keep);
  }
  return any;
}

}  // namespace

// The lists are built once; `at` throws std::out_of_range for a list number outside 0..3.
const std::vector<KubunEntry>& kubunEntries(int list) {
  static const std::array<std::vector<KubunEntry>, 4> lists = {vehicleKinds(), displacements(), weights(),
                                                               loads()};
  return lists.at(static_cast<size_t>(list));
}

void SetKubunCombo(const std::array<QComboBox*, 4>& lists) {
  for (int i = 0; i < 4; ++i) {
    QComboBox* c = lists[static_cast<size_t>(i)];
    // A null box is skipped, and the other lists are still filled.
    if (!c) continue;
    const QSignalBlocker block(c);
    c->clear();
    for (const KubunEntry& e : kubunEntries(i)) c->addItem(e.text, e.code);
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->clearEditText();
  }
}

int32_t itemCode(const QComboBox& list, int position) {
  if (position < 0 || position >= list.count()) return 0;
  return list.itemData(position).toInt();
}

void SetTantouCombo(QComboBox& list) {
  try {
    db::Database d(tovraPath());
    db::Statement st =
        d.prepare(QStringLiteral("SELECT \"担当者名\", \"担当者番号\" FROM \"T_担当者\" ORDER BY rowid"));
    // With emptyFirst true, an empty T_担当者 leaves the current entries untouched.
    fill(list, st, true, nullptr);
  } catch (const std::exception&) {
    failed(QStringLiteral("担当者の読み込み"), QStringLiteral("SetTantouCombo"));
  }
}

void AddTantousha(const QString& name, QComboBox& list) {
  try {
    db::Database d(tovraPath());
    db::Transaction t(d);
    const vb::Variant known =
        d.scalar(QStringLiteral("SELECT 1 FROM \"T_担当者\" WHERE \"担当者名\" = ?1 COLLATE NOCASE"),
                 {vb::Variant(name)});
    if (!known.isEmpty()) return;  // the transaction ends unchanged
    const vb::Variant top = d.scalar(QStringLiteral("SELECT MAX(\"担当者番号\") FROM \"T_担当者\""));
    // An empty table makes MAX return NULL, so the first number is 1; a highest number of 7 gives
    // 8.
    const double next = (top.isNumber() ? top.number() : 0) + 1;
    d.exec(QStringLiteral("INSERT INTO \"T_担当者\" (\"担当者番号\", \"担当者名\") VALUES (?1, ?2)"),
           {vb::Variant(next), vb::Variant(name)});
    t.commit();
  } catch (const std::exception&) {
    failed(QStringLiteral("担当者の登録"), QStringLiteral("AddTantousha"));
    return;
  }
  // Reached only after the commit; a failure returns above without refilling.
  SetTantouCombo(list);
  list.setEditText(name);
}

void SetMakerCombo(QComboBox& list) {
  try {
    db::Database d(tovraPath());
    db::Statement st = d.prepare(QStringLiteral("SELECT \"車名\", \"ID\" FROM \"MD_車名\" ORDER BY rowid"));
    {
      const QSignalBlocker block(&list);
      list.clear();
    }
    const QString blank = QStringLiteral(" ");
    // The blank entry is added only before a first row, so an empty MD_車名 leaves the list empty.
    fill(list, st, false, &blank);
  } catch (const std::exception&) {
    failed(QStringLiteral("メーカーの読み込み"), QStringLiteral("SetMakerCombo"));
  }
}

void SetAishouCombo(QComboBox& list, int32_t makerId) {
  {
    const QSignalBlocker block(&list);
    // Cleared before the database is opened, so a failing open or query also leaves the list
    // empty.
    list.clear();
  }
  try {
    db::Database d(tovraPath());
    db::Statement st =
        d.prepare(QStringLiteral("SELECT \"愛称\", 0 FROM \"MD_愛称\" WHERE \"車名CD\" = ?1 ORDER BY rowid"),
                  {vb::Variant(makerId)});
    fill(list, st, false, nullptr);
  } catch (const std::exception&) {
    failed(QStringLiteral("車名の読み込み"), QStringLiteral("SetAishouCombo"));
  }
}

}  // namespace SheetLists
