/*
 * Holds an optional fixed moment behind a mutex. now() returns that moment while it is valid, and
 * the system time otherwise; reset() stores an invalid moment.
 */
#include "platform/clock.h"

#include <mutex>

namespace clk {

namespace {
std::mutex& guard() {
  static std::mutex m;
  return m;
}
QDateTime& fixed() {
  static QDateTime t;  // invalid: the system clock
  return t;
}
}  // namespace

QDateTime now() {
  {
    std::lock_guard lock(guard());
    if (fixed().isValid()) return fixed();
  }
  // Reached only when no moment is fixed; read outside the lock.
  return QDateTime::currentDateTime();
}

void setNow(const QDateTime& t) {
  std::lock_guard lock(guard());
  fixed() = t;
}

void reset() { setNow(QDateTime()); }

}  // namespace clk
