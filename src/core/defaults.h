#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

struct DefaultSetting {
    QString section;
    QString key;
    QString value;
};

// Every section and key the terminal expects, in the order a new file holds
// them, with the defaults of this run (program folder, date, version).
QVector<DefaultSetting> defaultSettings(const QDateTime& now = QDateTime::currentDateTime());

// Adds what is missing to data/config.ini and rewrites it; an existing value is
// never changed.  Returns false with `error` when the file cannot be written,
// or when it exists but could not be read completely or ends inside a line
// (cut short: writing it back would replace lost keys with defaults).
bool writeDefaultSettings(QString* error = nullptr);
// writeDefaultSettings, tried a second time when the first attempt fails.
bool ensureConfigFile(QString* error = nullptr);
