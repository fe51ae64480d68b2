// The current-estimate record and its reset.
#include "core/ModuleZQ.h"

#include <gtest/gtest.h>

namespace {

using namespace ModuleZQ;

// Every member is first set to a non-zero or non-empty value, so each zero or empty value
// afterwards must come from puf_ClearZQData. The tax rate is the one member the reset sets to
// something other than zero, namely 5.
TEST(MitsumoriRecTest, ResetEmptiesEveryMemberAndSetsTheRate) {
  MitsumoriRec.見積.第回 = "12";
  MitsumoriRec.見積.見積合計 = 123;
  MitsumoriRec.見積.差引下取価格 = -5;
  MitsumoriRec.顧客.顧客コード = 7;
  MitsumoriRec.顧客.KBN = 2;
  MitsumoriRec.下取.車検日 = 3;
  MitsumoriRec.費用.費用名(17) = "x";
  MitsumoriRec.費用.費用金額(11) = 9;
  MitsumoriRec.税金.消費税率 = 8;
  MitsumoriRec.税金.JAF = 4000;
  // The three detail tables share the MeisaiRec type. Writing through the indexed accessors and
  // then reading the numbered members (名称9, 金額1) shows that both forms reach the same storage.
  for (MeisaiRec* m : {&MitsumoriRec.仕様, &MitsumoriRec.装備, &MitsumoriRec.加修}) {
    m->名称(9) = "line";
    m->金額(1) = 100;
  }
  // NewMitsumoriID sits beside MitsumoriRec rather than inside it, so the reset must leave its 42
  // alone.
  NewMitsumoriID = 42;

  puf_ClearZQData();

  EXPECT_TRUE(MitsumoriRec.見積.第回.isEmpty());
  EXPECT_EQ(MitsumoriRec.見積.見積合計, 0);
  EXPECT_EQ(MitsumoriRec.見積.差引下取価格, 0);
  EXPECT_EQ(MitsumoriRec.顧客.顧客コード, 0);
  EXPECT_EQ(MitsumoriRec.顧客.KBN, 0);
  EXPECT_EQ(MitsumoriRec.下取.車検日, 0);
  EXPECT_TRUE(MitsumoriRec.費用.費用名17.isEmpty());
  EXPECT_EQ(MitsumoriRec.費用.費用金額11, 0);
  EXPECT_EQ(MitsumoriRec.税金.消費税率, 5);
  EXPECT_EQ(MitsumoriRec.税金.JAF, 0);
  for (const MeisaiRec* m : {&MitsumoriRec.仕様, &MitsumoriRec.装備, &MitsumoriRec.加修}) {
    EXPECT_TRUE(m->名称9.isEmpty());
    EXPECT_EQ(m->金額1, 0);
  }
  // The scalars beside the record are not part of it.
  EXPECT_EQ(NewMitsumoriID, 42);
}

// Indexed access is 1-based. Detail lines take 1..9, 費用名 takes 1..17 and 費用金額 takes at least
// 1..10. Any index outside its range throws std::out_of_range and never reaches a neighbouring
// member.
TEST(MitsumoriRecTest, LinesByNumberReachTheirOwnMembers) {
  MeisaiRec m;
  for (int k = 1; k <= 9; ++k) {
    m.名称(k) = QString::number(k);
    m.金額(k) = k * 100;
  }
  EXPECT_EQ(m.名称1, "1");
  EXPECT_EQ(m.名称9, "9");
  EXPECT_EQ(m.金額5, 500);
  // 0 and 10 are the first indexes just outside 1..9, and 18 is just past the 17 cost names.
  EXPECT_THROW(m.名称(0), std::out_of_range);
  EXPECT_THROW(m.金額(10), std::out_of_range);

  費用Rec h;
  h.費用名(17) = "last";
  h.費用金額(10) = 1000;
  EXPECT_EQ(h.費用名17, "last");
  EXPECT_EQ(h.費用金額10, 1000);
  EXPECT_THROW(h.費用名(18), std::out_of_range);
}

}  // namespace
