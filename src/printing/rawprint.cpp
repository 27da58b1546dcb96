/*
 * Sends a block of raw bytes to the device that a configured name stands for: a file, a network
 * printer, a serial or printer device, or a CUPS queue. The name is first resolved to an
 * OutputTarget; queue() then wraps target and bytes into a device job, whose key puts all jobs for
 * one device on the same lane. On that lane send() picks the writer for the kind of target and
 * hands on the deadline where the writer takes one. Errors come back as a PrintResult with a text
 * for the user. sendRawPrintJob and writeToPort take the result at once, while the queue functions
 * return the pending job.
 */
#include "printing/rawprint.h"

#include "core/filehelpers.h"

#include "core/convert.h"
#include "core/programfolder.h"
#include "core/settings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpSocket>
#include <QUrl>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OutputTarget invalid(const QString& error) {
    OutputTarget t;
    // The error text travels inside the target until queue() turns it into a failed result.
    t.error = error;
    return t;
}

OutputTarget fileTarget(const QString& text) {
    QString path = text.mid(5);                                   // after "file:"
    if (path.startsWith(QLatin1String("//"))) path = path.mid(2); // file:///tmp/x
    if (path.trimmed().isEmpty()) return invalid(QStringLiteral("Zum Ziel „file:“ fehlt der Dateiname."));
    OutputTarget t;
    t.kind = OutputTarget::File;
    t.name = appPath(path);
    return t;
}

OutputTarget socketTarget(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // 9100 is the usual raw port of network printers and applies when the address names none; an
    // explicit port 0 is refused below.
    const int port = url.port(9100);
    const QString rest = url.path();
    // A path, query or user name has no meaning for a raw connection, so the address is refused
    // rather than used without that part.
    if (!url.isValid() || url.host().isEmpty() || port < 1 || port > 65535 ||
        (!rest.isEmpty() && rest != "/") || url.hasQuery() || !url.userInfo().isEmpty())
        return invalid(
            QStringLiteral("„%1“ ist keine gültige Netzwerkadresse (socket://HOST:PORT).").arg(text));
    OutputTarget t;
    t.kind = OutputTarget::Socket;
    t.name = url.host();
    t.port = quint16(port);
    return t;
}

// A device path is accepted only when it leads to a serial or printer device.
OutputTarget deviceTarget(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return invalid(QStringLiteral("Das Gerät %1 ist nicht vorhanden.").arg(path));
    // Follows links, so a name under /dev/serial/by-id is checked and stored as the real node,
    // such as /dev/ttyUSB0. Two names of one device thereby get the same lane.
    const QString canonical = fi.canonicalFilePath();
    static const QRegularExpression serial(QStringLiteral("^/dev/(tty[^/]*|pts/[0-9]+)$"));
    static const QRegularExpression printer(QStringLiteral("^/dev/(usb/lp[0-9]+|lp[0-9]+)$"));
    struct stat st {};
    // The name alone is not enough: an ordinary file that lies at a matching path is refused.
    const bool isCharDevice =
        ::stat(QFile::encodeName(canonical).constData(), &st) == 0 && S_ISCHR(st.st_mode);
    OutputTarget t;
    if (isCharDevice && serial.match(canonical).hasMatch())
        t.kind = OutputTarget::SerialPort;
    else if (isCharDevice && printer.match(canonical).hasMatch())
        t.kind = OutputTarget::Device;
    else
        return invalid(QStringLiteral("%1 ist kein Drucker- oder Seriellgerät.").arg(path));
    t.name = canonical;
    return t;
}

// Names CUPS accepts for a queue: printable, no blanks, no "/", "\", "#" or quotes.
bool isQueueName(const QString& name) {
    if (name.isEmpty() || name.size() > 127) return false;
    for (const QChar c : name) {
        // Printable letters outside ASCII pass, so "Küche" is a valid name, but "Bon Drucker" is
        // not because of its blank.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || !c.isPrint()) return false;
        if (QStringLiteral("/\\#'\"").contains(c)) return false;
    }
    return true;
}

