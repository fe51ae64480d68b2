-- The tax database Zei.db: the statutory tables the estimate sheet reads.
--
-- Default amounts: those in force in fiscal 2008 (April 2008 to March 2009),
-- a year of the 5 percent consumption tax. Where a figure is an
-- approximation the row's 摘要 and the comment above it say so; check those
-- against the current official tables before relying on them.
--
-- Each lookup takes the FIRST matching row in "ID" order, so where several
-- rows can match one statement the row meant to win stands first. Codes
-- are the class codes of the sheet's class lists (vehicle class, displacement,
-- weight, load); 0 in a selection column means "not used for this class".
-- "摘要" is a note for whoever edits the table; the program does not read it.

BEGIN;

-- ------------------------------------------------------------------------
-- T_自動車税: annual automobile tax, private and business use.
-- Selected by 車種区分 and, by class, 排気区分 / 積載区分 / 定員区分.
-- Classes 7, 8, 12, 13 and 15 are looked up as class 1, class 14 as class 2.
CREATE TABLE "T_自動車税" (
  "ID" INTEGER PRIMARY KEY,
  "車種区分" INTEGER NOT NULL,
  "排気区分" INTEGER NOT NULL DEFAULT 0,
  "積載区分" INTEGER NOT NULL DEFAULT 0,
  "定員区分" INTEGER NOT NULL DEFAULT 0,
  "自家用年額" INTEGER,
  "営業用年額" INTEGER,
  "摘要" TEXT
);

-- Passenger cars by displacement band (排気区分 = code of the displacement list).
INSERT INTO "T_自動車税" ("車種区分", "排気区分", "自家用年額", "営業用年額", "摘要") VALUES
  (1, 1, 29500, 7500, '乗用 1000cc以下'),
  (1, 2, 34500, 8500, '乗用 1000cc超1500cc以下'),
  (1, 3, 39500, 9500, '乗用 1500cc超2000cc以下'),
  (1, 4, 45000, 13800, '乗用 2000cc超2500cc以下'),
  (1, 5, 51000, 15700, '乗用 2500cc超3000cc以下'),
  (1, 6, 58000, 17900, '乗用 3000cc超3500cc以下'),
  (1, 7, 66500, 20500, '乗用 3500cc超4000cc以下'),
  (1, 8, 76500, 23600, '乗用 4000cc超4500cc以下'),
  (1, 9, 88000, 27200, '乗用 4500cc超6000cc以下'),
  (1, 10, 111000, 40700, '乗用 6000cc超'),
  -- Rotary engines: displacement x 1.5, rotors as the list text reads them
  -- (approximation: a two-rotor engine listed without "X 2" belongs higher).
  (1, 11, 34500, 8500, 'ロータリー 0.491L X 2 (x1.5 = 1.47L)'),
  (1, 12, 29500, 7500, 'ロータリー 0.573L (x1.5 = 0.86L)'),
  (1, 13, 39500, 9500, 'ロータリー 0.573L X 2 (x1.5 = 1.72L)'),
  (1, 14, 29500, 7500, 'ロータリー 0.654L (x1.5 = 0.98L) 2ローターなら1500cc超2000cc以下の額'),
  (1, 15, 29500, 7500, '電気 (1000cc以下の額)'),
  -- 17 is written by the dual-use (貨客兼用) lookup for a displacement above
  -- 1500cc; a passenger car still carrying it is charged the lowest band
  -- above 1500cc (approximation until the displacement is chosen again).
  (1, 17, 39500, 9500, '排気区分17 (1500cc超): 1500cc超2000cc以下の額(概算)');

-- Trucks by load (積載区分 = code of the load list), 排気区分 0. These rows
-- must stand BEFORE the dual-use rows below: a truck lookup selects by load
-- alone and takes the first row. Above 8t: 6,300 (business 4,700) per ton.
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要") VALUES
  (2, 0, 8000, 6500, '貨物 積載未選択: 1t以下の額(概算)'),
  (2, 1, 8000, 6500, '貨物 積載1t以下'),
  (2, 2, 11500, 9000, '貨物 積載1t超2t以下'),
  (2, 3, 16000, 12000, '貨物 積載2t超3t以下'),
  (2, 4, 20500, 15000, '貨物 積載3t超4t以下'),
  (2, 5, 25500, 18500, '貨物 積載4t超5t以下'),
  (2, 6, 30000, 22000, '貨物 積載5t超6t以下'),
  (2, 7, 35000, 25500, '貨物 積載6t超7t以下'),
  (2, 8, 40500, 29500, '貨物 積載7t超8t以下');
