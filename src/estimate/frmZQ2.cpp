/*
 * Shows and saves a stored estimate under the number in ACwId. formLoad runs the base load, the
 * record read and the class read inside guarded. A load that is not Found, or classes that cannot
 * be read, leave `loaded` at NotFound or Failed. After guarded returns, either case is reported
 * and the sheet unloads. Only a complete load shows the estimate, applies its stored classes,
 * computes the totals and marks the sheet as saved.
 */
#include "estimate/frmZQ2.h"

#include "core/ModuleZQ.h"
#include "estimate/ZQJobs.h"
#include "platform/msgbox.h"

const char* const frmZQ2::kServiceName = "オークション";

frmZQ2::frmZQ2(QWidget* parent) : ZQSheet(Mode::Stored, parent) {
  setWindowTitle(QString::fromUtf8(kServiceName) + QStringLiteral("見積内容確認"));
}

void frmZQ2::formLoad() {
  ModuleZQ::LoadResult loaded = ModuleZQ::LoadResult::Failed;
  const bool ran = guarded("Form_Load", [&] {
    Text2->setText(QString::number(ACwId));
    ZQSheet::formLoad();  // lists, then the class defaults
    loaded = ModuleZQ::puf_LoadZQData(ACwId);
    if (loaded != ModuleZQ::LoadResult::Found) return;
    const ZQJobs::StoredKubun classes = ZQJobs::LoadKubun(ACwId);
    if (!classes.ok) {
      // A class read that fails counts as a failed load, like a record read error.
      loaded = ModuleZQ::LoadResult::Failed;
      return;
    }
    DispMitsumori();
    keepShownMaker();
    // The classes it was computed with: opening looks nothing up again.
    takeStoredKubun(classes.kubun, classes.unreadable);
    GoukeiKeisan();
    keepAsSaved();
  });
  if (!ran) {
    unload();  // the error has been shown; a half-shown estimate stays closed
    return;
  }
  if (loaded == ModuleZQ::LoadResult::NotFound) {
    ui::msgBox(QStringLiteral("管理番号 %1 の見積データが見つかりません！").arg(ACwId),
               ui::vbOKOnly + ui::vbExclamation);
    unload();
  } else if (loaded == ModuleZQ::LoadResult::Failed) {
    ui::msgBox(QStringLiteral("見積データの読み込みに失敗しました！(管理番号 %1)").arg(ACwId),
               ui::vbOKOnly + ui::vbExclamation);
    unload();
  }
}

void frmZQ2::Command2_Click() { saveAndPrint(ACwId, ZQSave::SaveMode::Stored); }