// The order of the checks matters: "file:x" and "COM1" would also pass as queue names, so the
// queue comes last. allowQueue is true for printers and false for ports, which also decides the
// closing error text.
OutputTarget resolve(const QString& rawName, bool allowQueue) {
    QString text = rawName.trimmed();
    if (text.isEmpty()) return invalid(QStringLiteral("Kein Gerät eingestellt."));
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return fileTarget(text);
    if (text.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) return socketTarget(text);
    // Ports may be written "COM1:". For a printer the colon stays, since it can belong to a queue
    // name.
    if (!allowQueue && text.endsWith(QLatin1Char(':'))) text.chop(1);
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = com.match(text); m.hasMatch()) {
        OutputTarget t;
        t.kind = OutputTarget::SerialPort;
        // COM ports count from 1 and ttyS devices from 0, so COM1 is /dev/ttyS0. Whether the
        // device exists shows only when it is opened.
        t.name = QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
        return t;
    }
    if (text.startsWith(QLatin1Char('/'))) return deviceTarget(text);
    if (allowQueue && isQueueName(text)) {
        OutputTarget t;
        t.kind = OutputTarget::CupsQueue;
        t.name = text;
        return t;
    }
    if (allowQueue) return invalid(QStringLiteral("„%1“ ist kein gültiger Druckername.").arg(text));
    return invalid(QStringLiteral("„%1“ ist kein gültiger Anschluss (COM1, /dev/ttyUSB0, socket://HOST:PORT, "
                                  "file:DATEI).")
                       .arg(text));
}

QString deviceLabel(const OutputTarget& t) {
    switch (t.kind) {
    case OutputTarget::Socket:
        // The port is part of the label because several printers can share one host.
        return QStringLiteral("%1:%2").arg(t.name).arg(t.port);
    default:
        return t.name;
    }
}

// A target that closed its end while the bytes went out (a pipe whose reader
// went, a device or socket that hung up): the write failed with EPIPE.
QString closedEndText(const QString& target) {
    return QStringLiteral("%1 hat die Verbindung beendet, der Druck ist abgebrochen.").arg(target);
}

