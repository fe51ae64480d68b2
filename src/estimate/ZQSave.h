// Saving the current estimate (ModuleZQ::MitsumoriRec) into the estimate
// database ZQD97.db under one estimate number, and the lot's picture file.
//
// A save is one transaction on one connection: the estimate's old detail
// rows are deleted, the header row of ZQ見積 is added or edited, and one row is added to each
// of D費用, D装備, D仕様, D加修, ZQ顧客 and D下取 (D画像 rows are deleted and
// none is added), and the estimate's classes replace its D区分 row. A save of a stored estimate never erases
// what it does not write: each new detail row takes over, from the estimate's first stored row of its table,
// every column that the record does not hold (the customer's other data and
// billing columns, cost lines 10 to 17, ...), and the header's MEMO, which
// the record never holds, is left as stored. A new estimate starts from
// empty detail rows. A new estimate's picture file is written beside its
// place first and put in place once the rows are committed, so that no
// picture is ever left that no estimate names. Any failure undoes all of
// it (rows and picture file) and shows "各データ書き込みに失敗しました！
// (ErrNo:1082 puf_SaveZQ Err)", with a second line "データフォルダー <folder>
// に書き込めません。" where the program folder cannot be written.
//
// The caller gathers the sheet into the record first; the save takes the
// record as it is. The estimate's classes (the sheet's choices and the codes
// its statutory costs were computed from) are written in the same
// transaction, as the estimate's one D区分 row.
#pragma once

#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "platform/vb.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ZQSave {

// Which sheet saves: a stored estimate keeps the picture path it was loaded
// with; a new estimate writes the captured picture beside the program and
// records its path.
enum class SaveMode { Stored, New };

// The full path of a new estimate's picture file: the program folder, "ZQ",
// the trimmed 第回 and the trimmed 出品NO formatted with "000000", then "."
// and the estimate's number before ".Jpg" (ZQ512000123.42.Jpg): one lot
// captured for two estimates gives two files, and no estimate's picture is
// ever replaced by another's. (Stored estimates keep the names they were
// stored with, ZQ512000123.Jpg among them.)
// Both name parts come from the lot page, so every character other than a
// letter or a digit (of any script), "-" and "_" becomes "_": the file
// always lies in the program folder. Each part is then cut to at most
// kMaxNamePartBytes bytes of UTF-8 (between two characters), so that an
// overlong page field still gives a name the file system takes.
//
// Two lots whose parts that rule makes equal must not share a file: a part
// that it changed or cut is followed by "." and kNameDigestChars hex digits
// of a digest of its original text ("5/12" gives "5_12.<digest>", while
// "5_12" stays "5_12"). When both parts are empty (a login page was
// captured) the name is "ZQ.<estimateId>.Jpg". The confinement never gives
// a ".", so a name with a digest never equals one made of unchanged parts.
// Reads MitsumoriRec; changes nothing.
QString GetGazouFName(int32_t estimateId = 0);

inline constexpr int kNameDigestChars = 8;

// Whether a file name (without folder) is the form of a picture staged for
// a save, "." + a name GetGazouFName gives + ".new-" + six letters or digits,
// which a save killed half way leaves behind. (A moved-aside old picture,
// ".<name>.old-XXXXXX", may be a stored estimate's only picture: it never
// has this form.)
bool isStagedPictureName(const QString& fileName);

// The picture file name (without folder) that a staged picture's name
// stands for (".ZQ1.Jpg.new-AbCdEf" gives "ZQ1.Jpg"); empty when the name
// is not of the staged form.
QString stagedPictureTarget(const QString& fileName);

inline constexpr int kMaxNamePartBytes = 64;

// For tests that end a save part way: called during a save of a new
// estimate with "staged" (the picture written beside its place), "rows"
// (every row written, not committed), "committed" and "placed" (the picture
// in place). Empty (the default): nothing is called.
using StepHook = std::function<void(const char* step)>;
void setStepHook(StepHook hook);

// The name part rule above, on its own: each character that is not a letter,
// a digit, "-" or "_" becomes one "_"; the result ends before the character
// that would take it beyond kMaxNamePartBytes bytes of UTF-8.
QString confineNamePart(const QString& s);

// Writes `picture` to GetGazouFName(estimateId) as a Windows bitmap, without
// loss, whatever the name's ".Jpg" says (readers load the file by its
// content); a picture over picture::kMaxStoredPixels is first scaled down to
// that many pixels, its aspect kept,
// through a temporary file in the same folder, synced to the disk and then
// renamed, so an old file, read-only or not, is replaced whole (a temporary
// file is removed on every path that fails), and sets MitsumoriRec.見積.画像ファイル名 to that path. A null
// picture writes nothing and leaves an old file as it is; the path is set all the same and the result is
// true. False when the file could not be written; the old file then stays as it was.
bool SaveGazou(const QImage& picture, int32_t estimateId = 0);

// Saves MitsumoriRec under estimate number `id` (ZQ見積.ID and every detail
// row's MID), as described at the top. In SaveMode::New `picture` is the
// captured picture, written as SaveGazou does, staged before the rows and
// put in place after their commit (a picture that had to be scaled down is
// followed, once the save went through, by the information
// "画像が大きいため縮小して保存しました。"; one that could not take its
// place after the commit, which only a folder changed meanwhile causes, by
// "見積は保存しましたが、画像ファイル <name> を書き込めませんでした。", the
// estimate being stored);
// SaveMode::Stored ignores it. SaveMode::New only ever adds an estimate: a
// number that is already stored fails the save with kNumberTakenMessage
// (nothing changed), so the caller must take a fresh number before saving
// again. In SaveMode::New the detail rows start empty: rows left under the
// number are removed and none of their columns is kept.
//
// Header texts are trimmed of half-width blanks and stored as Null when
// nothing is left; a start price (スタート価格) that is not blank is first
// rewritten in the record with "###,###,###"; every amount is stored as its
// number (見積スタート価格 included). Detail names are stored as they are
// when not empty (Null when empty); detail amounts always.
//
// True when the estimate is stored. False, and nothing changed, when `id` is
// below 1 (silently), or after the 1082 message when the database cannot be
// opened or any step fails; the record is then as it was before the call.
// The message of a new estimate whose number another writer has stored
// ("%1" the number).
extern const char* const kNumberTakenMessage;

//
// `classes` replaces the estimate's D区分 row. Without it a stored estimate
// keeps the row it has and a new estimate gets none. A database without the
// table D区分 saves everything else as before.
bool puf_SaveZQ(const int32_t& id, SaveMode mode = SaveMode::Stored, const QImage& picture = QImage(),
                const std::optional<ModuleZQ2::KubunRec>& classes = std::nullopt);

// What a save of `rec` writes into the header row and the detail rows,
// column by column ("table.column" and its value), the estimate's number
// left out: two records whose saves would store the same give equal values.
// (The stored columns a save of a stored estimate keeps, and the picture
// file, are not part of it.)
struct SavedValues {
  QStringList columns;
  std::vector<vb::Variant> values;
  bool operator==(const SavedValues&) const = default;
};
SavedValues savedValues(const ModuleZQ::MitsumoriType& rec);

}  // namespace ZQSave
