// Today's date and time. Every form reads the clock through here so that
// tests can fix the day.
#pragma once

#include <QDate>
#include <QDateTime>

namespace clk {

QDateTime now();
inline QDate today() { return now().date(); }
// Fixes the clock at a moment (tests); an invalid QDateTime returns to the
// system clock.
void setNow(const QDateTime& t);
void reset();

}  // namespace clk