PrintResult writeFile(const OutputTarget& t, const QByteArray& bytes) {
    // Opened for appending, so jobs sent to the same file follow one another and earlier ones
    // stay.
    QFile f(t.name);
    // Receipts name what was bought and paid: a file made here is the owner's alone.
    // Unbuffered, so that a failing write reports its own error.
    if (!openOwnerOnlyFile(f, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return PrintResult::failed(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(t.name, f.errorString()));
    // Cleared so that an EPIPE left over from an earlier call is not taken for the result of this
    // write.
    errno = 0;
    // A short write counts as a failure too.
    if (f.write(bytes) != bytes.size()) {
        if (errno == EPIPE) return PrintResult::failed(closedEndText(QStringLiteral("Die Datei ") + t.name));
        return PrintResult::failed(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(t.name, f.errorString()));
    }
    return PrintResult::done();
}

PrintResult writeSocket(const OutputTarget& t, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    QTcpSocket socket;
    socket.connectToHost(t.name, t.port, QIODevice::WriteOnly);
    // Connecting, writing and closing share one deadline, so a slow connection leaves less time
    // for the data.
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return PrintResult::failed(QStringLiteral("Der Drucker %1 ist nicht erreichbar: %2")
                                       .arg(deviceLabel(t), socket.errorString()));
    // Only fills the socket's buffer; the loop below pushes the bytes out and is where a stuck
    // printer shows.
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return PrintResult::failed(QStringLiteral("Der Drucker %1 nimmt keine Daten an: %2")
                                           .arg(deviceLabel(t), socket.errorString()));
    }
    socket.disconnectFromHost();
    // The closing may already be complete, and then there is nothing to wait for. The outcome of
    // the wait is not used, as all bytes have been handed to the system by now.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(int(qMax<qint64>(0, deadline.remainingTime())));
    return PrintResult::done();
}

// Printer devices (/dev/usb/lp0) block while the printer is off or out of
// paper: write without blocking and give up at the deadline.
PrintResult writeDevice(const OutputTarget& t, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    const int fd =
        ::open(QFile::encodeName(t.name).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return PrintResult::failed(QStringLiteral("Der Drucker %1 kann nicht geöffnet werden: %2")
                                       .arg(t.name, QString::fromLocal8Bit(strerror(errno))));
    qsizetype written = 0;
    QString error;
    while (written < bytes.size()) {
        // A device may take only part of the data: of 5000 bytes it may accept 4096, and the next
        // round offers the remaining 904 from offset 4096.
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        // EPIPE arrives here only if the process ignores or blocks SIGPIPE; with its default
        // action the signal would end the program. This branch returns early, so it closes the
        // descriptor itself.
        if (n < 0 && errno == EPIPE) {
            ::close(fd);
            return PrintResult::failed(closedEndText(QStringLiteral("Der Drucker ") + t.name));
        }
        // A busy device or an interrupted call is no error and goes on to the wait below; other
        // errors end the job.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // The text is taken before close(), which could overwrite errno.
            error = QString::fromLocal8Bit(strerror(errno));
            break;
        }
        // Checked only when a write took nothing, so a printer that is still accepting data is not
        // cut off in the middle.
        if (deadline.hasExpired()) {
            error = QStringLiteral("keine Antwort (Zeitüberschreitung)");
            break;
        }
        // Waits at most 200 ms at a time. The result of poll is not needed, because the next write
        // shows whether the device is ready.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 200)));
    }
    ::close(fd);
    if (!error.isEmpty())
        return PrintResult::failed(
            QStringLiteral("Der Drucker %1 nimmt keine Daten an: %2").arg(t.name, error));
    return PrintResult::done();
}

PrintResult writeSerial(const OutputTarget& t, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    QSerialPort port;
    port.setPortName(t.name);
    if (!port.open(QIODevice::WriteOnly))
        return PrintResult::failed(QStringLiteral("Der Anschluss %1 kann nicht geöffnet werden: %2")
                                       .arg(t.name, port.errorString()));
    // Only buffers the bytes; the loop below waits until they have gone out.
    port.write(bytes);
    QString error;
    while (port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port.waitForBytesWritten(int(deadline.remainingTime()))) {
            // A wait that ran out of time gets the same text as writeDevice gives, other failures
            // the text of the port. It is read before the port is closed.
            error = port.error() == QSerialPort::TimeoutError || deadline.hasExpired()
                        ? QStringLiteral("keine Antwort (Zeitüberschreitung)")
                        : port.errorString();
            break;
        }
    }
    // After an error nothing more is pushed out.
    if (error.isEmpty()) port.flush();
    port.close();
    if (!error.isEmpty())
        return PrintResult::failed(
            QStringLiteral("Der Anschluss %1 nimmt keine Daten an: %2").arg(t.name, error));
    return PrintResult::done();
}

// libcups would ask on the terminal for a password: never wait for that.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}
// Every wait of libcups is cut short at the job's deadline, so the whole job
// (not each of its requests) keeps the time limit.
int waitUntilDeadline(http_t*, void* deadline) {
    // libcups asks this whenever one of its short waits runs out: 1 lets it go on waiting, 0 makes
    // it give up.
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 0 : 1;
}

// libcups keeps the server per thread: the job's lane uses the one in force
// where the job was handed over.
struct CupsService {
    // A copy of its own, since the text that cupsServer() returns belongs to libcups and to the
    // calling thread.
    QByteArray server;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    static CupsService current() { return {QByteArray(cupsServer()), ippPort(), cupsEncryption()}; }
};

