// The estimate sheet: one window showing one estimate, in two modes. The
// stored-estimate sheet (frmZQ2) shows an estimate loaded from the estimate
// database; the new-estimate sheet (frmZQ) shows a lot just captured. Both
// have the same controls, captions and lists; they differ in the window's
// caption and in the lower tab page that is in front when they open.
//
// Every control is a public member under its name; a control array is a
// std::array indexed as the array is (an index that the array does not
// have holds nullptr). Each control's object name is its name, with
// "_<index>" for an array element ("ImNM_3", "Text2").
//
// The working values live in the controls while the sheet is open; the
// current-estimate record ModuleZQ::MitsumoriRec receives them when the
// sheet is gathered (GetGamenData).
#pragma once

#include "core/ModulePic.h"
#include "estimate/ModuleZQ2.h"
#include "estimate/ZQSave.h"
#include "platform/controls.h"
#include "platform/database.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/grid.h"
#include "platform/vb.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>

class ZQSheet : public forms::Form {
  // No Q_OBJECT: the members' names are Japanese, which the meta-object
  // compiler cannot take; signals are connected with lambdas.
 public:
  enum class Mode { Stored, New };
  explicit ZQSheet(Mode mode, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }

  // ---- Controls

  // Estimate number.
  QLineEdit* Text2 = nullptr;

  // Captions. Label5(0..61), Label1(0..6), Label2(0..8), Label3, Label4.
  std::array<QLabel*, 62> Label5{};
  std::array<QLabel*, 7> Label1{};
  std::array<QLabel*, 9> Label2{};
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;

  // Frame1: the meeting (第回, 開催日, 会場, 会場住所).
  ctl::Frame3D* Frame1 = nullptr;
  std::array<ctl::PlainLabel*, 4> Lbl_NaiYou{};
  // Frame3: the lot (出品NO, 受付終了時間, 落札結果, スタート価格) and prices.
  ctl::Frame3D* Frame3 = nullptr;
  std::array<ctl::PlainLabel*, 4> Lbl_Nay{};
  std::array<ctl::NumberBox*, 6> ImN{};
  // Frame2: vehicle data, classes and the lower tab control.
  ctl::Frame3D* Frame2 = nullptr;
  std::array<ctl::PlainLabel*, 14> Lbl_Sya{};
  std::array<QComboBox*, 4> Combo1{};  // 車種, 排気量, 車輌重量, 積載区分
  QComboBox* Combo2 = nullptr;         // staff in charge
  ctl::Panel3D* SSPanel3 = nullptr;    // 自・事区分
  std::array<ctl::Ribbon*, 2> SSR自事{};
  ctl::Panel3D* SSPanel7 = nullptr;  // 貨客区分
  std::array<ctl::Ribbon*, 2> SSR貨客{};

  // The lot's picture as shown (0) and as loaded (1, hidden).
  std::array<ModulePic::PictureBox*, 2> Pic{};

  // Lower tab control: 特別装備品, 特別仕様品, 加修, 下取車, 見積先.
  QTabWidget* SSTab1 = nullptr;
  std::array<grid::Grid*, 3> vsF{};  // 装備, 仕様, 加修 lines
  // Trade-in page.
  QComboBox* cmbメーカー名 = nullptr;
  QComboBox* cmb愛称 = nullptr;
  std::array<QLineEdit*, 7> Text3{};
  ctl::DateBox* ImDSita = nullptr;
  std::array<ctl::NumberBox*, 2> ImNSita{};
  // Customer page: Text1(1..7); Text1(0) does not exist.
  std::array<ctl::Panel3D*, 1> SSPanel2{};
  std::array<QLineEdit*, 8> Text1{};
  QPushButton* Command3 = nullptr;