WITH RECURSIVE "t"("k") AS (SELECT 9 UNION ALL SELECT "k" + 1 FROM "t" WHERE "k" < 30)
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要")
  SELECT 2, "k", 40500 + 6300 * ("k" - 8), 29500 + 4700 * ("k" - 8),
         '貨物 積載' || ("k" - 1) || 't超' || "k" || 't以下'
  FROM "t" ORDER BY "k";
-- 33 is written by the dual-use and three-wheeler lookups for a load above 1t;
-- a truck still carrying it is charged 1t to 2t (approximation).
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要") VALUES
  (2, 33, 11500, 9000, '積載区分33 (1t超): 1t超2t以下の額(概算)');

-- Dual-use vans (貨客兼用, class 2 with the 貨客 button 1): the truck amount
-- of the load plus the passenger surcharge of the displacement: 1000cc or
-- less 5,200 (business 3,700), to 1500cc 6,300 (4,500), above 1500cc 8,000
-- (6,300). The lookup writes 17 for a displacement above 1500cc and 33 for a
-- load above 1t; the other codes occur for class 14 with the 貨客 button.
-- Generated from the truck rows above: edit these rows separately.
WITH "d"("c", "p", "b", "n") AS (VALUES
    (1, 5200, 3700, '1000cc以下'), (2, 6300, 4500, '1500cc以下'),
    (3, 8000, 6300, '1500cc超'), (4, 8000, 6300, '1500cc超'), (5, 8000, 6300, '1500cc超'),
    (6, 8000, 6300, '1500cc超'), (7, 8000, 6300, '1500cc超'), (8, 8000, 6300, '1500cc超'),
    (9, 8000, 6300, '1500cc超'), (10, 8000, 6300, '1500cc超'),
    (11, 6300, 4500, 'ロータリー1.47L'), (12, 5200, 3700, 'ロータリー0.86L'),
    (13, 8000, 6300, 'ロータリー1.72L'), (14, 5200, 3700, 'ロータリー0.98L'),
    (15, 5200, 3700, '電気'), (17, 8000, 6300, '1500cc超'))
INSERT INTO "T_自動車税" ("車種区分", "排気区分", "積載区分", "自家用年額", "営業用年額", "摘要")
  SELECT 2, "d"."c", "r"."積載区分", "r"."自家用年額" + "d"."p", "r"."営業用年額" + "d"."b",
         '貨客兼用 ' || "d"."n" || ' / ' || "r"."摘要"
  FROM (SELECT * FROM "T_自動車税" WHERE "車種区分" = 2 AND "排気区分" = 0) AS "r", "d"
  ORDER BY "d"."c", "r"."ID";

-- Three-wheelers: one rate whatever the load (積載区分 0, 1, or 33 above 1t).
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要") VALUES
  (3, 0, 6000, 4500, '三輪の小型自動車'),
  (3, 1, 6000, 4500, '三輪の小型自動車'),
  (3, 33, 6000, 4500, '三輪の小型自動車');

-- Tractors: by class alone.
INSERT INTO "T_自動車税" ("車種区分", "自家用年額", "営業用年額", "摘要") VALUES
  (4, 20500, 15000, '普通けん引自動車'),
  (5, 16000, 7500, '小型けん引自動車');

-- Trailers: the lookup writes 8 for any load up to 8t; above 8t 5,100
-- (business 3,800) per ton. Load not chosen (0) or carried over as 33:
-- the 8t amount (approximation).
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要") VALUES
  (6, 0, 10200, 7500, '被けん引 積載未選択: 8t以下の額(概算)'),
  (6, 8, 10200, 7500, '被けん引 積載8t以下'),
  (6, 33, 10200, 7500, '積載区分33: 8t以下の額(概算)');
WITH RECURSIVE "t"("k") AS (SELECT 9 UNION ALL SELECT "k" + 1 FROM "t" WHERE "k" < 30)
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要")
  SELECT 6, "k", 10200 + 5100 * ("k" - 8), 7500 + 3800 * ("k" - 8),
         '被けん引 積載' || ("k" - 1) || 't超' || "k" || 't以下'
  FROM "t" ORDER BY "k";