// Checks the queue first and then creates the job, opens its document, writes the bytes and
// finishes it, all over one connection. Success means that CUPS took the job, not that the paper
// has come out.
PrintResult sendCupsJob(const OutputTarget& t, const QByteArray& bytes, const CupsService& service,
                        const QDeadlineTimer& deadline) {
    cupsSetPasswordCB2(noPassword, nullptr);
    // The job's requests name the server too (its printer URI).
    cupsSetServer(service.server.constData());
    ippSetPort(service.port);
    cupsSetEncryption(service.encryption);
    const QByteArray queue = t.name.toUtf8();
    // The time limit is at least 1 ms, because remainingTime() is 0 once the deadline has passed.
    http_t* http =
        httpConnect2(service.server.constData(), service.port, nullptr, AF_UNSPEC, service.encryption, 1,
                     int(qMax<qint64>(1, deadline.remainingTime())), nullptr);
    if (!http)
        return PrintResult::failed(QStringLiteral("Der Druckdienst (CUPS, %1) ist nicht erreichbar.")
                                       .arg(QString::fromUtf8(service.server)));
    // The callback takes a pointer to non-const data, hence the copy. It must live as long as the
    // connection, which is closed on each way out of this function.
    QDeadlineTimer until = deadline;
    httpSetTimeout(http, 0.2, waitUntilDeadline, &until);

    // From here on errors must leave through this helper, or the connection would stay open. The
    // message is built before the call, so cupsLastErrorString() is read before the connection
    // closes.
    auto fail = [&](const QString& what) {
        httpClose(http);
        return PrintResult::failed(what);
    };
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), nullptr);
    if (!dest) return fail(QStringLiteral("Der Drucker „%1“ ist nicht eingerichtet.").arg(t.name));
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // Copied into plain flags because the option texts go away with cupsFreeDests. State 5 is
    // "stopped" in IPP; an option that is not there counts as no obstacle.
    const bool stopped = state && QByteArray(state) == "5";
    const bool refusing = accepting && QByteArray(accepting) == "false";
    cupsFreeDests(1, dest);
    // CUPS would accept a job for a stopped queue and hold it until the queue starts again, so the
    // ticket would come out much later. The user gets an error instead.
    if (stopped) return fail(QStringLiteral("Der Drucker „%1“ ist angehalten.").arg(t.name));
    if (refusing) return fail(QStringLiteral("Der Drucker „%1“ nimmt keine Aufträge an.").arg(t.name));
    // The last point at which giving up leaves no job behind in the queue.
    if (deadline.hasExpired())
        return fail(
            QStringLiteral("Der Druckdienst antwortet nicht rechtzeitig (Drucker „%1“).").arg(t.name));

    const int jobId = cupsCreateJob(http, queue.constData(), rawJobName(), 0, nullptr);
    // cupsCreateJob gives 0 on failure, and valid job numbers are above that.
    if (jobId <= 0)
        return fail(QStringLiteral("Der Drucker „%1“ nimmt den Auftrag nicht an: %2")
                        .arg(t.name, QString::fromUtf8(cupsLastErrorString())));
    // The raw format keeps the CUPS filters from changing the control codes, and the closing 1
    // marks this as the job's last document. HTTP_STATUS_CONTINUE means that the service is ready
    // for the data.
    bool sent = cupsStartDocument(http, queue.constData(), jobId, rawJobName(), CUPS_FORMAT_RAW, 1) ==
                HTTP_STATUS_CONTINUE;
    sent =
        sent && cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write, so the job does not stay open.
    const bool finished = cupsFinishDocument(http, queue.constData()) == IPP_STATUS_OK;
    // Both results count: the service can take all the bytes and still reject the document at its
    // end.
    if (!sent || !finished)
        return fail(QStringLiteral("Der Auftrag an „%1“ ist fehlgeschlagen: %2")
                        .arg(t.name, QString::fromUtf8(cupsLastErrorString())));
    httpClose(http);
    return PrintResult::done();
}

// Runs on the device's lane.
PrintResult send(const OutputTarget& t, const QByteArray& bytes, const CupsService& service,
                 const QDeadlineTimer& deadline) {
    // The writers block, which is why they run here and not where the job was handed over.
    // writeFile is the one that gets no deadline.
    switch (t.kind) {
    case OutputTarget::File:
        return writeFile(t, bytes);
    case OutputTarget::Socket:
        return writeSocket(t, bytes, deadline);
    case OutputTarget::Device:
        return writeDevice(t, bytes, deadline);
    case OutputTarget::SerialPort:
        return writeSerial(t, bytes, deadline);
    case OutputTarget::CupsQueue:
        return sendCupsJob(t, bytes, service, deadline);
    // queue() turns such targets away before a job is made; the case keeps the switch complete.
    case OutputTarget::Invalid:
        break;
    }
    return PrintResult::failed(t.error);
}

// One lane per device, whatever name reaches it ("COM1" and "/dev/ttyS0",
// "file:data\\x" and "file:data/x").
QString deviceKey(const OutputTarget& t) {
    switch (t.kind) {
    case OutputTarget::File:
        // Makes a relative path absolute without following links.
        return QStringLiteral("file:") + QFileInfo(t.name).absoluteFilePath();
    case OutputTarget::Socket:
        // Host names do not distinguish case, so "Kasse" and "kasse" must share a lane; the port
        // stays in the key because each port can be another printer.
        return QStringLiteral("socket:%1:%2").arg(t.name.toLower()).arg(t.port);
    case OutputTarget::CupsQueue:
        return QStringLiteral("cups:") + t.name.toLower();
    case OutputTarget::SerialPort:
    case OutputTarget::Device:
        // Serial and printer devices share one prefix, since the path of the node already tells
        // them apart.
        return QStringLiteral("dev:") + t.name;
    case OutputTarget::Invalid:
        break;
    }
    return QString();
}

