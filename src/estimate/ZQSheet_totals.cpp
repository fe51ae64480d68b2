// The sheet's totals: the boxes are read, the arithmetic of ZQSheetCalc
// runs, and the results go back into the boxes.
#include "estimate/ZQSheet.h"

#include "core/ModuleZQ.h"
#include "estimate/ZQSheetCalc.h"
#include "platform/msgbox.h"

#include <vector>

using ModuleZQ::MitsumoriRec;

// The message names the total that could not be computed, taken from the exception or from the
// grid's page title.
void ZQSheet::showOverflow(const QString& total) {
  ui::msgBox(QStringLiteral("「%1」が計算できる金額（約21億円）を超えるため、合計を計算できません。\n"
                            "金額を確かめてください。")
                 .arg(total),
             ui::vbOKOnly + ui::vbExclamation);
}

// Reads each input array only up to its own size in TotalsIn, then adds ImNM[10] and the tax rate
// of MitsumoriRec. On overflow nothing is written and it returns false. Otherwise each page total
// goes to its own box and to its line in the 見積 column: ImNSyo9 fills ImNSyo[9] and ImNM[6]. The
// grand total also goes into MitsumoriRec.
bool ZQSheet::GoukeiKeisan() {
  ZQSheetCalc::TotalsIn in;
  for (size_t i = 0; i < in.ImNSyo.size(); ++i) in.ImNSyo[i] = ImNSyo[i]->value();
  for (size_t i = 0; i < in.ImNZei.size(); ++i) in.ImNZei[i] = ImNZei[i]->value();
  for (size_t i = 0; i < in.ImNHika.size(); ++i) in.ImNHika[i] = ImNHika[i]->value();
  for (size_t i = 0; i < in.ImNSZ.size(); ++i) in.ImNSZ[i] = ImNSZ[i]->value();
  for (size_t i = 0; i < in.ImNM.size(); ++i) in.ImNM[i] = ImNM[i]->value();
  in.ImNM10 = ImNM[10]->value();
  in.rate = MitsumoriRec.税金.消費税率;
  ZQSheetCalc::TotalsOut o;
  try {
    o = ZQSheetCalc::Totals(in);
  } catch (const ZQSheetCalc::AmountOverflow& e) {
    showOverflow(e.total());
    return false;
  }
  ImNSyo[9]->setValue(o.ImNSyo9);
  ImNM[6]->setValue(o.ImNSyo9);
  ImNSZ[6]->setValue(o.ImNSZ6);
  ImNZei[4]->setValue(o.ImNZei4);
  ImNM[7]->setValue(o.ImNZei4);
  ImNHika[5]->setValue(o.ImNHika5);
  ImNM[8]->setValue(o.ImNHika5);
  ImNSZ[7]->setValue(o.ImNSZ7);
  ImNM[9]->setValue(o.ImNSZ7);
  ImNM[11]->setValue(o.ImNM11);
  MitsumoriRec.見積.支払総額 = o.ImNM11;
  return true;
}

bool ZQSheet::lineTaxKeisan(int16_t k) {
  if (k >= 2 && k <= 6)
    ImNSZ[k]->setValue(ZQSheetCalc::lineTax(ImNM[k]->value(), MitsumoriRec.税金.消費税率));
  return GoukeiKeisan();
}

namespace {

// The amount texts of a line grid, rows 1 on.
std::vector<QString> amountTexts(const grid::Grid* g) {
  std::vector<QString> texts;
  for (int r = 1; r < g->rows(); ++r) texts.push_back(g->text(r, 2));
  return texts;
}

}  // namespace

// Grid i feeds summary row 3 + i: grid 0 feeds 装備品金額, grid 1 feeds 仕様金額 and grid 2 feeds 加修. An i
// outside 0 to 2 only recomputes the totals.
bool ZQSheet::gridGoukeiKeisan(int16_t i) {
  if (i < 0 || i > 2) return GoukeiKeisan();
  grid::Grid* g = vsF[i];
  const std::vector<QString> texts = amountTexts(g);
  try {
    const ZQSheetCalc::GridTotal t = ZQSheetCalc::gridSum(texts, MitsumoriRec.税金.消費税率);
    ImNM[3 + i]->setValue(t.sum);
    ImNSZ[3 + i]->setValue(t.tax);
  } catch (const ZQSheetCalc::AmountOverflow&) {
    showOverflow(g->accessibleName());
    return false;
  }
  return GoukeiKeisan();
}

// Checks all three grids for overflow without writing their sums, and names the first grid that
// fails by its page title. Only when all three pass are the totals computed.
bool ZQSheet::checkTotals() {
  for (const grid::Grid* g : vsF) {
    try {
      (void)ZQSheetCalc::gridSum(amountTexts(g), MitsumoriRec.税金.消費税率);
    } catch (const ZQSheetCalc::AmountOverflow&) {
      showOverflow(g->accessibleName());
      return false;
    }
  }
  return GoukeiKeisan();
}