-- Buses, by seating class; the sheet never sets one (定員区分 0), so the rows
-- hold the amounts for 30 seats or fewer (approximation for larger buses).
INSERT INTO "T_自動車税" ("車種区分", "定員区分", "自家用年額", "営業用年額", "摘要") VALUES
  (9, 0, 33000, 26500, '学校用バス 30人以下の額(概算)'),
  (10, 0, 33000, 12000, '乗合バス 30人以下 (営業用は一般乗合用)');

-- Other vehicles: no fixed rate; 0 so that the amount is entered by hand.
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要") VALUES
  (11, 0, 0, 0, 'その他: 金額は手入力'),
  (11, 33, 0, 0, 'その他: 金額は手入力');
WITH RECURSIVE "t"("k") AS (SELECT 1 UNION ALL SELECT "k" + 1 FROM "t" WHERE "k" < 30)
INSERT INTO "T_自動車税" ("車種区分", "積載区分", "自家用年額", "営業用年額", "摘要")
  SELECT 11, "k", 0, 0, 'その他: 金額は手入力' FROM "t" ORDER BY "k";
-- (the rows of class 11 stand in the order 0, 33, 1..30; each selects one load)

-- Camping cars, by seating class (always 0): taxed as passenger cars by
-- displacement, which this class does not ask for; the 2000cc to 2500cc
-- amount stands here (approximation).
INSERT INTO "T_自動車税" ("車種区分", "定員区分", "自家用年額", "営業用年額", "摘要") VALUES
  (16, 0, 45000, 13800, 'ｷｬﾝﾋﾟﾝｸﾞｶｰ: 2000cc超2500cc以下の額(概算)');

-- Kei vehicles, by class alone (17 軽貨物, 18 軽自動車).
INSERT INTO "T_自動車税" ("車種区分", "自家用年額", "営業用年額", "摘要") VALUES
  (17, 4000, 3000, '軽四輪 貨物'),
  (18, 7200, 5500, '軽四輪 乗用');

-- ------------------------------------------------------------------------
-- T_重量税: weight tax for 1, 2 and 3 years (private) and 1, 2 years
-- (business). Selected by 車種区分 and 重量区分 (code of the weight list);
-- kei classes 17 and 18 by class alone. Classes without an amount column in
-- the lookup (3 to 8, 11 to 13, 16) charge no weight tax and have no rows.
-- Fiscal 2008 rates: passenger cars and buses 6,300 (business 2,600) per
-- 0.5t per year; trucks and class 15 per ton of gross weight, 4,400 up to
-- 2.5t and 6,300 above (business 2,600) per year, keyed here by the weight
-- the sheet asks for (approximation for trucks); kei 4,400 (business 2,600)
-- per year. The weight class 11t以上 (code 5) is charged as 11t to 12t.
CREATE TABLE "T_重量税" (
  "ID" INTEGER PRIMARY KEY,
  "車種区分" INTEGER NOT NULL,
  "重量区分" INTEGER NOT NULL DEFAULT 0,
  "自家用1年" INTEGER,
  "自家用2年" INTEGER,
  "自家用3年" INTEGER,
  "営業用1年" INTEGER,
  "営業用2年" INTEGER,
  "摘要" TEXT
);
-- Weight codes and the upper bound of their band in tons.
CREATE TEMP TABLE "w"("code" INTEGER, "tons" REAL, "text" TEXT);
INSERT INTO "w" VALUES (6, 0.5, '～0.5t'), (7, 1, '0.5t～1t'), (8, 1.5, '1t～1.5t'),
  (9, 2, '1.5t～2t'), (10, 2.5, '2t～2.5t'), (11, 3, '2.5t～3t'), (12, 3.5, '3t～3.5t'),
  (13, 4, '3.5t～4t'), (1, 5, '4t～5t'), (14, 6, '5t～6t'), (2, 7, '6t～7t'),
  (15, 8, '7t～8t'), (3, 9, '8t～9t'), (16, 10, '9t～10t'), (4, 11, '10t～11t'),
  (5, 12, '11t以上 (11t～12tの額)');
WITH RECURSIVE "t"("k") AS (SELECT 17 UNION ALL SELECT "k" + 1 FROM "t" WHERE "k" < 35)
INSERT INTO "w" SELECT "k", "k" - 5, ("k" - 6) || 't～' || ("k" - 5) || 't' FROM "t";