PendingPrint queue(const OutputTarget& t, const QByteArray& bytes, int timeoutMs, bool replacesWaiting) {
    // A name that could not be resolved gives its result at once and takes up no lane.
    if (t.kind == OutputTarget::Invalid) return PrintResult::failed(t.error);
    DeviceJobSpec spec;
    spec.deviceKey = deviceKey(t);
    spec.deviceLabel = deviceLabel(t);
    spec.timeoutMs = timeoutMs;
    spec.replacesWaiting = replacesWaiting;
    // Must be read here, on the caller's thread, and not inside the job. Other kinds of target do
    // not need the service and get an empty one.
    const CupsService service = t.kind == OutputTarget::CupsQueue ? CupsService::current() : CupsService();
    // Captured by value, because the job can run after this function has returned and its
    // arguments are gone.
    spec.work = [t, bytes, service](const QDeadlineTimer& deadline) {
        return send(t, bytes, service, deadline);
    };
    return submitDeviceJob(std::move(spec));
}

} // namespace

// A plain word such as "Kasse" is a queue name here but an error in resolvePortTarget.
OutputTarget resolvePrinterTarget(const QString& printerName) {
    return resolve(printerName, true);
}
OutputTarget resolvePortTarget(const QString& portName) {
    return resolve(portName, false);
}

int printTimeoutMs() {
    const auto v = parseNumber(readSetting(QStringLiteral("DRUCKER"), QStringLiteral("PrinterTimeout")));
    // Only 100 to 60000 ms are accepted, and a fraction is cut off. An empty setting, "50" or a
    // text that is not a number falls back to 3000.
    if (v && *v >= 100 && *v <= 60000) return int(*v);
    return 3000;
}

PrintResult sendRawPrintJob(const QString& printerName, const QByteArray& bytes) {
    return sendRawPrintJob(printerName, bytes, printTimeoutMs());
}

PrintResult sendRawPrintJob(const QString& printerName, const QByteArray& bytes, int timeoutMs) {
    // The waiting form is the queued one plus result(), so both take the same lane and keep their
    // order.
    return queueRawPrintJob(printerName, bytes, timeoutMs).result();
}

PendingPrint queueRawPrintJob(const QString& printerName, const QByteArray& bytes) {
    return queueRawPrintJob(printerName, bytes, printTimeoutMs());
}

PendingPrint queueRawPrintJob(const QString& printerName, const QByteArray& bytes, int timeoutMs) {
    // Asked before resolving, which would report a blank name as a failure. Callers can thus tell
    // a printer that was never set up from one that does not work.
    if (printerName.trimmed().isEmpty())
        return PrintResult::notConfigured(QStringLiteral("Kein Drucker eingestellt."));
    return queue(resolvePrinterTarget(printerName), bytes, timeoutMs, false);
}

PrintResult writeToPort(const QString& portName, const QByteArray& bytes) {
    return writeToPort(portName, bytes, printTimeoutMs());
}

PrintResult writeToPort(const QString& portName, const QByteArray& bytes, int timeoutMs) {
    // The same distinction for ports: a blank name is not configured, a wrong one has failed.
    if (portName.trimmed().isEmpty())
        return PrintResult::notConfigured(QStringLiteral("Kein Anschluss eingestellt."));
    return queue(resolvePortTarget(portName), bytes, timeoutMs, false).result();
}

PendingPrint queueToPort(const QString& portName, const QByteArray& bytes, bool replacesWaiting) {
    if (portName.trimmed().isEmpty())
        return PrintResult::notConfigured(QStringLiteral("Kein Anschluss eingestellt."));
    // Here the caller chooses replacesWaiting; the other functions pass false.
    return queue(resolvePortTarget(portName), bytes, printTimeoutMs(), replacesWaiting);
}
