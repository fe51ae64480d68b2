-- The estimate database ZQD97.db: estimates (header and detail tables) and
-- the venue fee memory. Column names are the program's own.
--
-- Types: 32-bit and 16-bit whole numbers are INTEGER columns whose CHECK
-- keeps them whole numbers within their range (text, fractions and
-- out-of-range values are refused); texts are TEXT; every column but the
-- header's key may be Null.
--
-- ZQ見積.ID is the primary key (and the table's row order); every detail
-- table has an index on MID, so no job scans a table that grows with the
-- number of estimates.

BEGIN;

-- The estimate header, one row per estimate.
CREATE TABLE "ZQ見積" (
  "ID" INTEGER PRIMARY KEY CHECK ("ID" BETWEEN -2147483648 AND 2147483647),
  "第回" TEXT,
  "会場" TEXT,
  "開催日" TEXT,
  "会場住所" TEXT,
  "メーカー" TEXT,
  "落札結果" TEXT,
  "出品NO" TEXT,
  "スタート価格" TEXT,
  "見積スタート価格" INTEGER CHECK ("見積スタート価格" IS NULL OR (typeof("見積スタート価格") = 'integer' AND "見積スタート価格" BETWEEN -2147483648 AND 2147483647)),
  "受付終了時間" TEXT,
  "最終価格" TEXT,
  "見積最終価格" INTEGER CHECK ("見積最終価格" IS NULL OR (typeof("見積最終価格") = 'integer' AND "見積最終価格" BETWEEN -2147483648 AND 2147483647)),
  "評価点" TEXT,
  "年式" TEXT,
  "車名" TEXT,
  "グレード" TEXT,
  "排気量" TEXT,
  "型式" TEXT,
  "車検" TEXT,
  "走行" TEXT,
  "シフト" TEXT,
  "冷房" TEXT,
  "装備" TEXT,
  "色" TEXT,
  "燃料" TEXT,
  "入札価格F" INTEGER CHECK ("入札価格F" IS NULL OR (typeof("入札価格F") = 'integer' AND "入札価格F" BETWEEN -2147483648 AND 2147483647)),
  "入札価格T" INTEGER CHECK ("入札価格T" IS NULL OR (typeof("入札価格T") = 'integer' AND "入札価格T" BETWEEN -2147483648 AND 2147483647)),
  "落札相場" INTEGER CHECK ("落札相場" IS NULL OR (typeof("落札相場") = 'integer' AND "落札相場" BETWEEN -2147483648 AND 2147483647)),
  "販売価格相場" INTEGER CHECK ("販売価格相場" IS NULL OR (typeof("販売価格相場") = 'integer' AND "販売価格相場" BETWEEN -2147483648 AND 2147483647)),
  "輸送費" INTEGER CHECK ("輸送費" IS NULL OR (typeof("輸送費") = 'integer' AND "輸送費" BETWEEN -2147483648 AND 2147483647)),
  "輸送費消費税" INTEGER CHECK ("輸送費消費税" IS NULL OR (typeof("輸送費消費税") = 'integer' AND "輸送費消費税" BETWEEN -2147483648 AND 2147483647)),
  "落札手数料" INTEGER CHECK ("落札手数料" IS NULL OR (typeof("落札手数料") = 'integer' AND "落札手数料" BETWEEN -2147483648 AND 2147483647)),
  "落札手数料消費税" INTEGER CHECK ("落札手数料消費税" IS NULL OR (typeof("落札手数料消費税") = 'integer' AND "落札手数料消費税" BETWEEN -2147483648 AND 2147483647)),
  "見積車輌金額" INTEGER CHECK ("見積車輌金額" IS NULL OR (typeof("見積車輌金額") = 'integer' AND "見積車輌金額" BETWEEN -2147483648 AND 2147483647)),
  "見積車輌消費税額" INTEGER CHECK ("見積車輌消費税額" IS NULL OR (typeof("見積車輌消費税額") = 'integer' AND "見積車輌消費税額" BETWEEN -2147483648 AND 2147483647)),
  "装備品金額" INTEGER CHECK ("装備品金額" IS NULL OR (typeof("装備品金額") = 'integer' AND "装備品金額" BETWEEN -2147483648 AND 2147483647)),
  "装備品消費税額" INTEGER CHECK ("装備品消費税額" IS NULL OR (typeof("装備品消費税額") = 'integer' AND "装備品消費税額" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額" INTEGER CHECK ("仕様金額" IS NULL OR (typeof("仕様金額") = 'integer' AND "仕様金額" BETWEEN -2147483648 AND 2147483647)),
  "仕様消費税額" INTEGER CHECK ("仕様消費税額" IS NULL OR (typeof("仕様消費税額") = 'integer' AND "仕様消費税額" BETWEEN -2147483648 AND 2147483647)),
  "加修金額" INTEGER CHECK ("加修金額" IS NULL OR (typeof("加修金額") = 'integer' AND "加修金額" BETWEEN -2147483648 AND 2147483647)),
  "加修消費税額" INTEGER CHECK ("加修消費税額" IS NULL OR (typeof("加修消費税額") = 'integer' AND "加修消費税額" BETWEEN -2147483648 AND 2147483647)),
  "登録諸費用" INTEGER CHECK ("登録諸費用" IS NULL OR (typeof("登録諸費用") = 'integer' AND "登録諸費用" BETWEEN -2147483648 AND 2147483647)),
  "登録諸費消費税額" INTEGER CHECK ("登録諸費消費税額" IS NULL OR (typeof("登録諸費消費税額") = 'integer' AND "登録諸費消費税額" BETWEEN -2147483648 AND 2147483647)),
  "各税金額" INTEGER CHECK ("各税金額" IS NULL OR (typeof("各税金額") = 'integer' AND "各税金額" BETWEEN -2147483648 AND 2147483647)),
  "非課税諸費" INTEGER CHECK ("非課税諸費" IS NULL OR (typeof("非課税諸費") = 'integer' AND "非課税諸費" BETWEEN -2147483648 AND 2147483647)),
  "消費税合計" INTEGER CHECK ("消費税合計" IS NULL OR (typeof("消費税合計") = 'integer' AND "消費税合計" BETWEEN -2147483648 AND 2147483647)),
  "見積合計" INTEGER CHECK ("見積合計" IS NULL OR (typeof("見積合計") = 'integer' AND "見積合計" BETWEEN -2147483648 AND 2147483647)),
  "画像ファイル名" TEXT,
  "MEMO" TEXT,
  "支払総額" INTEGER CHECK ("支払総額" IS NULL OR (typeof("支払総額") = 'integer' AND "支払総額" BETWEEN -2147483648 AND 2147483647)),
  "差引下取価格" INTEGER CHECK ("差引下取価格" IS NULL OR (typeof("差引下取価格") = 'integer' AND "差引下取価格" BETWEEN -2147483648 AND 2147483647)),
  "取得税" INTEGER CHECK ("取得税" IS NULL OR (typeof("取得税") = 'integer' AND "取得税" BETWEEN -2147483648 AND 2147483647)),
  "自動車税" INTEGER CHECK ("自動車税" IS NULL OR (typeof("自動車税") = 'integer' AND "自動車税" BETWEEN -2147483648 AND 2147483647)),
  "重量税" INTEGER CHECK ("重量税" IS NULL OR (typeof("重量税") = 'integer' AND "重量税" BETWEEN -2147483648 AND 2147483647)),
  "自賠責" INTEGER CHECK ("自賠責" IS NULL OR (typeof("自賠責") = 'integer' AND "自賠責" BETWEEN -2147483648 AND 2147483647)),
  "預り検査費用" INTEGER CHECK ("預り検査費用" IS NULL OR (typeof("預り検査費用") = 'integer' AND "預り検査費用" BETWEEN -2147483648 AND 2147483647)),
  "預り車庫提出" INTEGER CHECK ("預り車庫提出" IS NULL OR (typeof("預り車庫提出") = 'integer' AND "預り車庫提出" BETWEEN -2147483648 AND 2147483647)),
  "預り下取諸費" INTEGER CHECK ("預り下取諸費" IS NULL OR (typeof("預り下取諸費") = 'integer' AND "預り下取諸費" BETWEEN -2147483648 AND 2147483647)),
  "消費税率" INTEGER CHECK ("消費税率" IS NULL OR (typeof("消費税率") = 'integer' AND "消費税率" BETWEEN -2147483648 AND 2147483647)),
  "任意保険料" INTEGER CHECK ("任意保険料" IS NULL OR (typeof("任意保険料") = 'integer' AND "任意保険料" BETWEEN -2147483648 AND 2147483647)),
  "JAF" INTEGER CHECK ("JAF" IS NULL OR (typeof("JAF") = 'integer' AND "JAF" BETWEEN -2147483648 AND 2147483647)),
  "下取車価格" INTEGER CHECK ("下取車価格" IS NULL OR (typeof("下取車価格") = 'integer' AND "下取車価格" BETWEEN -2147483648 AND 2147483647)),
  "下取残債" INTEGER CHECK ("下取残債" IS NULL OR (typeof("下取残債") = 'integer' AND "下取残債" BETWEEN -2147483648 AND 2147483647))
);

-- The customer of an estimate. The full-width names 住所１, 住所２ and
-- ＦＡＸ番号 read the columns 住所1, 住所2 and FAX番号.
CREATE TABLE "ZQ顧客" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "顧客コード" REAL,
  "KBN" INTEGER CHECK ("KBN" IS NULL OR (typeof("KBN") = 'integer' AND "KBN" BETWEEN -32768 AND 32767)),
  "顧客名" TEXT,
  "かな呼び名" TEXT,
  "氏名" TEXT,
  "敬称" TEXT,
  "郵便番号" TEXT,
  "住所ＣＤ" TEXT,
  "住所1" TEXT,
  "住所2" TEXT,
  "電話番号" TEXT,
  "FAX番号" TEXT,
  "携帯番号" TEXT,
  "メール" TEXT,
  "勤務先名" TEXT,
  "勤務先住所" TEXT,
  "勤務先電話" TEXT,
  "請求残高" REAL,
  "請求開始日" REAL,
  "請求終了日" REAL,
  "締め日" INTEGER CHECK ("締め日" IS NULL OR (typeof("締め日") = 'integer' AND "締め日" BETWEEN -32768 AND 32767)),
  "請求先氏名" TEXT,
  "請求先郵便番号" TEXT,
  "請求先住所" TEXT,
  "請求先電話" TEXT,
  "工賃単価" INTEGER CHECK ("工賃単価" IS NULL OR (typeof("工賃単価") = 'integer' AND "工賃単価" BETWEEN -32768 AND 32767)),
  "部品割引率" REAL,
  "紹介者氏名" TEXT,
  "受付担当者" TEXT,
  "整備担当者" TEXT,
  "性別" TEXT,
  "誕生日" TEXT,
  "生年月日" TEXT,
  "MEMO" TEXT,
  "住所１" TEXT GENERATED ALWAYS AS ("住所1") VIRTUAL,
  "住所２" TEXT GENERATED ALWAYS AS ("住所2") VIRTUAL,
  "ＦＡＸ番号" TEXT GENERATED ALWAYS AS ("FAX番号") VIRTUAL
);

-- The trade-in car of an estimate.
CREATE TABLE "D下取" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "メーカー" TEXT,
  "車名愛称" TEXT,
  "グレード" TEXT,
  "年式" TEXT,
  "年式年" INTEGER CHECK ("年式年" IS NULL OR (typeof("年式年") = 'integer' AND "年式年" BETWEEN -32768 AND 32767)),
  "年式月" INTEGER CHECK ("年式月" IS NULL OR (typeof("年式月") = 'integer' AND "年式月" BETWEEN -32768 AND 32767)),
  "車検" TEXT,
  "車検年" INTEGER CHECK ("車検年" IS NULL OR (typeof("車検年") = 'integer' AND "車検年" BETWEEN -32768 AND 32767)),
  "車検月" INTEGER CHECK ("車検月" IS NULL OR (typeof("車検月") = 'integer' AND "車検月" BETWEEN -32768 AND 32767)),
  "車検日" INTEGER CHECK ("車検日" IS NULL OR (typeof("車検日") = 'integer' AND "車検日" BETWEEN -32768 AND 32767)),
  "型式" TEXT,
  "登録番号" TEXT,
  "車台番号" TEXT,
  "走行キロ" TEXT,
  "下取価格" INTEGER CHECK ("下取価格" IS NULL OR (typeof("下取価格") = 'integer' AND "下取価格" BETWEEN -2147483648 AND 2147483647)),
  "下取残債" INTEGER CHECK ("下取残債" IS NULL OR (typeof("下取残債") = 'integer' AND "下取残債" BETWEEN -2147483648 AND 2147483647))
);

-- The registration-cost lines of an estimate.
CREATE TABLE "D費用" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "費用名1" TEXT,
  "費用名2" TEXT,
  "費用名3" TEXT,
  "費用名4" TEXT,
  "費用名5" TEXT,
  "費用名6" TEXT,
  "費用名7" TEXT,
  "費用名8" TEXT,
  "費用名9" TEXT,
  "費用名10" TEXT,
  "費用名11" TEXT,
  "費用名12" TEXT,
  "費用名13" TEXT,
  "費用名14" TEXT,
  "費用名15" TEXT,
  "費用名16" TEXT,
  "費用名17" TEXT,
  "費用金額1" INTEGER CHECK ("費用金額1" IS NULL OR (typeof("費用金額1") = 'integer' AND "費用金額1" BETWEEN -2147483648 AND 2147483647)),
  "費用金額2" INTEGER CHECK ("費用金額2" IS NULL OR (typeof("費用金額2") = 'integer' AND "費用金額2" BETWEEN -2147483648 AND 2147483647)),
  "費用金額3" INTEGER CHECK ("費用金額3" IS NULL OR (typeof("費用金額3") = 'integer' AND "費用金額3" BETWEEN -2147483648 AND 2147483647)),
  "費用金額4" INTEGER CHECK ("費用金額4" IS NULL OR (typeof("費用金額4") = 'integer' AND "費用金額4" BETWEEN -2147483648 AND 2147483647)),
  "費用金額5" INTEGER CHECK ("費用金額5" IS NULL OR (typeof("費用金額5") = 'integer' AND "費用金額5" BETWEEN -2147483648 AND 2147483647)),
  "費用金額6" INTEGER CHECK ("費用金額6" IS NULL OR (typeof("費用金額6") = 'integer' AND "費用金額6" BETWEEN -2147483648 AND 2147483647)),
  "費用金額7" INTEGER CHECK ("費用金額7" IS NULL OR (typeof("費用金額7") = 'integer' AND "費用金額7" BETWEEN -2147483648 AND 2147483647)),
  "費用金額8" INTEGER CHECK ("費用金額8" IS NULL OR (typeof("費用金額8") = 'integer' AND "費用金額8" BETWEEN -2147483648 AND 2147483647)),
  "費用金額9" INTEGER CHECK ("費用金額9" IS NULL OR (typeof("費用金額9") = 'integer' AND "費用金額9" BETWEEN -2147483648 AND 2147483647)),
  "費用金額10" INTEGER CHECK ("費用金額10" IS NULL OR (typeof("費用金額10") = 'integer' AND "費用金額10" BETWEEN -2147483648 AND 2147483647))
);

