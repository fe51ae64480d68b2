// The page layouts of the estimate print: the layout item, the two layout
// databases (ZQdataM.db the customer copy, ZQdata.db the office copy, each
// with the header table DATA基本 and the item table 印刷設定), the data items
// of the print-data file and the user items of the company block.
//
// No widgets here: the layout printer form moves these values between its
// grids and boxes and these procedures.
#pragma once

#include "platform/database.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace grid {
class GridModel;
}

namespace LayoutModel {

// ------------------------------------------------------------ layout item

// Designer grid columns.
enum LayoutCol : int {
  kColCheck = 0,   // "印刷": "True", "False" or empty
  kColTop = 1,     // "上" mm
  kColLeft = 2,    // "左" mm
  kColHeight = 3,  // "高さ" mm (character height of texts)
  kColWidth = 4,   // "幅" mm
  kColText = 5,    // "文字"
  kColKind = 6,    // "コマンド": kind number
  kColItem = 7,    // "データ項目": item number
  kColSpare = 8,   // not stored
  kColArreng = 9,  // "Arreng": digit cells when 1 or more
  kLayoutCols = 10
};

// Item kinds.
enum Kind : int16_t { kTitle = 1, kNumData = 2, kLine = 3, kBox = 4, kUserItem = 5, kData = 6, kPic = 7 };

// One item of a layout: one designer grid row, every cell as text.
struct LayoutItem {
  std::array<QString, kLayoutCols> cells;
  const QString& cell(int c) const { return cells[static_cast<size_t>(c)]; }
  QString& cell(int c) { return cells[static_cast<size_t>(c)]; }
  bool operator==(const LayoutItem&) const = default;
};
using Layout = std::vector<LayoutItem>;

// The designer's lists and column titles.
inline const QString kKindList =
    QStringLiteral("#1;Title|#2;NumData|#3;Line|#4;Box|#5;ﾕｰｻﾞｰ項目|#6;Data|#7;Pic");
inline const QString kUserItemList = QStringLiteral(
    "#1;自店名|#2;郵便番号|#3;住所|#4;代表者名|#5;電話番号|#6;FAX番号|#7;銀行名|#8;支店名|"
    "#9;当座普通|#10;名義人|#11;口座番号");
// "印刷", "上", "左", "高さ", "幅", "文字", "コマンド", "データ項目", "", "Arreng".
const std::array<QString, kLayoutCols>& columnTitles();

// The layout of a designer grid: rows 1 to the last, every column (missing
// columns empty).
Layout layoutFromGrid(const grid::GridModel& g);
// Writes the items into grid rows 1.., adding rows as needed, as loading
// into the designer does (rows below the last item keep their cells).
void layoutToGrid(const Layout& items, grid::GridModel& g);

// ------------------------------------------------------------- databases

// A layout database, print data, company database or one of their tables is
// missing or damaged. what() is the Japanese message naming it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The layout database of a copy: "ZQdataM.db" for OpMode 0 (customer copy),
// "ZQdata.db" for 1 (office copy), in the program folder.
QString layoutDbName(int16_t opMode);
QString layoutDbPath(int16_t opMode);

// The layout header (DATA基本): each column trimmed, nullopt for Null. The
// form puts each text that is not empty into its box (the two margins even
// when empty); a box whose column is nullopt keeps what it shows.
struct Header {
  int32_t DID = 0;
  std::optional<QString> NM, DBNM, DBDir, 用紙, 用紙方向, PrnNM, mUE, MLeft;
};

// The header boxes of the form, as written by "基本更新": an empty box
// leaves its column as it was.
struct HeaderBoxes {
  QString NM, DBNM, DBDir, 用紙, 用紙方向, PrnNM, mUE, MLeft;
};

// A layout name of the name box: Trim(NM) and its DID.
struct LayoutName {
  QString name;
  int32_t DID = 0;
};

// A layout row that did not convert at saving: its grid row and why.
struct RowError {
  int row = 0;
  QString message;  // Japanese, names the row
};

// The open layout database of one copy, kept open while the layout printer
// is open. The constructor checks that the file and both tables are there
// (FileError naming what is missing).
class LayoutDb {
 public:
  explicit LayoutDb(const QString& path);
  static std::unique_ptr<LayoutDb> open(int16_t opMode);
  ~LayoutDb();

