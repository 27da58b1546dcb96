#pragma once

#include "printing/deviceexchange.h"

#include <QByteArray>
#include <QString>

// Where a printer or port name sends its bytes.  Only these kinds exist: a
// name never runs a program and never opens any other file.
struct OutputTarget {
    enum Kind {
        Invalid,
        CupsQueue,  // a printer queue of the CUPS server (raw job)
        Socket,     // socket://HOST:PORT, a network receipt printer (port 9100 when omitted)
        SerialPort, // COMn (-> /dev/ttyS(n-1)), /dev/tty*, /dev/pts/*
        Device,     // /dev/usb/lp*, /dev/lp*
        File        // file:PATH, the bytes are appended (relative paths below the program folder)
    };
    Kind kind = Invalid;
    QString name; // queue name, host, device path or file path
    quint16 port = 0;
    QString error; // why the name is not usable (kind Invalid)
};

// A printer name of a slot: any of the kinds above.  A device path must lead
// (through links such as /dev/serial/by-id/...) to a serial or printer device.
OutputTarget resolvePrinterTarget(const QString& printerName);
// A port name of the drawer or the display: everything but a printer queue.
// A trailing ":" ("COM2:") is allowed.
OutputTarget resolvePortTarget(const QString& portName);

// How long a job may hold the screen while a device does not answer:
// `DRUCKER/PrinterTimeout` in milliseconds when set (100..60000), else 3000.
int printTimeoutMs();

// One document = one raw job.  A CUPS queue gets it as a raw job named
// "AAAAAA"; the other targets get the bytes written as they are.  The job
// runs on the printer's lane (see deviceexchange.h); sendRawPrintJob waits
// for its answer with the screen kept alive, queueRawPrintJob returns at once.
PrintResult sendRawPrintJob(const QString& printerName, const QByteArray& bytes);
PrintResult sendRawPrintJob(const QString& printerName, const QByteArray& bytes, int timeoutMs);
PendingPrint queueRawPrintJob(const QString& printerName, const QByteArray& bytes);
PendingPrint queueRawPrintJob(const QString& printerName, const QByteArray& bytes, int timeoutMs);

// Opens the port, writes the bytes and closes it again (drawer, display).
// `replacesWaiting`: the bytes make a whole screen of the customer display,
// so a screen still waiting for the port is dropped in favour of this one.
PrintResult writeToPort(const QString& portName, const QByteArray& bytes);
PrintResult writeToPort(const QString& portName, const QByteArray& bytes, int timeoutMs);
PendingPrint queueToPort(const QString& portName, const QByteArray& bytes, bool replacesWaiting = false);

// The raw job's document name.
inline const char* rawJobName() {
    return "AAAAAA";
}
