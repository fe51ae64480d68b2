// The dealer's road from the main menu to the estimate list, by keys.
#pragma once

#include "core/frmZQ見積Menu.h"
#include "masters/frmZQ一覧表.h"
#include "sheet_support.h"

#include <gtest/gtest.h>

namespace testing_support {

// Tabs the shown main menu to 見積一覧 and presses Enter: the estimate list,
// shown and active, or null (with the failure said) when it did not open.
inline frmZQ一覧表* openListFromMenu() {
  frmZQ見積Menu* menu = forms::FormInstance<frmZQ見積Menu>::instance();
  EXPECT_TRUE(activate(menu));
  for (int i = 0; i < 20 && focusIn(menu) != menu->ImFrame3D2[1]; ++i) pressKey(menu, Qt::Key_Tab);
  EXPECT_EQ(focusIn(menu), menu->ImFrame3D2[1]);  // 見積一覧
  if (focusIn(menu) != menu->ImFrame3D2[1]) return nullptr;
  pressKey(menu, Qt::Key_Return);
  flushEvents();
  EXPECT_TRUE(forms::FormInstance<frmZQ一覧表>::exists());
  if (!forms::FormInstance<frmZQ一覧表>::exists()) return nullptr;
  frmZQ一覧表* list = forms::FormInstance<frmZQ一覧表>::instance();
  EXPECT_TRUE(activate(list));
  return list;
}

}  // namespace testing_support
