#include "estimate/frmZQ.h"

#include "core/ModuleZQ.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/ZQJobs.h"
#include "platform/msgbox.h"

#include <limits>

using ModuleZQ::MitsumoriRec;
using ModuleZQ::NewMitsumoriID;

const char* const frmZQ::kNoNumberMessage = "管理番号が取得できないため、保存できません。";

frmZQ::frmZQ(QWidget* parent) : ZQSheet(Mode::New, parent) { setWindowTitle(QStringLiteral("見積")); }

void frmZQ::formLoad() {
  guarded("Form_Load", [&] { takeNumber(); });
}

void frmZQ::showEvent(QShowEvent* e) {
  ZQSheet::showEvent(e);  // loads the sheet when it is not loaded yet
  if (!activated_ && !isUnloaded()) guarded("Form_Activate", [&] { Form_Activate(); });
}

bool frmZQ::takeNumber() {
  const std::optional<int32_t> last = ZQJobs::GetACNO();
  if (!last || *last == std::numeric_limits<int32_t>::max()) {
    NewMitsumoriID = 0;
    Text2->clear();
    return false;
  }
  NewMitsumoriID = *last + 1;
  Text2->setText(QString::number(NewMitsumoriID));
  return true;
}

void frmZQ::Form_Activate() {
  const bool first = !activated_;
  activated_ = true;
  takeNumber();
  const QString venue = vb::Trim(MitsumoriRec.見積.会場);
  if (!venue.isEmpty()) {
    ImNM[1]->setValue(ZQJobs::GetTesuRyou(venue));
    ImNM[0]->setValue(ZQJobs::GetYusouRyou(venue));
  }
  // The trade-in's inspection date stays as the user left it.
  if (first) SetMakerCombo();
  SetTantouCombo();
  ModuleZQ2::resetZeiKubun();
  if (first) SetKubunCombo();
  // The codes are back at their defaults: no list shows a choice and no
  // button stays down that the costs are not computed from.
  for (QComboBox* c : Combo1) c->setCurrentIndex(-1);
  showClassButtons();
  SetHaikiKubun();
  SetHouteiHiyou();
  GoukeiKeisan();
  // The lot as the sheet now shows it (after a save: the estimate as
  // stored, with the classes back at their defaults) is no work to lose.
  keepAsSaved();
}

void frmZQ::showClassButtons() {
  const auto& k = ModuleZQ2::ZeiKubun;
  for (int16_t i = 0; i < 2; ++i) {
    SSR自事[i]->setValue(k.自事区分 == i + 1);
    SSR貨客[i]->setValue(k.貨客区分 == i);
  }
}

void frmZQ::Command2_Click() {
  // The number is taken again at every press: another writer (a second copy
  // of the program on the same folder) may have stored the one shown.
  if (!takeNumber()) {
    ui::msgBox(QString::fromUtf8(kNoNumberMessage), ui::vbOKOnly + ui::vbExclamation);
    return;
  }
  const SaveResult saved = saveAndPrint(NewMitsumoriID, ZQSave::SaveMode::New, Pic[1]->picture());
  if (saved == SaveResult::NotSaved) return;  // what was typed stays, the number too
  // The estimate is stored: the sheet moves on to the next number whatever
  // its print data did; the sheet becomes active again only after the menu.
  takeNumber();
  if (saved == SaveResult::Printed) Form_Activate();
}
