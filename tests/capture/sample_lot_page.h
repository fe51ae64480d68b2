// A lot page as the auction site serves it (Shift-JIS, CR LF), with neutral
// placeholder values, for the browser tests and the capture benchmark.
#pragma once

#include "platform/sjis.h"

#include <QByteArray>
#include <QString>

namespace sample_lot {

// The values the page carries, as the parser reads them.
inline const char* const k第回 = "512回";
inline const char* const k開催日 = "2024/05/01";
inline const char* const k会場 = "会場Ａ";
inline const char* const k会場住所 = "東京都○○区";
inline const char* const kメーカー = "メーカーＡ";
inline const char* const k出品NO = "123";
inline const char* const kスタート価格 = "1234000";
inline const char* const k最終価格 = "1300000";
inline const char* const k車名 = "見本カー";
inline const char* const k排気量 = "1500cc";

// The page; `padBytes` bytes of rows without any field stand before its
// last row, to make a page of a given size. `extraCell` goes into the car's
// name cell after the name (markup a page might hold there).
inline QByteArray page(int padBytes = 0, const QString& extraCell = QString()) {
  QString pad;
  while (pad.size() < padBytes) pad += QStringLiteral("<TR><TD>空き行</TD><TD>-</TD></TR>\r\n");
  const QString html =
      QStringLiteral(
          "<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; "
          "charset=Shift_JIS\">\r\n<TITLE>出品車輌詳細</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE>\r\n"
          "<TR><TD class=\"kai\">第<B>512</B>回<BR>2024/05/01</TD></TR>\r\n"
          "<TR><TD>開催オークション<BR>会場Ａ<BR>東京都○○区</TD><TD>メーカーＡ</TD></TR>\r\n"
          "</TABLE>\r\n<TABLE border=\"1\">\r\n"
          "<TR><TH>出品No</TH><TD>123</TD><TH>終了時間</TH><TD>14:30</TD></TR>\r\n"
          "<TR><TH>落札結果</TH><TD>流札</TD><TH>スタート価格</TH><TD>1234000</TD></TR>\r\n"
          "<TR><TH>最終価格</TH><TD>1300000</TD><TH>評価点</TH><TD>4.5</TD></TR>\r\n"
          "<TR><TH>年式</TH><TD>H27年</TD><TH>車名</TH><TD>見本カー%1</TD></TR>\r\n"
          "<TR><TH>グレード</TH><TD>Ｇ</TD><TH>排気量</TH><TD>1500cc</TD></TR>\r\n"
          "<TR><TH>型式/車台番号</TH><TD>ABC-123</TD><TH>車検</TH><TD>R7年5月</TD></TR>\r\n"
          "<TR><TH>走行距離</TH><TD>45,000km</TD><TH>シフト</TH><TD>FAT</TD></TR>\r\n"
          "<TR><TH>冷房</TH><TD>AAC</TD><TH>装備</TH><TD>PS-PW-AB</TD></TR>\r\n"
          "<TR><TH>色</TH><TD>シルバー</TD></TR>\r\n%2"
          "<TR><TH>燃料</TH><TD>ガソリン</TD></TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n")
          .arg(extraCell, pad);
  return sjis::toSjis(html);
}

}  // namespace sample_lot
