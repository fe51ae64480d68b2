#include "estimate/ZQSave.h"

#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/progdir.h"
#include "platform/safefile.h"
#include "platform/vb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

namespace ZQSave {

const char* const kNumberTakenMessage =
    "管理番号 %1 は他の見積の保存に使われたため、この見積は保存していません。\n"
    "入力した内容はそのままです。もう一度「印刷(保存)」を押すと新しい管理番号で保存します。";

namespace {

using ModuleZQ::MitsumoriRec;
using vb::Variant;

const char* const kSaveError = "各データ書き込みに失敗しました！(ErrNo:1082 puf_SaveZQ Err)";
const char* const kScaledMessage = "画像が大きいため縮小して保存しました。";
// The estimate is stored, but its picture could not take its place.
const char* const kPictureNotPlaced = "見積は保存しましたが、画像ファイル %1 を書き込めませんでした。";

// A new estimate's number that another writer has stored meanwhile.
struct NumberTaken {};

// The failure's message; where the program folder cannot be written (its
// permissions, a read-only file system) a second line says so, naming it.
QString saveErrorMessage() {
  QString text = QString::fromUtf8(kSaveError);
  const QString folder = progdir::folder();
  if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
    text += QStringLiteral("\nデータフォルダー %1 に書き込めません。").arg(folder);
  return text;
}

std::filesystem::path fsPath(const QString& p) {
  return std::filesystem::path(QFile::encodeName(p).toStdString());
}

// A header text: trimmed of half-width blanks, Null when nothing is left.
Variant trimmedOrNull(const QString& s) {
  const QString t = vb::Trim(s);
  return t.isEmpty() ? Variant::null() : Variant(t);
}

// A detail text: as it is when not empty, Null when empty.
Variant asIsOrNull(const QString& s) { return s.isEmpty() ? Variant::null() : Variant(s); }

// A unique file name in the program folder (the file is created empty and
// left for the caller to fill, rename or remove).
QString uniqueFileBeside(const QString& target, const char* tag) {
  QTemporaryFile f(QFileInfo(target).absolutePath() + "/." + QFileInfo(target).fileName() + "." + tag +
                   "-XXXXXX");
  f.setAutoRemove(false);
  if (!f.open()) throw std::runtime_error("cannot create a temporary file");
  const QString name = f.fileName();
  f.close();
  return name;
}

// The picture file of a new estimate, put in place in two steps so that
// only a stored estimate ever names a picture: the picture is first written
// to a temporary file beside the target (stage), and renamed over the
// target only once the estimate's rows are committed (place). The folder is
// synced after each step. A run killed (or a power cut) before the rename
// leaves only the staged file: the next start puts it in place when a
// stored estimate names its target and removes it otherwise
// (datafolder::sweep, by its form); an old file of the
// target's name stays as it was until the rename replaces it whole. Unless place() ran, the
// destructor removes the staged file; a write that fails in the constructor
// removes it at once.
//
// The picture is kept as it came, without loss, as a Windows bitmap: quick
// to write, and every reader of the file loads it by its content whatever
// the ".Jpg" of its name says. A picture too large to show and print is
// scaled down to the largest size the readers take (picture::forStore).
class PictureFile {
 public:
  PictureFile(const QString& target, const QImage& picture) : target_(target) {
    if (picture.isNull()) return;  // nothing to write; an old file stays
    // An older staged picture of the target (a save that never stored it)
    // never comes to stand for the picture this save stores.
    datafolder::removeStagedPictures(target_);
    staged_ = uniqueFileBeside(target_, datafolder::kStagedPictureTag);
    try {
      writeStaged(picture::forStore(picture, &scaled_));
      // The staged file's name outlasts a power cut before the commit: a
      // stored estimate's picture is then found under it at the next start.
      if (!safefile::syncFolder(QFileInfo(target_).absolutePath()))
        throw std::runtime_error("cannot sync the picture's folder");
    } catch (...) {
      std::error_code ec;
      std::filesystem::remove(fsPath(staged_), ec);
      staged_.clear();
      throw;
    }
  }