-- Passenger cars (class 1) and buses (9, 10): per 0.5t of the band's upper bound.
WITH "c"("k", "n") AS (VALUES (1, '乗用'), (9, '学校用バス(概算)'), (10, '乗合バス(概算)'))
INSERT INTO "T_重量税" ("車種区分", "重量区分", "自家用1年", "自家用2年", "自家用3年",
                        "営業用1年", "営業用2年", "摘要")
  SELECT "c"."k", "code", 6300 * "u", 12600 * "u", 18900 * "u", 2600 * "u", 5200 * "u",
         "c"."n" || ' ' || "text"
  FROM (SELECT *, CAST("tons" * 2 AS INTEGER) AS "u" FROM "w"), "c"
  ORDER BY "c"."k", "tons";

-- Trucks (class 2; 14 特殊貨物 and 15 特殊普通車, approximation) per started
-- ton; the lookup merges the half-ton codes 6, 8 (and for 14, 15 also 10,
-- 12) into the next band, so those codes get no rows.
WITH "c"("k", "n", "m") AS (VALUES (2, '貨物', 0), (14, '特殊貨物', 1), (15, '特殊普通車(概算)', 1))
INSERT INTO "T_重量税" ("車種区分", "重量区分", "自家用1年", "自家用2年", "自家用3年",
                        "営業用1年", "営業用2年", "摘要")
  SELECT "c"."k", "code", "r" * "u", 2 * "r" * "u", 3 * "r" * "u", 2600 * "u", 5200 * "u",
         "c"."n" || ' ' || "text"
  FROM (SELECT *, CAST(("tons" + 0.99) AS INTEGER) AS "u",
               CASE WHEN "tons" <= 2.5 THEN 4400 ELSE 6300 END AS "r" FROM "w"), "c"
  WHERE "code" NOT IN (6, 8) AND NOT ("c"."m" = 1 AND "code" IN (10, 12))
  ORDER BY "c"."k", "tons";

-- Kei vehicles: one row per class.
INSERT INTO "T_重量税" ("車種区分", "自家用1年", "自家用2年", "自家用3年", "営業用1年",
                        "営業用2年", "摘要") VALUES
  (17, 4400, 8800, 13200, 2600, 5200, '軽貨物'),
  (18, 4400, 8800, 13200, 2600, 5200, '軽自動車');
DROP TABLE "w";