  // Money tab control: 見積, 代行諸費, 各税金, 非課税項.
  QTabWidget* SSTab2 = nullptr;
  std::array<ctl::NumberBox*, 12> ImNM{};
  // Tax of each summary line; (0), (1) and the computed (6), (7) show only.
  std::array<ctl::NumberBox*, 8> ImNSZ{};
  QFrame* Line1 = nullptr;
  QFrame* Line2 = nullptr;
  std::array<ctl::PlainLabel*, 10> lblHiyoT{};
  std::array<ctl::NumberBox*, 10> ImNSyo{};
  std::array<ctl::NumberBox*, 5> ImNZei{};
  std::array<ctl::NumberBox*, 6> ImNHika{};

  // Bottom line: ImNM(10) 下取車金額 and ImNM(11) 見積合計.
  ctl::Panel3D* SSPanel1 = nullptr;

  QPushButton* Command1 = nullptr;  // 終了
  QPushButton* Command2 = nullptr;  // 印刷(保存)

  // The print-data buffer; not shown.
  grid::Grid* FGrid = nullptr;

  // ---- Procedures

  // Record -> controls. Shows the lot's texts, the amounts, the lines, the
  // customer and the trade-in, and paints the lot's picture fitted into
  // Pic(0). Reformats 見積.スタート価格 in the record (thousands commas).
  void DispMitsumori();
  // The lot's labels: the meeting, the vehicle and the lot as the record
  // holds them, and the start price with thousands commas (in the record
  // too). Part of DispMitsumori; the capture hands a lot over with it.
  void showLotLabels();

  // Controls -> record. Every conversion is checked first: a value that
  // does not fit its member shows a message naming the field and leaves the
  // record untouched (false). Grid rows 1 to 9 are all gathered, an emptied
  // row included.
  [[nodiscard]] bool GetGamenData();

  // Paints Pic(1)'s picture fitted into the box on Pic(0).
  int16_t PaintPicFit(ModulePic::PicBox& box);

  // All totals from the boxes; writes 支払総額. A sum beyond 32 bits shows a
  // message and leaves every total as it was (false).
  bool GoukeiKeisan();
  // Tax line k (2..6): ImNSZ(k) = ImNM(k) x 消費税率 / 100, then the totals.
  bool lineTaxKeisan(int16_t k);
  // Line grid i (0..2): its amount total into ImNM(3 + i), its tax into
  // ImNSZ(3 + i), then the totals.
  bool gridGoukeiKeisan(int16_t i);
  // Whether every total can be computed, run before a save: the line
  // grids' sums (without writing them over the amounts shown), then the
  // totals. A sum beyond 32 bits shows its message (false).
  bool checkTotals();

  // The lists.
  void SetKubunCombo();
  void SetTantouCombo();
  void SetMakerCombo();
  void SetAishouCombo(int32_t makerId);
  void AddTantousha(const QString& name);

  // The fixed captions of the registration-fee lines.
  static const std::array<const char*, 9> kHiyouNames;

  // ---- Statutory costs on the sheet

  // Recomputes the statutory costs for the class codes now in ZeiKubun and
  // moves them into ImNSyo(0)..(6), ImNHika(0)..(2) and ImNZei(1)..(3); a
  // box that the run does not write keeps its value. No total is computed.
  void SetHouteiHiyou();
  // What a class list or class button runs: the statutory costs, then the
  // totals once, so that the totals always agree with the amounts shown.
  void houteiHiyouKeisan();
  // Vehicle and displacement class from the lot's displacement text; the
  // two class lists are positioned and react as to a user's choice.
  void SetHaikiKubun();

  // ---- The estimate's classes

