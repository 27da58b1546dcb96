/*
 * Imitates a printer that accepts no connection by using up the accept queue of a listening
 * socket. The constructor binds a port, then connects to itself until an attempt stays pending,
 * and only then sets m_ok. The sockets that did connect stay open in m_fillers until the
 * destructor, and pointBonPrinterAtFault can write the resulting address into the settings.
 */
#include "hangingprinter.h"

#include "core/settings.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Connects without blocking; true when the connection completed within the wait.
bool connectsWithin(int fd, quint16 port, int ms) {
    const sockaddr_in a = loopback(port);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    int error = 0;
    socklen_t len = sizeof error;
    // A socket also turns writable when its connect fails, so SO_ERROR decides between success and
    // failure.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

} // namespace

HangingPrinter::HangingPrinter() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return;
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    sockaddr_in a = loopback(0);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return;
    socklen_t len = sizeof a;
    if (::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
    m_port = ntohs(a.sin_port);
    // A backlog of 0 keeps the queue as short as the kernel allows, so few fillers are needed.
    if (::listen(m_listener, 0) != 0) return;
    // Fill the accept queue until a connection no longer completes.
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        if (connectsWithin(fd, m_port, 300)) {
            m_fillers.append(fd);
            continue;
        }
        ::close(fd);
        m_ok = true;
        return;
    }
}

HangingPrinter::~HangingPrinter() {
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listener >= 0) ::close(m_listener);
}

QString HangingPrinter::printerName() const {
    return QStringLiteral("socket://127.0.0.1:%1").arg(m_port);
}

bool HangingPrinter::pointBonPrinterAtFault(const QString& fault) const {
    const QString printer =
        fault == QLatin1String("missing folder") ? QStringLiteral("file:kein/ordner/bericht.bin") : printerName();
    // Both faults need m_ok, and the && chain stops at the first setting that cannot be written.
    return m_ok && writeSetting(QStringLiteral("DRUCKER"), QStringLiteral("PrinterTimeout"), QStringLiteral("300")) &&
           writeSetting(QStringLiteral("DRUCKER"), QStringLiteral("BonPrinter"), printer);
}
