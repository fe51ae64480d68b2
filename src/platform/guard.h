// Where an event handler starts: an error escaping the handler stops that
// command only. A message names the procedure ("<procedure>_Err") and says
// in Japanese what went wrong, and the program goes on. What the user
// cannot act on (a statement's text, a file's path inside the engine's
// message) is not shown: the full detail goes to standard error.
#pragma once

#include "platform/database.h"
#include "platform/sjis.h"
#include "platform/vb.h"

#include <QString>
#include <exception>

namespace ui {

// Shows "処理中にエラーが発生したため、処理を中止しました！(ErrNo:n
// <procedure>_Err)" (without "ErrNo:n" when `number` is 0), then `shown` on a
// line of its own, in an exclamation box; writes the procedure, the number
// and `detail` to standard error.
void showHandlerError(const char* procedure, int number, const QString& shown, const char* detail);

// What the message says for a runtime error number, and for a database
// error (by SQLite's result code).
QString describeRuntimeError(int number);
QString describeDatabaseError(int code);
// What it says for any other error.
QString describeOtherError();

// Runs a handler; true when it ran to its end.
template <class F>
bool guarded(const char* procedure, F&& handler) {
  try {
    handler();
    return true;
  } catch (const vb::Error& e) {
    showHandlerError(procedure, e.number(), describeRuntimeError(e.number()), e.what());
  } catch (const db::Error& e) {
    showHandlerError(procedure, e.code(), describeDatabaseError(e.code()), e.what());
  } catch (const sjis::ConversionUnavailable& e) {
    // Its text is written for the user.
    showHandlerError(procedure, 0, QString::fromUtf8(e.what()), e.what());
  } catch (const std::exception& e) {
    showHandlerError(procedure, 0, describeOtherError(), e.what());
  } catch (...) {
    showHandlerError(procedure, 0, describeOtherError(), "unknown error");
  }
  return false;
}

}  // namespace ui
