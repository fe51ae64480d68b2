-- Master database
--
-- Tovra.db: master tables and company settings. Each table stands in its own
-- block below; a block creates its table and its default rows.

-- ==== T_諸費用 (begin) =====================================================
-- Registration-agency fees: the dealer's own charges (not statutory), one
-- row per fee in "ID" order. The estimate sheet uses the rows by position:
-- 1 登録届出費用, 3 車庫証明費用, 5 下取諸費用, 7 査定料, 8 納車費用,
-- 11 代書料, 12 所有権解除費; rows 2, 4, 6, 9, 10, 13 and 14 are read and
-- counted but not shown; rows after the 14th are not read. Amounts in whole
-- yen per class column. The defaults are typical dealer prices of the late
-- 2000s (5 percent consumption tax era), not statutory amounts: set your own.
CREATE TABLE "T_諸費用" (
  "ID" INTEGER PRIMARY KEY,
  "諸費用名" TEXT NOT NULL,
  "中古車・乗用車" INTEGER, "中古車・小貨物" INTEGER, "中古車・軽四輪" INTEGER,
  "中古車・軽貨物" INTEGER, "中古車・特殊貨物" INTEGER, "中古車・特殊乗用" INTEGER,
  "中古車・ｷｬﾝﾋﾟﾝｸﾞ" INTEGER, "中古車・バス" INTEGER,
  "新車・乗用車" INTEGER, "新車・小貨物" INTEGER, "新車・軽四輪" INTEGER,
  "新車・軽貨物" INTEGER, "新車・特殊貨物" INTEGER, "新車・特殊乗用" INTEGER,
  "新車・ｷｬﾝﾋﾟﾝｸﾞ" INTEGER, "新車・バス" INTEGER
);
--                   used: 乗用 小貨物 軽四輪 軽貨物 特殊貨物 特殊乗用 ｷｬﾝﾋﾟﾝｸﾞ バス | new: the same
INSERT INTO "T_諸費用" VALUES
  (1, '登録届出費用', 20000, 20000, 15000, 15000, 25000, 25000, 25000, 30000,
                      25000, 25000, 20000, 20000, 30000, 30000, 30000, 35000),
  (2, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (3, '車庫証明費用', 15000, 15000, 10000, 10000, 15000, 15000, 15000, 15000,
                      15000, 15000, 10000, 10000, 15000, 15000, 15000, 15000),
  (4, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (5, '下取諸費用', 10000, 10000, 8000, 8000, 10000, 10000, 10000, 10000,
                    10000, 10000, 8000, 8000, 10000, 10000, 10000, 10000),
  (6, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (7, '査定料', 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000,
                5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000),
  (8, '納車費用', 10000, 10000, 8000, 8000, 10000, 10000, 10000, 10000,
                  10000, 10000, 8000, 8000, 10000, 10000, 10000, 10000),
  (9, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (10, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (11, '代書料', 5000, 5000, 3000, 3000, 5000, 5000, 5000, 5000,
                 5000, 5000, 3000, 3000, 5000, 5000, 5000, 5000),
  (12, '所有権解除費', 10000, 10000, 8000, 8000, 10000, 10000, 10000, 10000,
                       10000, 10000, 8000, 8000, 10000, 10000, 10000, 10000),
  (13, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (14, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
-- ==== T_諸費用 (end) =======================================================

-- ==== T_担当者, MD_車名, MD_愛称 (begin) =====================================
-- Staff in charge, and the trade-in car's makers with their model
-- nicknames, as the estimate sheet lists them. Lists show rows in stored
-- order. Staff names typed on the sheet are added with the next staff
-- number; a maker name is added to MD_車名 when the sheet registers it.
CREATE TABLE "T_担当者" (
  "担当者番号" INTEGER,
  "担当者名" TEXT
);
CREATE INDEX "T_担当者_担当者名" ON "T_担当者" ("担当者名" COLLATE NOCASE);

-- ID is assigned by the database and never reused.
CREATE TABLE "MD_車名" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "車名" TEXT,
  "表示区分" INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX "MD_車名_車名" ON "MD_車名" ("車名" COLLATE NOCASE);

-- 車名CD is the ID in MD_車名 of the maker the nickname belongs to.
CREATE TABLE "MD_愛称" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "車名CD" INTEGER,
  "愛称" TEXT
);
CREATE INDEX "MD_愛称_車名CD" ON "MD_愛称" ("車名CD");

INSERT INTO "MD_車名" ("ID", "車名", "表示区分") VALUES
  (1, 'メーカーＡ', 1), (2, 'メーカーＢ', 1), (3, 'メーカーＣ', 1), (4, 'メーカーＤ', 1),
  (5, 'メーカーＥ', 1), (6, 'メーカーＦ', 1), (7, 'メーカーＧ', 1), (8, 'メーカーＨ', 1),
  (9, 'メーカーＩ', 1), (10, 'メーカーＪ', 1), (11, 'メーカーＫ', 1),
  (12, 'メーカーＬ', 1);

INSERT INTO "MD_愛称" ("車名CD", "愛称") VALUES
  (1, '車名Ａ１'), (1, '車名Ａ２'), (1, '車名Ａ３'), (1, '車名Ａ４'),
  (2, '車名Ｂ１'), (2, '車名Ｂ２'), (2, '車名Ｂ３'),
  (3, '車名Ｃ１'), (3, '車名Ｃ２'), (3, '車名Ｃ３'),
  (4, '車名Ｄ１'), (4, '車名Ｄ２'),
  (5, '車名Ｅ１'), (5, '車名Ｅ２'),
  (6, '車名Ｆ１'), (6, '車名Ｆ２'),
  (7, '車名Ｇ１'), (7, '車名Ｇ２'),
  (8, '車名Ｈ１'), (8, '車名Ｈ２');
-- ==== T_担当者, MD_車名, MD_愛称 (end) =======================================

-- ==== T_基本設定, 自店マスター (begin) ======================================
-- The dealer's company data. T_基本設定 is the company block of the printed
-- estimates (the layout printer reads its first row); 自店マスター is the
-- own-shop record of the company-settings form. Both ship empty: the form
-- adds their one row on its first OK.
CREATE TABLE "T_基本設定" (
  "ID" INTEGER PRIMARY KEY,
  "会社名" TEXT, "代表者名" TEXT, "郵便番号" TEXT, "住所1" TEXT, "住所2" TEXT,
  "電話" TEXT, "Fax" TEXT,
  "中古車消費税" REAL, "新車消費税" REAL, "付属品税率" REAL, "特別仕様税率" REAL,
  "銀行名" TEXT, "支店名" TEXT, "当座普通" TEXT, "名義人" TEXT, "口座番号" TEXT
);

CREATE TABLE "自店マスター" (
  "ID" INTEGER PRIMARY KEY,
  "自店名" TEXT, "代表者名" TEXT, "郵便番号" TEXT, "住所1" TEXT, "住所2" TEXT,
  "電話番号" TEXT, "FAX番号" TEXT, "取引銀行" TEXT, "口座種類" TEXT,
  "口座番号" TEXT, "口座名義" TEXT, "銀行支店名" TEXT,
  "陸運支局" INTEGER CHECK ("陸運支局" IS NULL OR
                            (typeof("陸運支局") = 'integer' AND "陸運支局" BETWEEN -32768 AND 32767))
);
-- ==== T_基本設定, 自店マスター (end) ========================================

-- ==== M_装備品, M_ｵﾌﾟｼｮﾝ (begin) ==========================================
-- The name lists of the equipment editor: standard equipment and accessories
-- in M_装備品, specifications and options in M_ｵﾌﾟｼｮﾝ. "ID" is the entry's
-- 1-based position in its list (the editor rewrites the whole list on each
-- save, so identifiers may have gaps); "品名" is the name. Both ship empty.
CREATE TABLE "M_装備品" (
  "ID" INTEGER,
  "品名" TEXT
);

CREATE TABLE "M_ｵﾌﾟｼｮﾝ" (
  "ID" INTEGER,
  "品名" TEXT
);
-- ==== M_装備品, M_ｵﾌﾟｼｮﾝ (end) ============================================