-- ------------------------------------------------------------------------
-- T_自賠責保険: compulsory insurance premiums; column "n" is the premium for
-- n months. Fiscal 2008 premiums (mainland, outside Okinawa and remote
-- islands). The 12, 13, 24, 25, 36 and 37 month figures are the published
-- ones; every other month count is interpolated linearly between them (and
-- extrapolated below 12 and above the last published count) and rounded
-- to 10 yen: an approximation of the insurers' monthly table.
-- Statements: classes 1 and 2 by 自事CD (1 private, 2 business) and 車名CD;
-- 14 and 15 by 車名CD and 積載区分 (0 to 2, 3 for above 2t); both kei classes
-- by 車名CD 17 alone (the private row first); every other class takes the
-- FIRST row of the table, the private passenger car.
CREATE TABLE "T_自賠責保険" (
  "ID" INTEGER PRIMARY KEY,
  "自事CD" INTEGER NOT NULL,
  "車名CD" INTEGER NOT NULL,
  "積載区分" INTEGER NOT NULL DEFAULT 0,
  "1" INTEGER,
  "2" INTEGER,
  "3" INTEGER,
  "4" INTEGER,
  "5" INTEGER,
  "6" INTEGER,
  "7" INTEGER,
  "8" INTEGER,
  "9" INTEGER,
  "10" INTEGER,
  "11" INTEGER,
  "12" INTEGER,
  "13" INTEGER,
  "14" INTEGER,
  "15" INTEGER,
  "16" INTEGER,
  "17" INTEGER,
  "18" INTEGER,
  "19" INTEGER,
  "20" INTEGER,
  "21" INTEGER,
  "22" INTEGER,
  "23" INTEGER,
  "24" INTEGER,
  "25" INTEGER,
  "26" INTEGER,
  "27" INTEGER,
  "28" INTEGER,
  "29" INTEGER,
  "30" INTEGER,
  "31" INTEGER,
  "32" INTEGER,
  "33" INTEGER,
  "34" INTEGER,
  "35" INTEGER,
  "36" INTEGER,
  "37" INTEGER,
  "摘要" TEXT
);
-- Values: ID, 自事CD, 車名CD, 積載区分, "1" .. "37", 摘要.
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 1, 0, 5950, 6670, 7390, 8100, 8820, 9540, 10260, 10980, 11700, 12410, 13130, 13850, 14570, 15290, 16010, 16720, 17440, 18160, 18880, 19600, 20320, 21030, 21750, 22470, 23170, 23870, 24580, 25280, 25980, 26690, 27390, 28100, 28800, 29500, 30210, 30910, 31600, '自家用乗用自動車');
INSERT INTO "T_自賠責保険" VALUES (NULL, 2, 1, 0, 5950, 6670, 7390, 8100, 8820, 9540, 10260, 10980, 11700, 12410, 13130, 13850, 14570, 15290, 16010, 16720, 17440, 18160, 18880, 19600, 20320, 21030, 21750, 22470, 23170, 23870, 24580, 25280, 25980, 26690, 27390, 28100, 28800, 29500, 30210, 30910, 31600, '営業用乗用自動車: 地域で異なるため自家用の額(概算)');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 2, 0, 6980, 8520, 10060, 11600, 13140, 14680, 16220, 17760, 19300, 20840, 22380, 23920, 25450, 26990, 28530, 30070, 31610, 33150, 34700, 36240, 37780, 39320, 40860, 42400, 43910, 45450, 46990, 48530, 50060, 51600, 53140, 54680, 56220, 57760, 59290, 60830, 62370, '自家用普通貨物 最大積載量2t以下');
INSERT INTO "T_自賠責保険" VALUES (NULL, 2, 2, 0, 8010, 10400, 12780, 15160, 17550, 19930, 22310, 24700, 27080, 29460, 31850, 34230, 36620, 39000, 41390, 43770, 46150, 48530, 50920, 53300, 55680, 58060, 60450, 62830, 65170, 67550, 69930, 72310, 74690, 77070, 79450, 81820, 84200, 86580, 88960, 91340, 93720, '営業用普通貨物 最大積載量2t以下');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 14, 0, 6980, 8520, 10060, 11600, 13140, 14680, 16220, 17760, 19300, 20840, 22380, 23920, 25450, 26990, 28530, 30070, 31610, 33150, 34700, 36240, 37780, 39320, 40860, 42400, 43910, 45450, 46990, 48530, 50060, 51600, 53140, 54680, 56220, 57760, 59290, 60830, 62370, '特殊貨物 積載未選択: 2t以下の額(概算)');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 14, 1, 6980, 8520, 10060, 11600, 13140, 14680, 16220, 17760, 19300, 20840, 22380, 23920, 25450, 26990, 28530, 30070, 31610, 33150, 34700, 36240, 37780, 39320, 40860, 42400, 43910, 45450, 46990, 48530, 50060, 51600, 53140, 54680, 56220, 57760, 59290, 60830, 62370, '特殊貨物 積載1t以下');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 14, 2, 6980, 8520, 10060, 11600, 13140, 14680, 16220, 17760, 19300, 20840, 22380, 23920, 25450, 26990, 28530, 30070, 31610, 33150, 34700, 36240, 37780, 39320, 40860, 42400, 43910, 45450, 46990, 48530, 50060, 51600, 53140, 54680, 56220, 57760, 59290, 60830, 62370, '特殊貨物 積載1t～2t');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 14, 3, 8140, 10600, 13070, 15530, 18000, 20470, 22930, 25400, 27860, 30330, 32790, 35260, 37720, 40190, 42650, 45120, 47590, 50050, 52520, 54980, 57450, 59920, 62380, 64850, 67270, 69730, 72200, 74660, 77120, 79580, 82050, 84510, 86970, 89430, 91900, 94360, 96820, '特殊貨物 積載2t超');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 15, 0, 5950, 6670, 7390, 8100, 8820, 9540, 10260, 10980, 11700, 12410, 13130, 13850, 14570, 15290, 16010, 16720, 17440, 18160, 18880, 19600, 20320, 21030, 21750, 22470, 23170, 23870, 24580, 25280, 25980, 26690, 27390, 28100, 28800, 29500, 30210, 30910, 31600, '特殊普通車: 額が手元にないため自家用乗用の額(概算)');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 15, 1, 5950, 6670, 7390, 8100, 8820, 9540, 10260, 10980, 11700, 12410, 13130, 13850, 14570, 15290, 16010, 16720, 17440, 18160, 18880, 19600, 20320, 21030, 21750, 22470, 23170, 23870, 24580, 25280, 25980, 26690, 27390, 28100, 28800, 29500, 30210, 30910, 31600, '特殊普通車: 同上(概算)');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 15, 2, 5950, 6670, 7390, 8100, 8820, 9540, 10260, 10980, 11700, 12410, 13130, 13850, 14570, 15290, 16010, 16720, 17440, 18160, 18880, 19600, 20320, 21030, 21750, 22470, 23170, 23870, 24580, 25280, 25980, 26690, 27390, 28100, 28800, 29500, 30210, 30910, 31600, '特殊普通車: 同上(概算)');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 15, 3, 5950, 6670, 7390, 8100, 8820, 9540, 10260, 10980, 11700, 12410, 13130, 13850, 14570, 15290, 16010, 16720, 17440, 18160, 18880, 19600, 20320, 21030, 21750, 22470, 23170, 23870, 24580, 25280, 25980, 26690, 27390, 28100, 28800, 29500, 30210, 30910, 31600, '特殊普通車: 同上(概算)');
INSERT INTO "T_自賠責保険" VALUES (NULL, 1, 17, 0, 5770, 6350, 6920, 7500, 8070, 8650, 9220, 9790, 10370, 10940, 11520, 12090, 12670, 13240, 13820, 14390, 14960, 15540, 16110, 16690, 17260, 17830, 18410, 18980, 19540, 20100, 20670, 21230, 21790, 22350, 22920, 23480, 24040, 24600, 25170, 25730, 26280, '軽自動車(軽貨物・軽乗用共通) 自家用');
INSERT INTO "T_自賠責保険" VALUES (NULL, 2, 17, 0, 5770, 6350, 6920, 7500, 8070, 8650, 9220, 9790, 10370, 10940, 11520, 12090, 12670, 13240, 13820, 14390, 14960, 15540, 16110, 16690, 17260, 17830, 18410, 18980, 19540, 20100, 20670, 21230, 21790, 22350, 22920, 23480, 24040, 24600, 25170, 25730, 26280, '軽自動車(軽貨物・軽乗用共通) 営業用');

