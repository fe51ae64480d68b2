// The sample lot page, tests/fixtures/lotpages/lot_page.html: a lot page as
// the auction site serves it (Shift-JIS, CR LF), with neutral placeholder
// values, for the tests, the capture benchmarks and (a copy) the fuzz corpus.
// A line "<!--pad-->" stands before its last row.
#pragma once

#include "platform/sjis.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace sample_lot {

// The values the page carries, as the parser reads them.
inline const char* const k第回 = "1234回";
inline const char* const k開催日 = "2005/05/17";
inline const char* const k会場 = "会場Ａ";
inline const char* const k会場住所 = "東京都○○区";
inline const char* const kメーカー = "メーカーＡ";
inline const char* const k出品NO = "10234";
inline const char* const kスタート価格 = "850000";
inline const char* const k最終価格 = "920000";
inline const char* const k車名 = "車名Ａ２ワゴン";
inline const char* const k排気量 = "1500cc";
// The start price as the sheet shows it, and the lot's picture file as a
// save names it (from 第回 and 出品NO; then "." and the estimate's number and
// ".Jpg").
inline const char* const kスタート価格表示 = "850,000";
inline const char* const kPictureStem = "ZQ1234回010234";

// The marker line before the page's last row.
inline const QString kPadMarker = QStringLiteral("<!--pad-->\r\n");

// The page's text as the file holds it, marker included.
inline QString text() {
  QFile f(QStringLiteral(LOTSCOPE_FIXTURES_DIR "/lotpages/lot_page.html"));
  if (!f.open(QIODevice::ReadOnly))
    qFatal("the sample lot page cannot be read: %s", qPrintable(f.fileName()));
  return sjis::fromSjis(f.readAll());
}

// The page; `padBytes` bytes of rows without any field stand before its
// last row (in place of the marker), to make a page of a given size.
// `extraCell` goes into the car's name cell after the name (markup a page
// might hold there).
inline QByteArray page(int padBytes = 0, const QString& extraCell = QString()) {
  QString html = text();
  const qsizetype name = html.indexOf(QStringLiteral("<TH>車名</TH><TD>"));
  html.insert(html.indexOf(QStringLiteral("</TD>"), name), extraCell);
  QString pad;
  while (pad.size() < padBytes) pad += QStringLiteral("<TR><TD>空き行</TD><TD>-</TD></TR>\r\n");
  html.replace(kPadMarker, pad);
  return sjis::toSjis(html);
}

}  // namespace sample_lot
