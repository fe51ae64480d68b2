/*
 * The constructor names the window after its mode, builds the controls and connects their
 * handlers. formLoad fills the class, maker and staff lists and then resets the tax class codes.
 * Each list procedure hands its control to the shared SheetLists routine.
 */
#include "estimate/ZQSheet.h"

#include "estimate/ModuleZQ2.h"
#include "estimate/SheetLists.h"

const std::array<const char*, 9> ZQSheet::kHiyouNames = {"登録届出費用", "車庫証明費用",  "下取諸費用",
                                                         "査定料",       "納車費用",      "代書料",
                                                         "所有権解除費", "指定ﾅﾝﾊﾞｰ取得", "字光ﾅﾝﾊﾞｰ"};

ZQSheet::ZQSheet(Mode mode, QWidget* parent) : forms::Form(parent), mode_(mode) {
  setObjectName(mode == Mode::New ? "frmZQ" : "frmZQ2");
  // The controls must exist before connectEvents wires their signals, because every control member
  // is nullptr until build runs.
  build();
  connectEvents();
}

void ZQSheet::formLoad() {
  // The lists, in the order classes, makers, staff; then the class codes.
  SetKubunCombo();
  SetMakerCombo();
  SetTantouCombo();
  ModuleZQ2::resetZeiKubun();
}

void ZQSheet::SetKubunCombo() { SheetLists::SetKubunCombo(Combo1); }
void ZQSheet::SetTantouCombo() { SheetLists::SetTantouCombo(*Combo2); }
void ZQSheet::SetMakerCombo() { SheetLists::SetMakerCombo(*cmbメーカー名); }
void ZQSheet::SetAishouCombo(int32_t makerId) { SheetLists::SetAishouCombo(*cmb愛称, makerId); }
void ZQSheet::AddTantousha(const QString& name) { SheetLists::AddTantousha(name, *Combo2); }
