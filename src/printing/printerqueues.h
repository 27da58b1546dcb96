#pragma once

#include <QString>
#include <QStringList>

// The printer queues of the machine's print service (CUPS), for the lists in
// which a manager picks a printer.  An unreachable service gives no queues.
QStringList installedPrinterQueues();
// The service's default queue ("" when there is none).
QString defaultPrinterQueue();

// Makes a queue the user's default printer and puts the earlier default back
// when it ends (the A4 printer of the hardware page stays the default only
// while the program runs).
class DefaultPrinterSwitch {
public:
    DefaultPrinterSwitch();
    ~DefaultPrinterSwitch();
    DefaultPrinterSwitch(const DefaultPrinterSwitch&) = delete;
    DefaultPrinterSwitch& operator=(const DefaultPrinterSwitch&) = delete;
    // True when the queue is the remembered default or has been made the default.
    bool setPrinterAsDefault(const QString& queue);

private:
    QString m_remembered;
    bool m_changed = false;
};