  // The estimate's classes as a save writes them now: the code chosen in
  // each class list, the pressed class buttons, and ZeiKubun and 車検有無 as
  // the last recomputation left them. Every save writes exactly this value,
  // so an equal value means the classes are as saved.
  ModuleZQ2::KubunRec kubunRec() const;
  // Shows the choices of `k` in the class lists and buttons (an entry or a
  // button per code, none where the value has none). Raises no handler and
  // changes no code.
  void showKubun(const ModuleZQ2::KubunRec& k);
  // Takes a stored estimate's classes into ZeiKubun and 車検有無 and shows
  // them, computing nothing. Without stored classes the estimate gets what
  // its record determines (ModuleZQ2::derivedKubun), and the first class the
  // user chooses afterwards first names, in one message, the classes taken
  // as defaults. So does each stored field that could not be read
  // (`unreadable`, numbered as ModuleZQ2::kubunField): it alone falls back,
  // and the message names it.
  void takeStoredKubun(const std::optional<ModuleZQ2::KubunRec>& stored,
                       const std::vector<int>& unreadable = {});
  // The message naming the classes taken as defaults; `chosen` is the class
  // being chosen (list 0..3, kChosen自事 or kChosen貨客), left out. The
  // displacement class is named only when the record gave none
  // (`displacementShown` false: a displacement above the last band).
  static QString defaultClassesMessage(int chosen, bool displacementShown = true);
  // The message naming the stored fields that could not be read and the
  // classes they fell back to (as `k` holds them).
  static QString unreadableClassesMessage(const ModuleZQ2::KubunRec& k, const std::vector<int>& unreadable);
  static constexpr int kChosen自事 = 4;
  static constexpr int kChosen貨客 = 5;

  // ---- Event handlers. Each one is connected to its control's signal and
  // runs inside guarded() under its own name; they are public so that the
  // new-estimate start can raise them as a user's action would.

  // Amount boxes. On entry the box remembers its value's text in its tag;
  // on leaving it counts as changed when that text differs.
  void Amount_GotFocus(ctl::NumberBox* box);
  static bool amountChanged(const ctl::NumberBox* box);
  void ImNZei_LostFocus(int16_t index);
  void ImNHika_LostFocus(int16_t index);
  void ImNSyo_LostFocus(int16_t index);
  void ImNSita_LostFocus(int16_t index);
  void ImNM_LostFocus(int16_t index);
  // The line taxes (2)..(5) that can be typed: a changed one counts into the
  // totals at once.
  void ImNSZ_LostFocus(int16_t index);
  // A committed cell edit of line grid `index`.
  void vsF_AfterEdit(int16_t index, int row, int col);
  // Ctrl+V on the current cell of line grid `index` while it is not being
  // edited: the clipboard's text (one trailing line end dropped) goes into
  // the cell and is committed as typing and Enter would; a text of several
  // cells or lines is refused with kPasteRefused and nothing changes.
  void vsF_Paste(int16_t index);
  // Leaving the trade-in's inspection date: a text that is no date is
  // refused with dateRefusedMessage and stays in the box to correct.
  void ImDSita_LostFocus();
  // Leaving the trade-in's model year (Text3(5)): an era year is shown as
  // the western year it names; a text that is no year is refused with
  // yearRefusedMessage and stays in the box.
  void Text3_LostFocus(int16_t index);
  // Class lists and buttons.
  void Combo1_Click(int16_t index);
  void SSR自事_Click(int16_t index);
  void SSR貨客_Click(int16_t index);
  // Staff box.
  void Combo2_Click();
  void Combo2_LostFocus();
  // Trade-in maker and nickname.
  void cmbメーカー名_Click();
  void cmbメーカー名_LostFocus();
  void cmb愛称_Click();
  // "終了": unloads the sheet, asking first when it holds unsaved changes.
  void Command1_Click();
  // "印刷(保存)": each mode saves under its own number.
  virtual void Command2_Click();

  // What the road of "印刷(保存)" checks first: every line-grid amount
  // that holds digits but is not one amount (ZQSheetCalc::gridAmount),
  // named with its grid, line and text in one message
  // (linesRefusedMessage); then the trade-in's inspection date and model
  // year. The first that fails shows its message (false): nothing is
  // stored.
  bool checkTypedTexts();
  static QString linesRefusedMessage(const QStringList& lines);
  static QString dateRefusedMessage(const QString& text);
  static QString yearRefusedMessage(const QString& text);
  static const char* const kPasteRefused;

