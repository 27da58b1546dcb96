#pragma once

#include <QList>
#include <QString>

// A network printer that never completes a connection: a socket on loopback
// that listens with a full accept queue that is never drained, so a new
// connection stays in its handshake until the caller gives up (as with a
// switched-off printer whose address still routes).
class HangingPrinter {
public:
    HangingPrinter();
    ~HangingPrinter();
    HangingPrinter(const HangingPrinter&) = delete;
    HangingPrinter& operator=(const HangingPrinter&) = delete;

    bool ok() const { return m_ok; }
    quint16 port() const { return m_port; }
    // "socket://127.0.0.1:PORT"
    QString printerName() const;
    // Points the receipt printer at a fault, prints giving up after 300 ms:
    // "missing folder" (a file: target whose folder does not exist) or
    // "connection never completes" (this printer).  False when the printer
    // could not be set up or a setting not written.
    bool pointBonPrinterAtFault(const QString& fault) const;

private:
    int m_listener = -1;
    QList<int> m_fillers;
    quint16 m_port = 0;
    bool m_ok = false;
};
