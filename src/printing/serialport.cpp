/*
 * Keeps one serial port for the whole program and reads and writes it in pieces of at most 255
 * bytes. openSerialPort drops the old port and stores a new one once the name, the mode and the
 * line settings have all been accepted; reading and writing return empty results while no port is
 * held. writePrinterCodesToPort stands apart and uses the device its caller passes in.
 */
#include "printing/serialport.h"

#include "printing/printercodes.h"
#include "printing/rawprint.h"

#include <QRegularExpression>
#include <QSerialPort>

#include <memory>

namespace {

std::unique_ptr<QSerialPort>& heldPort() {
    static std::unique_ptr<QSerialPort> port;
    return port;
}

bool applyLineSettings(QSerialPort& port, const SerialLineSettings& s) {
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity) {
    case 'E':
        parity = QSerialPort::EvenParity;
        break;
    case 'O':
        parity = QSerialPort::OddParity;
        break;
    case 'M':
        parity = QSerialPort::MarkParity;
        break;
    case 'S':
        parity = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    const QSerialPort::StopBits stop = s.stopBits == 2     ? QSerialPort::TwoStop
                                       : s.stopBits == 1.5 ? QSerialPort::OneAndHalfStop
                                                           : QSerialPort::OneStop;
    // The chain stops at the first setting the port refuses, and openSerialPort then closes it.
    return port.setBaudRate(s.baudRate) && port.setParity(parity) &&
           port.setDataBits(QSerialPort::DataBits(s.dataBits)) && port.setStopBits(stop) &&
           port.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace

bool writePrinterCodesToPort(QIODevice& port, const QString& commandString) {
    const auto bytes = parsePrinterCode(commandString);
    // A command string that does not parse writes nothing at all.
    if (!bytes) return false;
    return port.write(*bytes) == bytes->size();
}

// Takes a keyword form such as "baud=9600 parity=N data=8 stop=1" or a comma form such as
// "9600,N,8,1". Parts left out keep the defaults of SerialLineSettings; one bad part rejects the
// whole text.
std::optional<SerialLineSettings> parseSerialMode(const QString& mode) {
    SerialLineSettings s;
    const QString t = mode.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QString baud, parity, data, stop;
    if (t.contains(QLatin1Char('='))) {
        static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*([^\\s]+)"));
        for (auto it = pair.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            const QString key = m.captured(1).toLower();
            if (key == QLatin1String("baud"))
                baud = m.captured(2);
            else if (key == QLatin1String("parity"))
                parity = m.captured(2);
            else if (key == QLatin1String("data"))
                data = m.captured(2);
            else if (key == QLatin1String("stop"))
                stop = m.captured(2);
        }
    } else {
        const QStringList parts = t.split(QLatin1Char(','));
        if (parts.size() > 4) return std::nullopt;
        // value() gives an empty text for a missing part, so "9600" alone is enough.
        baud = parts.value(0).trimmed();
        parity = parts.value(1).trimmed();
        data = parts.value(2).trimmed();
        stop = parts.value(3).trimmed();
    }
    bool ok = true;
    if (!baud.isEmpty()) s.baudRate = baud.toInt(&ok);
    if (!ok || s.baudRate < 50 || s.baudRate > 4000000) return std::nullopt;
    if (!parity.isEmpty()) {
        // The length test is needed because contains() would also accept a piece such as "EO".
        if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity.toUpper())) return std::nullopt;
        s.parity = parity.toUpper().at(0).toLatin1();
    }
    if (!data.isEmpty()) s.dataBits = data.toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8) return std::nullopt;
    if (!stop.isEmpty()) s.stopBits = stop.toDouble(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 1.5 && s.stopBits != 2)) return std::nullopt;
    return s;
}

bool openSerialPort(const QString& portName, const QString& mode, QString* message) {
    // Closing first lets the same device be opened again; it also means that a failed call leaves
    // no port held.
    closeSerialPort();
    const QString warning = QStringLiteral("Kellnerschloss (%1) nicht verfügbar.\n\n Überprüfen Sie "
                                           "Kellnerschloss-Einstellungen.")
                                .arg(portName);
    const OutputTarget target = resolvePortTarget(portName);
    // Parsed here but judged only after opening, so a bad mode ends in the same close and message
    // as a refused line setting.
    const auto settings = parseSerialMode(mode);
    auto port = std::make_unique<QSerialPort>();
    if (target.kind != OutputTarget::SerialPort) {
        if (message) *message = warning;
        return false;
    }
    port->setPortName(target.name);
    if (!port->open(QIODevice::ReadWrite)) {
        if (message) *message = warning;
        return false;
    }
    // A set-up step that fails closes the port again.
    if (!settings || !applyLineSettings(*port, *settings)) {
        port->close();
        if (message) *message = warning;
        return false;
    }
    // Ownership passes to the holder only here; on every earlier return the local port is
    // destroyed.
    heldPort() = std::move(port);
    return true;
}

int writeSerialPort(const QByteArray& bytes) {
    QSerialPort* port = heldPort().get();
    if (!port) return 0;
    qint64 last = 0;
    // 600 bytes go out as 255, 255 and 90. The function returns the count of the last piece, here
    // 90, and not the sum.
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray piece = bytes.mid(at, 255);
        last = port->write(piece);
        // Write time-out: 10 ms and 1 ms per byte.
        port->waitForBytesWritten(10 + int(piece.size()));
        if (last < 0) return 0;
    }
    return int(last);
}

QByteArray readSerialPort() {
    QSerialPort* port = heldPort().get();
    if (!port) return QByteArray();
    // Waits up to 20 ms, and only when nothing has arrived yet. Bytes beyond the 255 read here
    // stay buffered for the next call.
    if (port->bytesAvailable() == 0) port->waitForReadyRead(20);
    const QByteArray bytes = port->read(255);
    if (bytes.isEmpty()) port->flush();
    return bytes;
}

void flushSerialPort() {
    if (QSerialPort* port = heldPort().get()) port->flush();
}

void closeSerialPort() {
    if (heldPort()) heldPort()->close();
    heldPort().reset();
}

bool serialPortIsOpen() {
    return heldPort() && heldPort()->isOpen();
}
