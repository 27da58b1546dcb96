#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;
class QSerialPort;

// Writes the bytes of a command string to a device the caller has opened, with
// no line end; false (nothing written) when the command string is broken.
[[nodiscard]] bool writePrinterCodesToPort(QIODevice& port, const QString& commandString);

// Line settings of a mode text as Windows writes them: "9600,n,8,1" or
// "baud=9600 parity=N data=8 stop=1".
struct SerialLineSettings {
    int baudRate = 9600;
    char parity = 'N'; // N, E, O, M, S
    int dataBits = 8;
    double stopBits = 1;
};
std::optional<SerialLineSettings> parseSerialMode(const QString& mode);

// One serial port held open at a time, for devices that answer (read and
// write).  openSerialPort gives false and the warning for the user in
// `message` when the port cannot be opened or set up.
bool openSerialPort(const QString& portName, const QString& mode, QString* message = nullptr);
// Writes in pieces of at most 255 bytes; the number of bytes of the last piece.
int writeSerialPort(const QByteArray& bytes);
// Up to 255 bytes that have arrived; when none, the buffers are flushed.
QByteArray readSerialPort();
void flushSerialPort();
void closeSerialPort();
bool serialPortIsOpen();