-- The special-specification lines of an estimate.
CREATE TABLE "D仕様" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "仕様名1" TEXT,
  "仕様名2" TEXT,
  "仕様名3" TEXT,
  "仕様名4" TEXT,
  "仕様名5" TEXT,
  "仕様名6" TEXT,
  "仕様名7" TEXT,
  "仕様名8" TEXT,
  "仕様名9" TEXT,
  "仕様金額1" INTEGER CHECK ("仕様金額1" IS NULL OR (typeof("仕様金額1") = 'integer' AND "仕様金額1" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額2" INTEGER CHECK ("仕様金額2" IS NULL OR (typeof("仕様金額2") = 'integer' AND "仕様金額2" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額3" INTEGER CHECK ("仕様金額3" IS NULL OR (typeof("仕様金額3") = 'integer' AND "仕様金額3" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額4" INTEGER CHECK ("仕様金額4" IS NULL OR (typeof("仕様金額4") = 'integer' AND "仕様金額4" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額5" INTEGER CHECK ("仕様金額5" IS NULL OR (typeof("仕様金額5") = 'integer' AND "仕様金額5" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額6" INTEGER CHECK ("仕様金額6" IS NULL OR (typeof("仕様金額6") = 'integer' AND "仕様金額6" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額7" INTEGER CHECK ("仕様金額7" IS NULL OR (typeof("仕様金額7") = 'integer' AND "仕様金額7" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額8" INTEGER CHECK ("仕様金額8" IS NULL OR (typeof("仕様金額8") = 'integer' AND "仕様金額8" BETWEEN -2147483648 AND 2147483647)),
  "仕様金額9" INTEGER CHECK ("仕様金額9" IS NULL OR (typeof("仕様金額9") = 'integer' AND "仕様金額9" BETWEEN -2147483648 AND 2147483647))
);

-- The equipment and accessory lines of an estimate.
CREATE TABLE "D装備" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "装備名1" TEXT,
  "装備名2" TEXT,
  "装備名3" TEXT,
  "装備名4" TEXT,
  "装備名5" TEXT,
  "装備名6" TEXT,
  "装備名7" TEXT,
  "装備名8" TEXT,
  "装備名9" TEXT,
  "装備金額1" INTEGER CHECK ("装備金額1" IS NULL OR (typeof("装備金額1") = 'integer' AND "装備金額1" BETWEEN -2147483648 AND 2147483647)),
  "装備金額2" INTEGER CHECK ("装備金額2" IS NULL OR (typeof("装備金額2") = 'integer' AND "装備金額2" BETWEEN -2147483648 AND 2147483647)),
  "装備金額3" INTEGER CHECK ("装備金額3" IS NULL OR (typeof("装備金額3") = 'integer' AND "装備金額3" BETWEEN -2147483648 AND 2147483647)),
  "装備金額4" INTEGER CHECK ("装備金額4" IS NULL OR (typeof("装備金額4") = 'integer' AND "装備金額4" BETWEEN -2147483648 AND 2147483647)),
  "装備金額5" INTEGER CHECK ("装備金額5" IS NULL OR (typeof("装備金額5") = 'integer' AND "装備金額5" BETWEEN -2147483648 AND 2147483647)),
  "装備金額6" INTEGER CHECK ("装備金額6" IS NULL OR (typeof("装備金額6") = 'integer' AND "装備金額6" BETWEEN -2147483648 AND 2147483647)),
  "装備金額7" INTEGER CHECK ("装備金額7" IS NULL OR (typeof("装備金額7") = 'integer' AND "装備金額7" BETWEEN -2147483648 AND 2147483647)),
  "装備金額8" INTEGER CHECK ("装備金額8" IS NULL OR (typeof("装備金額8") = 'integer' AND "装備金額8" BETWEEN -2147483648 AND 2147483647)),
  "装備金額9" INTEGER CHECK ("装備金額9" IS NULL OR (typeof("装備金額9") = 'integer' AND "装備金額9" BETWEEN -2147483648 AND 2147483647))
);

-- The repair and bodywork lines of an estimate.
CREATE TABLE "D加修" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "加修名1" TEXT,
  "加修名2" TEXT,
  "加修名3" TEXT,
  "加修名4" TEXT,
  "加修名5" TEXT,
  "加修名6" TEXT,
  "加修名7" TEXT,
  "加修名8" TEXT,
  "加修名9" TEXT,
  "加修金額1" INTEGER CHECK ("加修金額1" IS NULL OR (typeof("加修金額1") = 'integer' AND "加修金額1" BETWEEN -2147483648 AND 2147483647)),
  "加修金額2" INTEGER CHECK ("加修金額2" IS NULL OR (typeof("加修金額2") = 'integer' AND "加修金額2" BETWEEN -2147483648 AND 2147483647)),
  "加修金額3" INTEGER CHECK ("加修金額3" IS NULL OR (typeof("加修金額3") = 'integer' AND "加修金額3" BETWEEN -2147483648 AND 2147483647)),
  "加修金額4" INTEGER CHECK ("加修金額4" IS NULL OR (typeof("加修金額4") = 'integer' AND "加修金額4" BETWEEN -2147483648 AND 2147483647)),
  "加修金額5" INTEGER CHECK ("加修金額5" IS NULL OR (typeof("加修金額5") = 'integer' AND "加修金額5" BETWEEN -2147483648 AND 2147483647)),
  "加修金額6" INTEGER CHECK ("加修金額6" IS NULL OR (typeof("加修金額6") = 'integer' AND "加修金額6" BETWEEN -2147483648 AND 2147483647)),
  "加修金額7" INTEGER CHECK ("加修金額7" IS NULL OR (typeof("加修金額7") = 'integer' AND "加修金額7" BETWEEN -2147483648 AND 2147483647)),
  "加修金額8" INTEGER CHECK ("加修金額8" IS NULL OR (typeof("加修金額8") = 'integer' AND "加修金額8" BETWEEN -2147483648 AND 2147483647)),
  "加修金額9" INTEGER CHECK ("加修金額9" IS NULL OR (typeof("加修金額9") = 'integer' AND "加修金額9" BETWEEN -2147483648 AND 2147483647))
);

-- Pictures of an estimate (the program writes none).
CREATE TABLE "D画像" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "画像" BLOB
);

-- The classes of an estimate, one row per estimate: the code chosen in each
-- class list and class button as the sheet shows it (Null: no choice), then
-- the class codes and the inspection flag that its statutory costs were last
-- computed from. An estimate without a row was stored before classes were
-- kept.
CREATE TABLE "D区分" (
  "MID" INTEGER CHECK ("MID" IS NULL OR (typeof("MID") = 'integer' AND "MID" BETWEEN -2147483648 AND 2147483647)),
  "車種区分選択" INTEGER CHECK ("車種区分選択" IS NULL OR (typeof("車種区分選択") = 'integer' AND "車種区分選択" BETWEEN -32768 AND 32767)),
  "排気区分選択" INTEGER CHECK ("排気区分選択" IS NULL OR (typeof("排気区分選択") = 'integer' AND "排気区分選択" BETWEEN -32768 AND 32767)),
  "重量区分選択" INTEGER CHECK ("重量区分選択" IS NULL OR (typeof("重量区分選択") = 'integer' AND "重量区分選択" BETWEEN -32768 AND 32767)),
  "積載区分選択" INTEGER CHECK ("積載区分選択" IS NULL OR (typeof("積載区分選択") = 'integer' AND "積載区分選択" BETWEEN -32768 AND 32767)),
  "自事区分選択" INTEGER CHECK ("自事区分選択" IS NULL OR (typeof("自事区分選択") = 'integer' AND "自事区分選択" BETWEEN -32768 AND 32767)),
  "貨客区分選択" INTEGER CHECK ("貨客区分選択" IS NULL OR (typeof("貨客区分選択") = 'integer' AND "貨客区分選択" BETWEEN -32768 AND 32767)),
  "新中区分" INTEGER CHECK ("新中区分" IS NULL OR (typeof("新中区分") = 'integer' AND "新中区分" BETWEEN -32768 AND 32767)),
  "車種区分" INTEGER CHECK ("車種区分" IS NULL OR (typeof("車種区分") = 'integer' AND "車種区分" BETWEEN -32768 AND 32767)),
  "自事区分" INTEGER CHECK ("自事区分" IS NULL OR (typeof("自事区分") = 'integer' AND "自事区分" BETWEEN -32768 AND 32767)),
  "貨客区分" INTEGER CHECK ("貨客区分" IS NULL OR (typeof("貨客区分") = 'integer' AND "貨客区分" BETWEEN -32768 AND 32767)),
  "排気区分" INTEGER CHECK ("排気区分" IS NULL OR (typeof("排気区分") = 'integer' AND "排気区分" BETWEEN -32768 AND 32767)),
  "重量区分" INTEGER CHECK ("重量区分" IS NULL OR (typeof("重量区分") = 'integer' AND "重量区分" BETWEEN -32768 AND 32767)),
  "積載区分" INTEGER CHECK ("積載区分" IS NULL OR (typeof("積載区分") = 'integer' AND "積載区分" BETWEEN -32768 AND 32767)),
  "定員区分" INTEGER CHECK ("定員区分" IS NULL OR (typeof("定員区分") = 'integer' AND "定員区分" BETWEEN -32768 AND 32767)),
  "下取有無" INTEGER CHECK ("下取有無" IS NULL OR (typeof("下取有無") = 'integer' AND "下取有無" BETWEEN -32768 AND 32767)),
  "車検有無" INTEGER CHECK ("車検有無" IS NULL OR (typeof("車検有無") = 'integer' AND "車検有無" BETWEEN -32768 AND 32767))
);

CREATE INDEX "ZQ顧客_MID" ON "ZQ顧客" ("MID");
CREATE INDEX "D下取_MID" ON "D下取" ("MID");
CREATE INDEX "D費用_MID" ON "D費用" ("MID");
CREATE INDEX "D仕様_MID" ON "D仕様" ("MID");
CREATE INDEX "D装備_MID" ON "D装備" ("MID");
CREATE INDEX "D加修_MID" ON "D加修" ("MID");
CREATE INDEX "D画像_MID" ON "D画像" ("MID");
CREATE INDEX "D区分_MID" ON "D区分" ("MID");

-- The venue fee memory: the last fee stored for each venue. Venue names
-- compare without regard to letter case.
CREATE TABLE "M運送費" (
  "会場名" TEXT COLLATE NOCASE,
  "運送費" INTEGER CHECK ("運送費" IS NULL OR (typeof("運送費") = 'integer' AND "運送費" BETWEEN -2147483648 AND 2147483647))
);

CREATE TABLE "M手数料" (
  "会場名" TEXT COLLATE NOCASE,
  "手数料" INTEGER CHECK ("手数料" IS NULL OR (typeof("手数料") = 'integer' AND "手数料" BETWEEN -2147483648 AND 2147483647))
);

CREATE INDEX "M運送費_会場名" ON "M運送費" ("会場名");
CREATE INDEX "M手数料_会場名" ON "M手数料" ("会場名");

COMMIT;