  ~PictureFile() {
    std::error_code ec;
    if (!staged_.isEmpty()) std::filesystem::remove(fsPath(staged_), ec);
  }

  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // Throws when the staged picture could not take the target's place (a
  // folder of that name), so that the save fails before its commit.
  void checkTarget() const {
    if (staged_.isEmpty()) return;
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(fsPath(target_), ec)))
      throw std::runtime_error("picture name is a folder");
  }

  // Renames the staged picture over the target, in one step: a rename
  // replaces an old file whole (a read-only one too: only the folder's
  // permission counts) and never follows a link at the target's name. False
  // when it could not be done; the staged file is then removed and an old
  // file stays.
  bool place() {
    if (staged_.isEmpty()) return true;
    std::error_code ec;
    std::filesystem::rename(fsPath(staged_), fsPath(target_), ec);
    if (ec) {
      std::fprintf(stderr, "picture %s: %s\n", qUtf8Printable(target_), ec.message().c_str());
      std::fflush(stderr);
      return false;
    }
    staged_.clear();
    // The rename outlasts a power cut. A failure here leaves the picture in
    // place all the same; the staged name, should it come back, is placed
    // again at the next start.
    safefile::syncFolder(QFileInfo(target_).absolutePath());
    return true;
  }

  // Whether the picture was scaled down before it was written.
  bool scaled() const { return scaled_; }

 private:
  // Writes the picture into the staged file and syncs it to the disk, so
  // that the rename never puts a file in place whose data is not there yet.
  void writeStaged(const QImage& picture) {
    QFile f(staged_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw std::runtime_error("cannot write the picture");
    QImageWriter writer(&f, "bmp");
    if (!writer.write(picture) || !f.flush() || ::fsync(f.handle()) != 0)
      throw std::runtime_error("cannot write the picture");
    f.close();
    if (f.error() != QFileDevice::NoError) throw std::runtime_error("cannot write the picture");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::ReadOther);
  }

  QString target_, staged_;
  bool scaled_ = false;
};

StepHook& stepHook() {
  static StepHook hook;
  return hook;
}

void step(const char* name) {
  if (stepHook()) stepHook()(name);
}

// Column names and values of one row, in order.
class Row {
 public:
  void add(const char* column, Variant v) {
    names_ << QString::fromUtf8(column);
    values_.push_back(std::move(v));
  }
  void add(const QString& column, Variant v) {
    names_ << column;
    values_.push_back(std::move(v));
  }

  void append(const Row& o) {
    names_ << o.names_;
    values_.insert(values_.end(), o.values_.begin(), o.values_.end());
  }

  const QStringList& names() const { return names_; }
  const std::vector<Variant>& values() const { return values_; }

  // Whether the row sets the column (letter case does not tell two names
  // apart).
  bool has(const QString& column) const { return names_.contains(column, Qt::CaseInsensitive); }

  void insert(db::Database& d, const char* table) const {
    QStringList cols, marks;
    for (int i = 0; i < names_.size(); ++i) {
      cols << db::quoteIdentifier(names_[i]);
      marks << QStringLiteral("?%1").arg(i + 1);
    }
    d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(db::quoteIdentifier(QString::fromUtf8(table)), cols.join(", "), marks.join(", ")),
           values_);
  }

  // UPDATE ... WHERE "ID" = the value after the row's own values. (Names
  // are joined in, never put through arg(): a "%1" in a column name stays.)
  void updateById(db::Database& d, const char* table, int32_t id) const {
    QStringList sets;
    for (int i = 0; i < names_.size(); ++i)
      sets << db::quoteIdentifier(names_[i]) + QStringLiteral(" = ?") + QString::number(i + 1);
    std::vector<Variant> params = values_;
    params.emplace_back(id);
    d.exec(QStringLiteral("UPDATE ") + db::quoteIdentifier(QString::fromUtf8(table)) +
               QStringLiteral(" SET ") + sets.join(", ") + QStringLiteral(" WHERE \"ID\" = ?") +
               QString::number(names_.size() + 1),
           params);
  }

 private:
  QStringList names_;
  std::vector<Variant> values_;
};

