// The estimate sheet's drop-down lists: the four fixed vehicle-class lists,
// and the staff, trade-in maker and nickname lists of the master database
// Tovra.db. Each entry carries a code (item data, Qt::UserRole): the class
// code, the staff number, the maker's ID.
//
// The database procedures open Tovra.db, work and close it. A database that
// is missing or cannot be read shows the procedure's message in an
// exclamation box and leaves the list as it was; the caller goes on.
#pragma once

#include <QComboBox>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace SheetLists {

// One entry of a class list.
struct KubunEntry {
  QString text;
  int32_t code;
};
// The entries of class list 0 (車種区分, 14), 1 (排気量区分, 15),
// 2 (車輌重量区分, 35) or 3 (積載区分, 30), in list order.
const std::vector<KubunEntry>& kubunEntries(int list);

// Fills the four class lists with their entries and codes, in order, each
// exactly once (a list is emptied first), and picks no entry.
void SetKubunCombo(const std::array<QComboBox*, 4>& lists);

// The code of the entry at `position`; 0 outside the list.
int32_t itemCode(const QComboBox& list, int position);

// The staff names of T_担当者 in stored order (a blank name as " "), with
// their staff numbers. An empty table leaves the list as it was.
void SetTantouCombo(QComboBox& list);

// Registers a staff name that T_担当者 does not hold (compared without
// regard to letter case) under the next staff number (the highest plus 1,
// or 1), refills the list and shows the name in it. A known name changes
// nothing. The name is stored exactly as given.
void AddTantousha(const QString& name, QComboBox& list);

// The trade-in maker list: a blank entry " " (code 0), then every 車名 of
// MD_車名 in stored order with its ID. An empty table leaves the list
// empty. The list is emptied first.
void SetMakerCombo(QComboBox& list);

// The nicknames (愛称) of the maker with this ID, in stored order; the list
// is emptied first and stays empty when there are none.
void SetAishouCombo(QComboBox& list, int32_t makerId);

}  // namespace SheetLists
