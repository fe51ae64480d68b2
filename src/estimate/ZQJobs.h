// The estimate sheet's jobs on the estimate database ZQD97.db: the next
// estimate number, the deletion of an estimate's detail rows, and the venue
// fee memory (tables M運送費 and M手数料). Both modes of the sheet call these.
//
// Each job opens the database into ModuleZQ::DB97, works, and closes it on
// every path; a job that writes several rows does so in one transaction, so
// a failure leaves nothing half-written. A database that cannot be opened
// (missing, damaged or locked file) makes a job do nothing and show nothing.
// A failure after the open shows the job's message in an exclamation box
// under the program's title.
#pragma once

#include "estimate/ModuleZQ2.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace ZQJobs {

// The highest estimate number stored in ZQ見積 (numbers of 0 and below are
// not counted), or 0 when there is none; the caller adds 1 to number a new
// estimate. nullopt when the number could not be read: silently when the
// database cannot be opened, with the message "管理番号取得に失敗しました！
// (ErrNo:1002 GetACNO Err)" when the read fails. A caller must never number
// an estimate after nullopt.
std::optional<int32_t> GetACNO();
// The same on an open connection (inside a caller's transaction); throws
// db::Error or vb::Error on failure and shows nothing.
int32_t GetACNO(db::Database& d);

// Deletes the estimate's rows from ZQ顧客, D下取, D費用, D仕様, D装備, D加修,
// D画像 and D区分 (when the database has that table), all or none. True when they are gone (also when there
// were none); false when the database cannot be opened or the deletion failed, and nothing is deleted then.
// Shows nothing.
[[nodiscard]] bool MeisaiDataDel(const int32_t& id);
// The same deletion on an open connection, for a save that runs it in its
// own transaction; throws db::Error on failure.
void MeisaiDataDel(db::Database& d, int32_t id);

// ---- An estimate's classes (table D区分). A ZQD97.db made before the table
// existed has none: its estimates then keep no classes, and everything else
// works as before.

// Whether the database holds the table D区分.
bool hasKubunTable(db::Database& d);
// Removes the estimate's D区分 rows; nothing without the table (or a table
// without MID, whose rows belong to no estimate). Throws db::Error on failure.
void KubunDel(db::Database& d, int32_t id);
// Writes the estimate's classes as its one D区分 row (after KubunDel), in
// the columns the table has; nothing without the table. Throws on failure.
void writeKubun(db::Database& d, int32_t id, const ModuleZQ2::KubunRec& k);
// The classes stored for the estimate: its first D区分 row, nullopt when it
// has none or the database has no such table (or a table without MID).
// `unreadable` names the fields (numbered as ModuleZQ2::kubunField) that
// could not be read: a column the table lacks, a value that is not a whole
// number within 16 bits (Null is one only for a choice: none chosen), a code
// ModuleZQ2::kubunCodeReadable refuses; each of those holds its default.
// Throws on a read failure.
struct KubunRow {
  ModuleZQ2::KubunRec kubun;
  std::vector<int> unreadable;
};
std::optional<KubunRow> readKubunRow(db::Database& d, int32_t id);
// readKubunRow's classes alone.
std::optional<ModuleZQ2::KubunRec> readKubun(db::Database& d, int32_t id);

// readKubun on a connection of its own (as the estimate's load has), for the
// stored-estimate sheet. `ok` is false when the database could not be opened
// or read; nothing is shown.
struct StoredKubun {
  bool ok = false;
  std::optional<ModuleZQ2::KubunRec> kubun;
  std::vector<int> unreadable;  // as KubunRow's
};
StoredKubun LoadKubun(int32_t id);

// The fee remembered for a venue: the row whose 会場名 is the venue
// (trimmed of half-width blanks, letter case ignored), else the first row in
// table order whose 会場名 contains it (the venue's characters taken
// literally). 0 when the venue is blank, nothing matches, or the database
// cannot be opened. On a failure, including a matching row without a fee:
// the message "運送費の取得に失敗しました！(ErrNo:1104 GetYusouRyou Err)" or
// "手数料の取得に失敗しました！(ErrNo:1103 GetTesuRyou Err)", and 0.
int32_t GetYusouRyou(QString venue);  // M運送費.運送費
int32_t GetTesuRyou(QString venue);   // M手数料.手数料

// Remembers a fee for a venue (trimmed): edits the venue's row (the first in
// table order when there are several), or adds one when there is none. True
// when stored; false when the venue is blank or the database cannot be
// opened, and on a failure, after the message "運送費の保存に失敗しました！
// (ErrNo:1106 SaveYusouRyou Err)" or "手数料の保存に失敗しました！(ErrNo:1102
// SaveTesuRyou Err)"; nothing is changed then.
bool SaveYusouRyou(QString venue, const int32_t& fee);  // M運送費
bool SaveTesuRyou(QString venue, const int32_t& fee);   // M手数料

}  // namespace ZQJobs