bool headerExists(db::Database& d, int32_t id) {
  return !d.scalar(QStringLiteral("SELECT 1 FROM \"ZQ見積\" WHERE \"ID\" = ?1"), {Variant(id)}).isEmpty();
}

// The start price as a save stores it (and writes it back into the record):
// grouped with thousands commas; a blank one stays as it is.
QString savedStartPrice(const QString& start) {
  if (vb::Trim(start).isEmpty()) return start;
  return vb::Format(Variant(start), QStringLiteral("###,###,###"));
}

// The header row's columns of a record (without its number).
Row headerRow(const ModuleZQ::MitsumoriType& rec) {
  const auto& m = rec.見積;
  const auto& z = rec.税金;
  const auto& s = rec.下取;

  Row r;
  r.add("第回", trimmedOrNull(m.第回));
  r.add("会場", trimmedOrNull(m.会場));
  r.add("開催日", trimmedOrNull(m.開催日));
  r.add("会場住所", trimmedOrNull(m.会場住所));
  r.add("メーカー", trimmedOrNull(m.メーカー));
  r.add("落札結果", trimmedOrNull(m.落札結果));
  r.add("出品NO", trimmedOrNull(m.出品NO));
  // The start price is grouped (a zero becomes the empty text, which is
  // stored as such); a blank one is stored as Null.
  if (vb::Trim(m.スタート価格).isEmpty())
    r.add("スタート価格", Variant::null());
  else
    r.add("スタート価格", Variant(savedStartPrice(m.スタート価格)));
  r.add("見積スタート価格", Variant(m.見積スタート価格));
  r.add("受付終了時間", trimmedOrNull(m.受付終了時間));
  r.add("最終価格", trimmedOrNull(m.最終価格));
  r.add("見積最終価格", Variant(m.見積最終価格));
  const std::pair<const char*, const QString*> texts[] = {
      {"評価点", &m.評価点}, {"年式", &m.年式}, {"車名", &m.車名}, {"グレード", &m.グレード},
      {"排気量", &m.排気量}, {"型式", &m.型式}, {"車検", &m.車検}, {"走行", &m.走行},
      {"シフト", &m.シフト}, {"冷房", &m.冷房}, {"装備", &m.装備}, {"色", &m.色},
      {"燃料", &m.燃料}};
  for (const auto& [name, value] : texts) r.add(name, trimmedOrNull(*value));
  const std::pair<const char*, int32_t> amounts[] = {{"入札価格F", m.入札価格F},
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
                                                     {"見積合計", m.見積合計}};
  for (const auto& [name, value] : amounts) r.add(name, Variant(value));
  r.add("画像ファイル名", trimmedOrNull(m.画像ファイル名));
  // MEMO is not written: the record never holds one, and the stored memo
  // stays as it is.
  r.add("支払総額", Variant(m.支払総額));
  r.add("差引下取価格", Variant(m.差引下取価格));
  const std::pair<const char*, int32_t> taxes[] = {{"取得税", z.取得税},
                                                   {"自動車税", z.自動車税},
                                                   {"重量税", z.重量税},
                                                   {"自賠責", z.自賠責},
                                                   {"預り検査費用", z.預り検査費用},
                                                   {"預り車庫提出", z.預り車庫提出},
                                                   {"預り下取諸費", z.預り下取諸費},
                                                   {"消費税率", z.消費税率},
                                                   {"任意保険料", z.任意保険料},
                                                   {"JAF", z.JAF}};
  for (const auto& [name, value] : taxes) r.add(name, Variant(value));
  r.add("下取車価格", Variant(s.下取価格));
  r.add("下取残債", Variant(s.下取残債));
  return r;
}

