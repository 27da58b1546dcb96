/*
 * Lists the destinations of the CUPS service and switches the user's default among them. Each
 * query or switch opens its own connection and frees the list and closes the connection before it
 * returns.
 */
#include "printing/printerqueues.h"

#include <cups/cups.h>

namespace {

const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
    // A null answer makes a request that needs a password fail instead of asking for one on the
    // terminal.
    return nullptr;
}

// A connection that gives up after a second, so that a machine without a
// print service does not hold the page.
http_t* connectService() {
    cupsSetPasswordCB2(noPassword, nullptr);
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 1000, nullptr);
}

bool makeDefault(const QString& queue) {
    http_t* http = connectService();
    if (!http) return false;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http, &dests);
    bool found = false;
    for (int i = 0; i < n; ++i) {
        const bool match = QString::fromUtf8(dests[i].name) == queue && !dests[i].instance;
        // The flag is also cleared on the others, so that the saved list has a single default.
        dests[i].is_default = match ? 1 : 0;
        found = found || match;
    }
    // Without a match nothing is saved; the changed flags exist only in the local list.
    const bool ok = found && cupsSetDests2(http, n, dests) == 0;
    cupsFreeDests(n, dests);
    httpClose(http);
    return ok;
}

} // namespace

QStringList installedPrinterQueues() {
    QStringList names;
    http_t* http = connectService();
    if (!http) return names;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http, &dests);
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    httpClose(http);
    return names;
}

QString defaultPrinterQueue() {
    http_t* http = connectService();
    if (!http) return QString();
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http, &dests);
    QString name;
    for (int i = 0; i < n; ++i)
        if (dests[i].is_default) name = QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    httpClose(http);
    return name;
}

// m_current copies m_remembered, which works because m_remembered is declared first.
cSetDfltPrinter::cSetDfltPrinter() : m_remembered(defaultPrinterQueue()), m_current(m_remembered) {}

cSetDfltPrinter::~cSetDfltPrinter() {
    // Costs no request when the default was never switched.
    SetPrinterAsDefault(m_remembered);
}

bool cSetDfltPrinter::SetPrinterAsDefault(const QString& queue) {
    if (queue == m_current) return true;
    if (queue.isEmpty() || !makeDefault(queue)) return false;
    m_current = queue;
    return true;
}
