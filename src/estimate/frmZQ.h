// The estimate sheet for a new estimate. The capture gives it the lot's
// picture (which loads it), fills the record and the lot's captions and
// price boxes, and shows it modally; the customer page (見積先) is in front.
//
// Its load only takes the number: the highest stored estimate number plus
// 1, into ModuleZQ::NewMitsumoriID and the number box. Everything that
// depends on the lot is done by its activation procedure (Form_Activate),
// which runs where the sheet becomes active: when it is first shown and
// when its print menu has closed; never on a mere change of window focus.
// A number that cannot be read leaves the sheet without one: it cannot
// save until a number has been taken.
//
// "印刷(保存)" saves the estimate under the sheet's number with the lot's
// picture file, writes the print data and shows the print menu; when the
// menu closes the sheet becomes active again and shows the next number.
#pragma once

#include "estimate/ZQSheet.h"

class frmZQ : public ZQSheet {
 public:
  explicit frmZQ(QWidget* parent = nullptr);

  // Prepares the sheet for the lot, in this order: the next number; the
  // fees remembered for the lot's venue (both boxes, 0 when none; nothing
  // without a venue); the maker list (first activation only); the staff
  // list (every time); the class codes back to their defaults; the class
  // lists filled (first activation only) and cleared of any choice, and the
  // 自事 and 貨客 buttons showing the default codes, so that what they show
  // agrees with the codes; the vehicle and displacement
  // class from the lot's displacement; the statutory costs; the totals.
  void Form_Activate();

  // Takes the next number into NewMitsumoriID and the number box. False,
  // with NewMitsumoriID 0 and the box empty, when the number could not be
  // read (the lookup has said why when it could read nothing).
  bool takeNumber();

  // "印刷(保存)": takes the number again (another writer may have stored the
  // one shown), saves under it with the lot's picture, and once the estimate
  // is stored takes the next number, also when its print data could not be
  // written (then no print menu opens). After the print menu the sheet
  // becomes active again. A save that fails keeps everything typed.
  void Command2_Click() override;

  // The 自事 and 貨客 buttons as the class codes of ModuleZQ2::ZeiKubun say:
  // the pressed button of each pair is the code's, none for 貨客 -1.
  void showClassButtons();

  // The message when the sheet has no number to save under.
  static const char* const kNoNumberMessage;

 protected:
  void formLoad() override;
  void showEvent(QShowEvent* e) override;

 private:
  bool activated_ = false;
};
