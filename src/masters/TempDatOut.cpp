/*
 * Builds the name-list file TEMP.DAT from columns 5, 6 and 7 of the list grid. write turns each
 * data row into five quoted, comma-separated fields and skips rows whose name or maker is blank
 * after trimming. It writes the whole text at once as Shift-JIS. TempDatOut and TempDatOut2 differ
 * only in whether the fourth field carries the kept part from shortenMark.
 */
#include "masters/TempDatOut.h"

#include "platform/msgbox.h"
#include "platform/sjis.h"
#include "platform/vb.h"

#include <QDir>
#include <stdexcept>

namespace TempDatOut {

namespace {

struct Mark {
  QString half, full, sign;
};

// A field in double quotes; a quote inside is doubled, so that the line
// still reads back as five fields.
QString quoted(const QString& s) {
  QString q = s;
  // For example, a"b becomes "a""b".
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

int write(const grid::GridModel& m, bool withKept) {
  ui::WaitCursor wait;
  QString out;
  int lines = 0;
  // Row 0 is the header; a grid of one row or none runs no iteration, so an empty file is written.
  for (int r = 1; r <= m.rows() - 1; ++r) {
    const Shortened s = shortenMark(vb::Trim(m.text(r, 5)));
    const QString listing = vb::Trim(m.text(r, 6));
    const QString maker = vb::Trim(m.text(r, 7));
    if (s.name.isEmpty() || maker.isEmpty()) continue;
    out += quoted(listing) + u',' + quoted(maker) + u',' + quoted(QString()) + u',' +
           quoted(withKept ? s.kept : QString()) + u',' + quoted(s.name) + QStringLiteral("\r\n");
    ++lines;
  }
  if (!sjis::writeTextFile(path(), out))
    throw std::runtime_error(
        QStringLiteral("TEMP.DAT を書き込めませんでした！(%1)").arg(path()).toStdString());
  if (lines == 0) ui::msgBox(QStringLiteral("データがありません！"), ui::vbOKOnly + ui::vbCritical);
  return lines;
}

}  // namespace

Shortened shortenMark(const QString& name) {
  static const Mark marks[] = {
      {QStringLiteral("(有)"), QStringLiteral("（有）"), QStringLiteral("㈲")},
      {QStringLiteral("(株)"), QStringLiteral("（株）"), QStringLiteral("㈱")},
  };
  for (const Mark& mk : marks) {
    if (name.startsWith(mk.half) || name.startsWith(mk.full)) {
      // Both mark widths are three characters, so mid(3) drops the mark; for example, "(株)山田"
      // keeps "山田" and becomes "㈱山田".
      const QString kept = name.mid(3);
      return {mk.sign + kept, kept};
    }
    // Not at the front: the mark is taken as the name's last three
    // characters, wherever it stands.
    if (name.indexOf(mk.half) > 0 || name.indexOf(mk.full) > 0) {
      const QString kept = name.left(name.size() - 3);
      return {kept + mk.sign, kept};
    }
  }
  return {name, QString()};
}

QString path() { return QDir::current().filePath(QStringLiteral("TEMP.DAT")); }

int TempDatOut(const grid::GridModel& m) { return write(m, false); }
int TempDatOut2(const grid::GridModel& m) { return write(m, true); }

}  // namespace TempDatOut