void writeHeader(db::Database& d, int32_t id) {
  const Row r = headerRow(MitsumoriRec);
  // The start price is grouped in the record itself as well (once: a zero
  // becomes the empty text).
  MitsumoriRec.見積.スタート価格 = savedStartPrice(MitsumoriRec.見積.スタート価格);
  if (!headerExists(d, id)) {
    Row added;
    added.add("ID", Variant(id));
    added.append(r);
    added.insert(d, "ZQ見積");
  } else {
    r.updateById(d, "ZQ見積", id);
  }
}

Row lineRow(const char* prefix, const ModuleZQ::MeisaiRec& lines, int32_t id) {
  const QString p = QString::fromUtf8(prefix);
  Row r;
  r.add("MID", Variant(id));
  for (int k = 1; k <= 9; ++k) r.add(p + "名" + QString::number(k), asIsOrNull(lines.名称(k)));
  for (int k = 1; k <= 9; ++k) r.add(p + "金額" + QString::number(k), Variant(lines.金額(k)));
  return r;
}

// One detail row of the estimate: its table and the columns the save writes.
struct DetailRow {
  const char* table;
  Row row;
};

// The detail rows of a record, in the order they are added.
std::vector<DetailRow> detailRows(const ModuleZQ::MitsumoriType& rec, int32_t id) {
  std::vector<DetailRow> rows;
  {
    const auto& h = rec.費用;
    Row r;
    r.add("MID", Variant(id));
    for (int k = 1; k <= 9; ++k) r.add("費用名" + QString::number(k), asIsOrNull(h.費用名(k)));
    for (int k = 1; k <= 9; ++k) r.add("費用金額" + QString::number(k), Variant(h.費用金額(k)));
    rows.push_back({"D費用", std::move(r)});
  }
  rows.push_back({"D装備", lineRow("装備", rec.装備, id)});
  rows.push_back({"D仕様", lineRow("仕様", rec.仕様, id)});
  rows.push_back({"D加修", lineRow("加修", rec.加修, id)});
  {
    const auto& c = rec.顧客;
    Row r;
    r.add("MID", Variant(id));
    r.add("顧客名", asIsOrNull(c.顧客名));
    r.add("氏名", asIsOrNull(c.氏名));
    r.add("敬称", asIsOrNull(c.敬称));
    r.add("郵便番号", asIsOrNull(c.郵便番号));
    r.add("住所1", asIsOrNull(c.住所1));
    r.add("電話番号", asIsOrNull(c.電話番号));
    r.add("FAX番号", asIsOrNull(c.FAX番号));
    r.add("携帯番号", asIsOrNull(c.携帯番号));
    r.add("受付担当者", asIsOrNull(c.受付担当者));
    rows.push_back({"ZQ顧客", std::move(r)});
  }
  {
    const auto& s = rec.下取;
    Row r;
    r.add("MID", Variant(id));
    r.add("メーカー", asIsOrNull(s.メーカー));
    r.add("車名愛称", asIsOrNull(s.車名愛称));
    r.add("グレード", asIsOrNull(s.グレード));
    r.add("年式", asIsOrNull(s.年式));
    r.add("年式年", Variant(s.年式年));
    r.add("年式月", Variant(s.年式月));
    r.add("車検", asIsOrNull(s.車検));
    r.add("車検年", Variant(s.車検年));
    r.add("車検月", Variant(s.車検月));
    r.add("車検日", Variant(s.車検日));
    r.add("型式", asIsOrNull(s.型式));
    r.add("登録番号", asIsOrNull(s.登録番号));
    r.add("車台番号", asIsOrNull(s.車台番号));
    r.add("走行キロ", asIsOrNull(s.走行キロ));
    r.add("下取価格", Variant(s.下取価格));
    r.add("下取残債", Variant(s.下取残債));
    rows.push_back({"D下取", std::move(r)});
  }
  return rows;
}