  const QString& path() const;
  db::Database& database();

  // Every header row's trimmed name and DID, in stored order.
  std::vector<LayoutName> shosikiNames();
  // The header row with that DID; nullopt when there is none.
  std::optional<Header> loadHeader(int32_t did);
  // Writes the boxes into the header row DID 1 (added when missing).
  void saveHeader(const HeaderBoxes& boxes);

  // Every stored item, in stored order: 印刷 as "True"/"False" (1/0 stored),
  // numbers in their shortest text (12.5, 30), Null columns as empty cells,
  // 文字 as stored. DID is not read; column 8 stays empty.
  Layout loadItems();

  // Checks every row first (the first row whose cells do not convert is
  // returned and nothing changes); then, in one transaction, deletes every
  // stored item and adds the valid rows in order (上 > 0, 左 > 0, 高 >= 0,
  // 幅 >= 0), each with DID `did`. Throws db::Error when the database fails
  // (rolled back: the stored layout stays as it was).
  // `firstRow` is the grid row number of items[0] (for the message).
  std::optional<RowError> saveItems(const Layout& items, int32_t did, int firstRow = 1);

 private:
  std::unique_ptr<db::Database> db_;
};

// One layout row converted as saving stores it, or the reason it does not
// convert. `skip` is true for a row with a position <= 0 or a negative size.
struct StoredItem {
  bool 印刷 = false;
  double 上 = 0, 左 = 0, 高 = 0, 幅 = 0;
  QString 文字;     // trimmed; stored as Null when empty
  int16_t Com = 0;  // stored as Null when 0 or less
  int16_t fPoj = 0;
  int32_t 印刷方向 = 0;
  bool skip = false;
};
// Throws vb::Error (13 type mismatch: a check cell other than True/False or
// a number; 6 overflow: a number beyond its range).
StoredItem convertForSave(const LayoutItem& item);

// The check cell's text as a Boolean: "True"/"False" in any letter case, or
// a number (0 is False). Anything else raises type mismatch (vb::Error 13).
bool cellToBool(const QString& s);

// -------------------------------------------------------------- data items

// "ZQData.vsg" in the program folder.
QString printDataPath();
// Loads the print data whole into `g`, its row 0 (the items' names) as the
// column headers; FileError naming the file when it is missing or of
// another format.
void loadPrintData(grid::GridModel& g);
// "#1;<title 1>|#2;<title 2>|...|#<cols-1>;<title>|" from row 0.
QString dataItemList(const grid::GridModel& g);

// ------------------------------------------------------------- user items

constexpr int kUserItems = 11;
// User item n (1..11) at index n; index 0 unused.
using UserItems = std::array<QString, kUserItems + 1>;
// The item names: 自店名, 郵便番号, 住所, 代表者名, 電話番号, FAX番号, 銀行名,
// 支店名, 当座普通, 名義人, 口座番号 (index n).
const UserItems& userItemNames();
// "Tovra.db" in the program folder.
QString companyDbPath();
// The eleven texts from the first row of T_基本設定 (all empty when the table
// has no row). FileError naming Tovra.db or T_基本設定 when either is missing
// or damaged.
UserItems loadUserItems();
UserItems loadUserItems(db::Database& tovra);
// Fills the company grid FGridKO: 12 rows, "項目" in (0, 0) and "内　容" in
// (0, 1) with width 4500 twips, names in column 0 and texts in column 1 of
// rows 1 to 11; row 0 and column 0 are its headers.
void userItemsToGrid(const UserItems& items, grid::GridModel& g);
// The texts back from such a grid (row n, column 1).
UserItems userItemsFromGrid(const grid::GridModel& g);

}  // namespace LayoutModel
