// Where an event handler starts: an error escaping the handler stops that
// command only. A message names the procedure ("<procedure>_Err") and the
// error, and the program goes on.
#pragma once

#include "platform/database.h"
#include "platform/vb.h"

#include <exception>

namespace ui {

// Shows "処理中にエラーが発生したため、処理を中止しました！(ErrNo:n <procedure>_Err)"
// (without "ErrNo:n" when the error has no number) and the error's text.
void showHandlerError(const char* procedure, int number, const char* what);

// Runs a handler; true when it ran to its end.
template <class F>
bool guarded(const char* procedure, F&& handler) {
  try {
    handler();
    return true;
  } catch (const vb::Error& e) {
    showHandlerError(procedure, e.number(), e.what());
  } catch (const db::Error& e) {
    showHandlerError(procedure, e.code(), e.what());
  } catch (const std::exception& e) {
    showHandlerError(procedure, 0, e.what());
  } catch (...) {
    showHandlerError(procedure, 0, "unknown error");
  }
  return false;
}

}  // namespace ui
