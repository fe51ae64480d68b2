#include "core/ModuleZQ.h"

#include "platform/database.h"

#include <array>
#include <stdexcept>

namespace ModuleZQ {

MitsumoriType MitsumoriRec;
QString NowURL;
int32_t NewMitsumoriID = 0;
std::unique_ptr<db::Database> DB97;

namespace {

template <class T, class R, size_t N>
T& pick(const std::array<T R::*, N>& members, R& rec, int k) {
  if (k < 1 || k > static_cast<int>(N)) throw std::out_of_range("line number out of range");
  return rec.*members[static_cast<size_t>(k - 1)];
}

constexpr std::array<QString MeisaiRec::*, 9> kMeisaiNames = {
    &MeisaiRec::名称1, &MeisaiRec::名称2, &MeisaiRec::名称3, &MeisaiRec::名称4, &MeisaiRec::名称5,
    &MeisaiRec::名称6, &MeisaiRec::名称7, &MeisaiRec::名称8, &MeisaiRec::名称9};
constexpr std::array<int32_t MeisaiRec::*, 9> kMeisaiAmounts = {
    &MeisaiRec::金額1, &MeisaiRec::金額2, &MeisaiRec::金額3, &MeisaiRec::金額4, &MeisaiRec::金額5,
    &MeisaiRec::金額6, &MeisaiRec::金額7, &MeisaiRec::金額8, &MeisaiRec::金額9};

constexpr std::array<QString 費用Rec::*, 17> kHiyouNames = {
    &費用Rec::費用名1,  &費用Rec::費用名2,  &費用Rec::費用名3,  &費用Rec::費用名4,
    &費用Rec::費用名5,  &費用Rec::費用名6,  &費用Rec::費用名7,  &費用Rec::費用名8,
    &費用Rec::費用名9,  &費用Rec::費用名10, &費用Rec::費用名11, &費用Rec::費用名12,
    &費用Rec::費用名13, &費用Rec::費用名14, &費用Rec::費用名15, &費用Rec::費用名16,
    &費用Rec::費用名17};
constexpr std::array<int32_t 費用Rec::*, 17> kHiyouAmounts = {
    &費用Rec::費用金額1,  &費用Rec::費用金額2,  &費用Rec::費用金額3,  &費用Rec::費用金額4,
    &費用Rec::費用金額5,  &費用Rec::費用金額6,  &費用Rec::費用金額7,  &費用Rec::費用金額8,
    &費用Rec::費用金額9,  &費用Rec::費用金額10, &費用Rec::費用金額11, &費用Rec::費用金額12,
    &費用Rec::費用金額13, &費用Rec::費用金額14, &費用Rec::費用金額15, &費用Rec::費用金額16,
    &費用Rec::費用金額17};

}  // namespace

QString& MeisaiRec::名称(int k) { return pick(kMeisaiNames, *this, k); }
int32_t& MeisaiRec::金額(int k) { return pick(kMeisaiAmounts, *this, k); }
const QString& MeisaiRec::名称(int k) const { return const_cast<MeisaiRec*>(this)->名称(k); }
const int32_t& MeisaiRec::金額(int k) const { return const_cast<MeisaiRec*>(this)->金額(k); }

QString& 費用Rec::費用名(int k) { return pick(kHiyouNames, *this, k); }
int32_t& 費用Rec::費用金額(int k) { return pick(kHiyouAmounts, *this, k); }
const QString& 費用Rec::費用名(int k) const { return const_cast<費用Rec*>(this)->費用名(k); }
const int32_t& 費用Rec::費用金額(int k) const { return const_cast<費用Rec*>(this)->費用金額(k); }

int16_t puf_ClearZQData() {
  // Every member back to its initial value (texts empty, numbers 0), then the rate.
  MitsumoriRec = MitsumoriType{};
  MitsumoriRec.税金.消費税率 = 5;
  return 0;
}

}  // namespace ModuleZQ