// The stored columns of the estimate's detail row in `table` that `written`
// does not set (the customer's other data, cost lines 10 to 17, and so on),
// with their values: the first row in stored order, the one the load reads.
// Empty when the estimate has no row there. Generated columns are left out:
// they follow the columns they are computed from.
Row keptColumns(db::Database& d, const char* table, const Row& written, int32_t id) {
  const QString t = QString::fromUtf8(table);
  QStringList columns;
  {
    db::Statement info = d.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdentifier(t)));
    while (info.step()) {
      const QString column = info.value(QStringLiteral("name")).toText();
      if (!written.has(column)) columns << column;
    }
  }
  Row kept;
  if (columns.isEmpty()) return kept;
  QStringList quoted;
  for (const QString& c : columns) quoted << db::quoteIdentifier(c);
  db::Statement st = d.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"MID\" = ?1 ORDER BY rowid LIMIT 1")
                                   .arg(quoted.join(", "), db::quoteIdentifier(t)),
                               {Variant(id)});
  if (!st.step()) return kept;
  for (int i = 0; i < columns.size(); ++i) kept.add(columns[i], st.value(i));
  return kept;
}

}  // namespace

QString confineNamePart(const QString& s) {
  QString out;
  out.reserve(s.size());
  int bytes = 0;
  for (const char32_t c : s.toUcs4()) {
    const bool kept = QChar::isLetter(c) || QChar::isDigit(c) || c == U'-' || c == U'_';
    const char32_t put = kept ? c : U'_';
    const int n = put < 0x80 ? 1 : put < 0x800 ? 2 : put < 0x10000 ? 3 : 4;  // its UTF-8 bytes
    if (bytes + n > kMaxNamePartBytes) break;
    bytes += n;
    out += QString::fromUcs4(&put, 1);
  }
  return out;
}

namespace {

// A name part as the file name holds it: confined; when that changed the
// page's text (a character replaced, the part cut), a point and a digest of
// the original text follow, so that two texts the confinement makes equal
// ("5/12" and "5_12") still name two files. The confinement never gives a
// point, so such a name never equals one made of unchanged parts.
QString namePart(const QString& text, const char* which) {
  const QString confined = confineNamePart(text);
  if (confined == text) return confined;
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray(which) + '\0' + text.toUtf8(), QCryptographicHash::Sha256);
  return confined + u'.' + QString::fromLatin1(digest.toHex().left(kNameDigestChars));
}

}  // namespace

QString GetGazouFName(int32_t estimateId) {
  const auto& m = MitsumoriRec.見積;
  const QString kai = vb::Trim(m.第回);
  const QString no = vb::Format(Variant(vb::Trim(m.出品NO)), QStringLiteral("000000"));
  // A lot without either number (a login page was captured): the estimate's
  // own number names the file.
  // Every other name carries the estimate number before the extension: one
  // lot captured twice (a second customer) gives two estimates, and neither
  // replaces the other's picture.
  const QString number = QStringLiteral(".") + QString::number(estimateId) + QStringLiteral(".Jpg");
  if (kai.isEmpty() && no.isEmpty()) return progdir::path(QStringLiteral("ZQ") + number);
  return progdir::path(QStringLiteral("ZQ") + namePart(kai, "kai") + namePart(no, "no") + number);
}

void setStepHook(StepHook hook) { stepHook() = std::move(hook); }

bool isStagedPictureName(const QString& fileName) { return datafolder::isStagedPictureName(fileName); }

QString stagedPictureTarget(const QString& fileName) { return datafolder::stagedPictureTarget(fileName); }

bool SaveGazou(const QImage& picture, int32_t estimateId) {
  const QString path = GetGazouFName(estimateId);
  MitsumoriRec.見積.画像ファイル名 = path;
  try {
    PictureFile file(path, picture);
    file.checkTarget();
    return file.place();
  } catch (...) {
    return false;
  }
}

