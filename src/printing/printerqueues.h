#pragma once

#include <QString>
#include <QStringList>

// The printer queues of the machine's print service (CUPS), for the lists in
// which a manager picks a printer.  An unreachable service gives no queues.
QStringList installedPrinterQueues();
// The service's default queue ("" when there is none).
QString defaultPrinterQueue();

// Makes a queue the user's default printer.  The object remembers the default
// in force when it was made and puts it back when it ends; a request for the
// queue it made the default last (or, before any switch, the remembered one)
// is granted without touching the print service.
class cSetDfltPrinter {
public:
    cSetDfltPrinter();
    ~cSetDfltPrinter();
    cSetDfltPrinter(const cSetDfltPrinter&) = delete;
    cSetDfltPrinter& operator=(const cSetDfltPrinter&) = delete;
    // True when the queue is the default afterwards as far as this object
    // knows; false (nothing changed) for an empty or unknown queue or when the
    // service refuses.
    bool SetPrinterAsDefault(const QString& queue);

private:
    QString m_remembered;
    QString m_current;
};