-- ------------------------------------------------------------------------
-- T_預り法定費用: statutory fees the dealer collects and pays on (stamp
-- duties and prefecture fees), one row per fee in "ID" order; the program
-- uses the rows by position: 1 預り登録検査費用, 2 預り車庫提出費用,
-- 4 預り下取費用 (rows 3 and 5 are read but not shown). Amounts per class
-- column, whole yen. Fiscal 2008 stamp duties: transfer registration 500,
-- new registration and inspection taken as 2,100 (approximation, by
-- vehicle); the garage certificate 2,600 is a typical prefecture's
-- application and sticker fee (they differ by prefecture); kei vehicles
-- pay no registration stamp duty and only the 500 sticker where required.
CREATE TABLE "T_預り法定費用" (
  "ID" INTEGER PRIMARY KEY,
  "費用名" TEXT NOT NULL,
  "中古車・乗用車" INTEGER, "中古車・小貨物" INTEGER, "中古車・軽四輪" INTEGER,
  "中古車・軽貨物" INTEGER, "中古車・特殊貨物" INTEGER, "中古車・特殊乗用" INTEGER,
  "中古車・ｷｬﾝﾋﾟﾝｸﾞ" INTEGER, "中古車・バス" INTEGER,
  "新車・乗用車" INTEGER, "新車・小貨物" INTEGER, "新車・軽四輪" INTEGER,
  "新車・軽貨物" INTEGER, "新車・特殊貨物" INTEGER, "新車・特殊乗用" INTEGER,
  "新車・ｷｬﾝﾋﾟﾝｸﾞ" INTEGER, "新車・バス" INTEGER
);
--                         used: 乗用 小貨物 軽四輪 軽貨物 特殊貨物 特殊乗用 ｷｬﾝﾋﾟﾝｸﾞ バス | new: the same
INSERT INTO "T_預り法定費用" VALUES
  (1, '預り登録検査費用', 500, 500, 0, 0, 500, 500, 500, 500,
                          2100, 2100, 0, 0, 2100, 2100, 2100, 2100),
  (2, '預り車庫提出費用', 2600, 2600, 500, 500, 2600, 2600, 2600, 2600,
                          2600, 2600, 500, 500, 2600, 2600, 2600, 2600),
  (3, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (4, '預り下取費用', 500, 500, 0, 0, 500, 500, 500, 500,
                      500, 500, 0, 0, 500, 500, 500, 500),
  (5, '(予備)', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

COMMIT;
