#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Month and weekday names, and the calendars that show them, speak the
// program's language (German unless the English language file is chosen)
// whatever the machine's locale: the texts around them are in that language.
// systemMonthName (convert.h) names months the same way.
QLocale programDateLocale();
// "Montag" for 1 .. "Sonntag" for 7.
QString systemDayName(int dayOfWeek);
// "14 Dezember 2026".
QString longDateText(const QDate& d);
