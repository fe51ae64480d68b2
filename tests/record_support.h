// A complete estimate record for tests: every member of the current-estimate
// record set. Uses the core layer; include it from tests of core and above.
#pragma once

#include "core/ModuleZQ.h"

#include <cstdint>

namespace testing_support {

// Every member set: texts with surrounding blanks where the stored header
// trims them, amounts distinct (header amounts and taxes 1001 upwards, costs
// 2000 + k, lines 3000 + k (仕様), 4000 + k (装備) and 5000 + k (加修)), so
// that a member written to, read from or printed in a wrong place shows. A
// lot of the 1234th meeting, number 56, a 平成 car; the trade-in with its
// dates in numbers too.
inline ModuleZQ::MitsumoriType fullRecord() {
  ModuleZQ::MitsumoriType r;
  auto& m = r.見積;
  m.第回 = " 1234 ";
  m.会場 = "会場Ａ";
  m.開催日 = "2005/05/07";
  m.会場住所 = "東京都";
  m.メーカー = "メーカーＡ";
  m.落札結果 = " 流札 ";
  m.出品NO = "56";
  m.スタート価格 = "1234567";
  m.見積スタート価格 = 1234567;
  m.受付終了時間 = "12:00";
  m.最終価格 = "1,500千円";
  m.見積最終価格 = 1500000;
  m.評価点 = "4.5";
  m.年式 = "H15";
  m.車名 = "車名Ａ２";
  m.グレード = "LX";
  m.排気量 = "1500cc";
  m.型式 = "ABC123";
  m.車検 = "H18/5";
  m.走行 = "50000";
  m.シフト = "AT";
  m.冷房 = "AC";
  m.装備 = "PS PW";
  m.色 = "白";
  m.燃料 = "G";
  int32_t n = 1001;
  for (int32_t* a :
       {&m.入札価格F,    &m.入札価格T,      &m.落札相場,         &m.販売価格相場, &m.輸送費,
        &m.輸送費消費税, &m.落札手数料,     &m.落札手数料消費税, &m.見積車輌金額, &m.見積車輌消費税額,
        &m.装備品金額,   &m.装備品消費税額, &m.仕様金額,         &m.仕様消費税額, &m.加修金額,
        &m.加修消費税額, &m.登録諸費用,     &m.登録諸費消費税額, &m.各税金額,     &m.非課税諸費,
        &m.消費税合計,   &m.見積合計,       &m.支払総額,         &m.差引下取価格})
    *a = n++;
  m.画像ファイル名 = "/pics/ZQ1234000056.Jpg";
  m.MEMO = "見積メモ";
  auto& z = r.税金;
  for (int32_t* a : {&z.取得税, &z.自動車税, &z.重量税, &z.自賠責, &z.預り検査費用, &z.預り車庫提出,
                     &z.預り下取諸費, &z.消費税率, &z.任意保険料, &z.JAF})
    *a = n++;
  auto& c = r.顧客;
  c.顧客名 = "見本商店";
  c.氏名 = "みほん";
  c.敬称 = "様";
  c.郵便番号 = "100-0001";
  c.住所1 = "○○区1";
  c.電話番号 = "03-1111";
  c.FAX番号 = "03-2222";
  c.携帯番号 = "090-3333";
  c.受付担当者 = "見本花子";
  c.顧客コード = 61;
  c.KBN = 62;
  c.かな呼び名 = "みほんしょうてん";
  c.住所ＣＤ = "13101";
  c.住所2 = "○○ビル2階";
  c.メール = "mihon@example.com";
  c.勤務先名 = "株式会社サンプル商会";
  c.勤務先住所 = "東京都○○区２";
  c.勤務先電話 = "03-4444";
  c.請求残高 = 63.5;
  c.請求開始日 = 64;
  c.請求終了日 = 65;
  c.締め日 = 20;
  c.請求先氏名 = "見本一郎";
  c.請求先郵便番号 = "100-0002";
  c.請求先住所 = "東京都○○区３";
  c.請求先電話 = "03-5555";
  c.工賃単価 = 66;
  c.部品割引率 = 0.125;
  c.紹介者氏名 = "見本次郎";
  c.整備担当者 = "見本三郎";
  c.性別 = "男";
  c.誕生日 = "5/7";
  c.生年月日 = "S50/5/7";
  c.MEMO = "顧客メモ";
  auto& s = r.下取;
  s.メーカー = "メーカーＢ";
  s.車名愛称 = "車名Ｂ２";
  s.グレード = "12S";
  s.年式 = "H10";
  s.年式年 = 10;
  s.年式月 = 4;
  s.車検 = "H17/3/1";
  s.車検年 = 17;
  s.車検月 = 3;
  s.車検日 = 1;
  s.型式 = "K11";
  s.登録番号 = "○○500";
  s.車台番号 = "K11-1";
  s.走行キロ = "90000";
  s.下取価格 = 100000;
  s.下取残債 = 30000;
  for (int k = 1; k <= 17; ++k) r.費用.費用名(k) = QStringLiteral("費用%1").arg(k);
  for (int k = 1; k <= 17; ++k) r.費用.費用金額(k) = 2000 + k;
  for (int k = 1; k <= 9; ++k) {
    r.仕様.名称(k) = QStringLiteral("仕様%1").arg(k);
    r.仕様.金額(k) = 3000 + k;
    r.装備.名称(k) = QStringLiteral("装備%1").arg(k);
    r.装備.金額(k) = 4000 + k;
    r.加修.名称(k) = QStringLiteral("加修%1").arg(k);
    r.加修.金額(k) = 5000 + k;
  }
  return r;
}

}  // namespace testing_support