SavedValues savedValues(const ModuleZQ::MitsumoriType& rec) {
  SavedValues out;
  const auto take = [&out](const char* table, const Row& r) {
    const QString t = QString::fromUtf8(table) + QLatin1Char('.');
    for (const QString& name : r.names()) out.columns << t + name;
    out.values.insert(out.values.end(), r.values().begin(), r.values().end());
  };
  take("ZQ見積", headerRow(rec));
  for (const DetailRow& r : detailRows(rec, 0)) take(r.table, r.row);
  return out;
}

bool puf_SaveZQ(const int32_t& id, SaveMode mode, const QImage& picture,
                const std::optional<ModuleZQ2::KubunRec>& classes) {
  if (id < 1) return false;
  const int32_t number = id;
  // What the save changes in the record, put back when it fails.
  const QString oldStart = MitsumoriRec.見積.スタート価格;
  const QString oldPicturePath = MitsumoriRec.見積.画像ファイル名;

  ModuleZQ::ZQDBJob job;
  if (!job.ok()) {
    ui::msgBox(saveErrorMessage(), ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
  try {
    db::Database& d = job.db();
    db::Transaction tx(d);
    // A new estimate never takes the place of a stored one (its number was
    // taken earlier and another save may have used it since).
    if (mode == SaveMode::New && headerExists(d, number)) throw NumberTaken();
    // The detail rows are replaced whole. A stored estimate keeps what the
    // record does not hold: it is read first and written back into each new
    // row. A new estimate starts from empty rows: rows left under its number
    // by an estimate deleted earlier are removed, nothing of them is kept.
    std::vector<DetailRow> details = detailRows(MitsumoriRec, number);
    if (mode == SaveMode::Stored)
      for (DetailRow& r : details) r.row.append(keptColumns(d, r.table, r.row, number));
    // The classes: those given, else (a stored estimate) those it has.
    std::optional<ModuleZQ2::KubunRec> kubun = classes;
    if (!kubun && mode == SaveMode::Stored) kubun = ZQJobs::readKubun(d, number);
    ZQJobs::MeisaiDataDel(d, number);
    std::optional<PictureFile> pic;
    if (mode == SaveMode::New) {
      const QString path = GetGazouFName(number);
      MitsumoriRec.見積.画像ファイル名 = path;
      pic.emplace(path, picture);
      pic->checkTarget();
      step("staged");
    }
    writeHeader(d, number);
    for (const DetailRow& r : details) r.row.insert(d, r.table);
    if (kubun) ZQJobs::writeKubun(d, number, *kubun);
    step("rows");
    tx.commit();
    step("committed");
    if (pic) {
      // The estimate is stored: its picture takes its place.
      if (!pic->place()) {
        ui::msgBox(
            QString::fromUtf8(kPictureNotPlaced).arg(QFileInfo(MitsumoriRec.見積.画像ファイル名).fileName()),
            ui::vbOKOnly + ui::vbExclamation);
        return true;
      }
      step("placed");
      if (pic->scaled()) ui::msgBox(QString::fromUtf8(kScaledMessage), ui::vbOKOnly + ui::vbInformation);
    }
    return true;
  } catch (const NumberTaken&) {
    MitsumoriRec.見積.スタート価格 = oldStart;
    MitsumoriRec.見積.画像ファイル名 = oldPicturePath;
    ui::msgBox(QString::fromUtf8(kNumberTakenMessage).arg(number), ui::vbOKOnly + ui::vbExclamation);
    return false;
  } catch (...) {
    MitsumoriRec.見積.スタート価格 = oldStart;
    MitsumoriRec.見積.画像ファイル名 = oldPicturePath;
  }
  ui::msgBox(saveErrorMessage(), ui::vbOKOnly + ui::vbExclamation);
  return false;
}

}  // namespace ZQSave
