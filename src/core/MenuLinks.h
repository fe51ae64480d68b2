// What the main menu's tiles open. The forms live in other subsystems,
// which show the menu again when they close, so the program ties them
// together at start (app::wireForms) instead of the menu naming them.
#pragma once

#include <functional>

namespace MenuLinks {

struct Links {
  std::function<void()> browser;  // tile 0: the browser, modeless
  std::function<void()> list;     // tile 1: the estimate list, modeless
  std::function<void()> user;     // tile 3: the company settings, modeless
  std::function<void()> soubi;    // tile 5: the equipment editor, modal
};

void set(const Links& links);
const Links& get();

}  // namespace MenuLinks