  // The road of "印刷(保存)": gathers the sheet, saves the estimate under
  // `id` in one transaction (mode and picture as ZQSave::puf_SaveZQ takes
  // them), writes the print data and shows the print menu modally. Stops at
  // the first step that fails (each has shown its message): no print data
  // after a failed save, no print menu after either (it would print the
  // previous estimate's print data).
  enum class SaveResult {
    NotSaved,  // nothing stored
    Saved,     // the estimate is stored; its print data was not written
    Printed,   // stored, print data written, the print menu shown and closed
  };
  SaveResult saveAndPrint(int32_t id, ZQSave::SaveMode mode, const QImage& picture = QImage());
  // True once this sheet has stored its estimate (whatever followed the save).
  bool hasSaved() const { return saved_; }

  // What the sheet holds that a save would store: the values its save would
  // write (ZQSave::savedValues of the sheet gathered into the record) and
  // its classes as the save writes them (kubunRec). Its number is no part
  // of it.
  struct Held {
    ZQSave::SavedValues values;
    ModuleZQ2::KubunRec classes;
    bool operator==(const Held&) const = default;
  };
  // nullopt when a value does not fit its member (the save would refuse it).
  std::optional<Held> held();
  // Whether closing would lose work: what the sheet holds differs from what
  // was loaded (or shown when it became active) or last saved. A value that
  // a save would refuse is such work too.
  bool hasUnsavedChanges();

  // Runs one handler. An error escaping it stops the handler and shows a
  // message naming it ("<procedure>_Err") with the error's text; the
  // program goes on. True when the handler ran to its end. A damaged tax
  // database shows its message once in a handler, however many lookups fail.
  template <class F>
  bool guarded(const char* procedure, F&& handler) {
    const ModuleZQ2::OneDatabaseMessage oneMessage;
    return ui::guarded(procedure, std::forward<F>(handler));
  }

 protected:
  // Fills the lists and sets the class codes to their defaults.
  void formLoad() override;
  // Remembers the trade-in maker now shown as the confirmed one (after the
  // sheet has been filled), so that leaving the box unchanged does nothing.
  void keepShownMaker();
  // What the sheet holds now is what was loaded or saved: closing asks
  // nothing until it changes.
  void keepAsSaved();
  // The close box asks first when the sheet holds unsaved changes.
  void closeEvent(QCloseEvent* e) override;

 private:
  void connectEvents();
  // The maker steps of the click and the leaving: register the name, take
  // it into the record, list its nicknames; an empty box empties the list.
  void confirmMaker();
  void build();
  void buildTop();
  void buildFrame1();
  void buildFrame3();
  void buildFrame2();
  void buildTab1();
  void buildTab2();
  void buildBottom();
  void showOverflow(const QString& total);
  // Runs vsF_AfterEdit for a committed cell, once (a message box it shows
  // must not raise the edit a second time).
  void afterEdit(int16_t index, int row, int col);
  // Before the first class choice on an estimate stored without classes:
  // the message naming the default classes, once per opening.
  void tellDefaultClasses(int chosen);

  Mode mode_;
  // The trade-in maker last confirmed (trimmed).
  QString confirmedMaker_;
  // A grid edit whose handler is running (a message box it shows must not
  // raise the edit a second time).
  bool inAfterEdit_ = false;
  bool saved_ = false;
  // The estimate was opened without stored classes and no class has been
  // chosen since.
  bool defaultsUntold_ = false;
  // With defaultsUntold_: the message of stored classes that could not be
  // read; empty for an estimate stored without classes.
  QString unreadableMessage_;
  // What was loaded or last saved (see hasUnsavedChanges); none before.
  std::optional<Held> kept_;
};
