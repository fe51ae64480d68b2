#include "test_support.h"

#include "platform/progdir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace testing_support {

// oldFolder_ is read before setFolder, so the destructor can put the earlier folder back.
TempProgramDir::TempProgramDir() : oldFolder_(progdir::folder()) { progdir::setFolder(dir_.path()); }

TempProgramDir::~TempProgramDir() { progdir::setFolder(oldFolder_); }

QString TempProgramDir::createDatabase(const QString& name) const {
  const QString db = file(name + ".db");
  runSqlScript(db, schemaText(name));
  return db;
}

QString schemaText(const QString& name) {
  QFile f(QStringLiteral(LOTSCOPE_DATA_DIR) + "/" + name + ".sql");
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no schema file " << name.toStdString();
    return {};
  }
  return QString::fromUtf8(f.readAll());
}

void runSqlScript(const QString& dbPath, const QString& script) {
  QProcess p;
  // With -bail, sqlite3 stops at the first failing statement and exits non-zero, so the exit-code
  // check reports it with sqlite3's error text.
  p.start("sqlite3", {"-bail", dbPath});
  ASSERT_TRUE(p.waitForStarted());
  p.write(script.toUtf8());
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

namespace {

// Reflected CRC-32 with polynomial 0xEDB88320, as PNG chunks use. The mask 0u - (crc & 1u) is all
// ones when the low bit is set and zero otherwise, so the polynomial is folded in only then.
quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char ch : data) {
    crc ^= static_cast<quint8>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

QByteArray pngOfSize(int w, int h, int bits) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage one(1, 1, QImage::Format_RGB32);
  one.fill(Qt::red);
  EXPECT_TRUE(one.save(&buffer, "PNG"));
  // The header chunk: its length (4 bytes) after the 8-byte signature, then
  // "IHDR", the width, the height, the bits a channel, 4 more bytes, and the
  // CRC of type and data.
  EXPECT_EQ(png.mid(12, 4), "IHDR");
  // IHDR layout: the type sits at 12–15, width at 16–19, height at 20–23 and the bit depth at byte
  // 24. Colour type and three method bytes follow, then the CRC at 29–32. That CRC covers type
  // plus 13 data bytes, the 17 bytes from offset 12.
  qToBigEndian<quint32>(static_cast<quint32>(w), png.data() + 16);
  qToBigEndian<quint32>(static_cast<quint32>(h), png.data() + 20);
  png[24] = static_cast<char>(bits);
  qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
  return png;
}

unsigned fileMode(const QString& path) {
  struct stat st {};
  // 01000 lies outside the 0777 mask, so it can never equal a real mode.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 01000;
  return st.st_mode & 0777;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

void expectFailedWritesKeepTheOldFile(const QString& path, const std::function<bool()>& write) {
  const QByteArray before = fileBytes(path);
  ASSERT_FALSE(before.isEmpty()) << "no old file " << path.toStdString();
  const QFile::Permissions perms = QFile::permissions(path);
  const QDir folder = QFileInfo(path).absoluteDir();
  // Hidden entries are listed too, so a temporary file a failed write leaves beside the target is
  // caught.
  const QStringList files = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const rlim_t limit : {rlim_t(0), rlim_t(7)}) {
    SCOPED_TRACE(testing::Message() << path.toStdString() << " limited to " << limit << " bytes");
    bool reported = false;
    {
      FileSizeLimit cap(limit);
      reported = !write();
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QFile::permissions(path), perms);
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), files);
  }
}

QByteArray randomBytes(std::mt19937& rng, int maxBytes) {
  // Both bounds are inclusive: length 0 through maxBytes, bytes 0 through 255.
  std::uniform_int_distribution<int> len(0, maxBytes), byte(0, 255);
  QByteArray b;
  const int n = len(rng);
  for (int i = 0; i < n; ++i) b.append(static_cast<char>(byte(rng)));
  return b;
}

QString randomText(std::mt19937& rng, const QStringList& alphabet, int n) {
  // The alphabet must not be empty.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
  QString s;
  for (int i = 0; i < n; ++i) s += alphabet[pick(rng)];
  return s;
}

const QStringList& estimateTables() {
  static const QStringList tables = {"ZQ見積", "ZQ顧客", "D下取", "D費用", "D仕様", "D装備", "D加修"};
  return tables;
}

QMap<QString, vb::Variant> writeFullEstimate(db::Database& d, int id, const FullEstimate& how) {
  QMap<QString, vb::Variant> written;
  // One counter runs across all tables, so numbers stay distinct. With 101, two INTEGER columns
  // get 101 and 102, and a REAL after them gets 103.25.
  int counter = how.firstNumber;
  for (const QString& t : how.tables) {
    QStringList cols, marks;
    std::vector<vb::Variant> values;
    db::Statement info = d.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t));
    while (info.step()) {
      const QString col = info.value(QStringLiteral("name")).toText();
      const QString type = info.value(QStringLiteral("type")).toText().toUpper();
      const QString key = t + "." + col;
      vb::Variant v;
      // An override wins even for ID and MID, and it does not advance the counter.
      if (how.overrides.contains(key))
        v = how.overrides.value(key);
      else if (col == "ID" || col == "MID")
        v = vb::Variant(id);
      else if (type == "TEXT")
        v = vb::Variant(key);
      else if (type == "INTEGER")
        v = vb::Variant(counter++);
      else if (!how.everyType)
        continue;
      else if (type == "REAL")
        v = vb::Variant(counter++ + 0.25);
      else
        v = vb::Variant(QStringLiteral("blob"));
      cols << "\"" + col + "\"";
      // Placeholders ?1, ?2, … follow the order of `values`.
      marks << QStringLiteral("?%1").arg(values.size() + 1);
      values.push_back(v);
      written.insert(key, v);
    }
    d.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(t, cols.join(","), marks.join(",")),
           values);
  }
  return written;
}

MsgBoxRecorder::MsgBoxRecorder() {
  ui::setMsgBoxHandler([this](const ui::MsgBoxCall& c) {
    calls.push_back(c);
    // Answers are consumed front first, one per box.
    if (answers.empty()) return static_cast<int>(ui::vbOK);
    int a = answers.front();
    answers.pop_front();
    return a;
  });
  ui::setBeepHandler([this] { ++beeps; });
  ui::setEndProgramHandler([this] { ++ends; });
}

MsgBoxRecorder::~MsgBoxRecorder() {
  // The handlers capture `this`, so they are cleared to keep later calls from reaching a destroyed
  // recorder.
  ui::setMsgBoxHandler({});
  ui::setBeepHandler({});
  ui::setEndProgramHandler({});
}

}  // namespace testing_support
