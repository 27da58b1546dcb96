/*
 * Keeps the role and connection of this terminal in the settings file, the list of terminals in
 * the database, and the request for master data with its waiting time. Communication settings are
 * checked completely before anything is written, and the running program's number and role follow
 * only after the file has taken them. The master data request uses that running number, so it goes
 * out under a newly saved one without a restart. Numbers typed by the user pass one strict parser,
 * both for this terminal and for the list.
 */
#include "settings/terminalsettings.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/portnumber.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"

#include <QSqlQuery>

namespace {
const QString G = QStringLiteral("GLOBAL");
const QString P = QStringLiteral("PROGRAMM");
// In milliseconds, so 30 seconds unless setMasterDataWaitMs changes it.
int g_masterDataWaitMs = 30000;

// Digits only, within lo..hi.
std::optional<int> wholeNumber(const QString& text, int lo, int hi) {
    const QString t = text.trimmed();
    // Six digits at most keep the conversion below from overflowing. Leading zeros count: "000007"
    // gives 7, while "0000007" is refused.
    if (t.isEmpty() || t.size() > 6) return std::nullopt;
    // toInt would also take a sign, so "+5" has to be turned away here.
    for (const QChar c : t)
        if (c < '0' || c > '9') return std::nullopt;
    const int n = t.toInt();
    if (n < lo || n > hi) return std::nullopt;
    return n;
}
} // namespace

CommunicationValues readCommunicationSettings() {
    CommunicationValues v;
    const std::optional<int> role = readSettingInt(G, QStringLiteral("KassenStatus"));
    // A missing or unknown role becomes -1, which saveCommunicationSettings answers with NoRole,
    // so a role has to be chosen before such settings can be saved.
    v.role = role && *role >= TerminalRole::Single && *role <= TerminalRole::OrderTerminal ? *role : -1;
    v.kassenId = readSetting(G, QStringLiteral("KassenID"));
    v.hauptKasseId = readSetting(P, QStringLiteral("HauptKasseID"));
    v.terminalIp = readSetting(P, QStringLiteral("TerminalIP"));
    v.terminalPort = readSetting(P, QStringLiteral("TerminalPort"));
    v.netzwerk = readSettingInt(G, QStringLiteral("DBNetzwerk"), 0) == 1;
    return v;
}

std::optional<int> parseTerminalNumber(const QString& text) {
    return wholeNumber(text, 1, 32767);
}

bool isPortNumber(const QString& text) {
    return parsePortNumber(text).has_value();
}

// The role is tested first, then the terminal number, then the port, and the first one that fails
// decides the result. The error text is set only for NotSaved; the other refusals speak through
// their code alone.
CommunicationSave saveCommunicationSettings(const CommunicationValues& v, QString* error) {
    if (v.role < TerminalRole::Single || v.role > TerminalRole::OrderTerminal)
        return CommunicationSave::NoRole;
    int number = 1;
    QList<IniFileModule::Value> values;
    // A single till gets fixed values for everything but the network flag, so whatever else stands
    // in v is neither checked nor stored. The other roles do the reverse: they store their own
    // values and always switch the network flag off.
    if (v.role == TerminalRole::Single) {
        values = {{G, QStringLiteral("KassenStatus"), QStringLiteral("0")},
                  {G, QStringLiteral("KassenID"), QStringLiteral("1")},
                  {P, QStringLiteral("HauptKasseID"), QStringLiteral("1")},
                  {P, QStringLiteral("TerminalIP"), QStringLiteral("127.0.0.1")},
                  {P, QStringLiteral("TerminalPort"), QStringLiteral("1035")},
                  {G, QStringLiteral("DBNetzwerk"), v.netzwerk ? QStringLiteral("1") : QStringLiteral("0")}};
    } else {
        const std::optional<int> parsed = parseTerminalNumber(v.kassenId);
        if (!parsed) return CommunicationSave::BadTerminalNumber;
        // The start-up stops on a port that is no number, so none is stored.
        if (!isPortNumber(v.terminalPort)) return CommunicationSave::BadPort;
        number = *parsed;
        // The number is written from its parsed form, so " 07" is stored as 7.
        values = {{G, QStringLiteral("KassenStatus"), QString::number(v.role)},
                  {G, QStringLiteral("KassenID"), QString::number(number)},
                  {P, QStringLiteral("HauptKasseID"), v.hauptKasseId},
                  {P, QStringLiteral("TerminalIP"), v.terminalIp},
                  {P, QStringLiteral("TerminalPort"), v.terminalPort.trimmed()},
                  {G, QStringLiteral("DBNetzwerk"), QStringLiteral("0")}};
    }
    // The values go over in one call, so there is one result for the whole set.
    if (const auto failed = writeSettingsOrSay(values)) {
        if (error) *error = *failed;
        return CommunicationSave::NotSaved;
    }
    // Changed only after a successful write, so a failed save leaves the program running under its
    // former number and role. Both forms of the number are set together to stay equal.
    intKassenID = number;
    strKassenID = QString::number(number);
    intKassenStatus = v.role;
    writeJournal(QStringLiteral("Einstellungen - Kommunikation-Einstellungen speichern"));
    return CommunicationSave::Saved;
}

// --- Devices ----------------------------------------------------------------------------------

QList<TerminalDevice> readTerminalDevices(const QSqlDatabase& db) {
    QList<TerminalDevice> rows;
    QSqlQuery q(db);
    if (!sql::run(q, QStringLiteral("SELECT TID, t_Nr, t_name, UP_DATUM FROM TBL_TERMINALE ORDER BY TID"),
                  {}))
        return rows;
    while (q.next()) {
        TerminalDevice d;
        d.tid = q.value(0).toLongLong();
        d.number = q.value(1).toString();
        d.name = q.value(2).toString();
        const QDateTime synced = sql::readDate(q.value(3));
        // A device that has no valid sync date shows an empty text.
        d.synced = synced.isValid() ? formatDateTimeText(synced) : QString();
        rows.append(d);
    }
    return rows;
}

// A tid of 0 adds a device, any other one changes the row with that TID. A bad number returns
// before the database is touched and leaves error unset.
DeviceSave saveTerminalDevice(const QSqlDatabase& db, qint64 tid, const QString& number, const QString& name,
                              QString* error) {
    const std::optional<int> n = parseTerminalNumber(number);
    if (!n) return DeviceSave::BadNumber;
    const QString storedName = name.trimmed().isEmpty() ? QString() : name;
    // The order matches the first two placeholders of both statements; the UPDATE appends the TID
    // for its third.
    const QVariantList values{QString::number(*n), storedName};
    bool ok = false;
    if (tid != 0)
        ok = sql::exec(db, QStringLiteral("UPDATE TBL_TERMINALE SET t_Nr = ?, t_name = ? WHERE TID = ?"),
                       values + QVariantList{tid}, error);
    else
        ok = sql::exec(db, QStringLiteral("INSERT INTO TBL_TERMINALE (t_Nr, t_name) VALUES (?, ?)"), values,
                       error);
    if (!ok) return DeviceSave::Failed;
    writeJournal(QStringLiteral("Einstellungen - Terminal ") + storedName + QStringLiteral(" speichern."));
    return DeviceSave::Saved;
}

bool deleteTerminalDevice(const QSqlDatabase& db, qint64 tid, QString* error) {
    if (!sql::exec(db, QStringLiteral("DELETE FROM TBL_TERMINALE WHERE TID = ?"), {tid}, error)) return false;
    writeJournal(QStringLiteral("Einstellungen - Terminal löschen"));
    return true;
}

// --- Master data --------------------------------------------------------------------------------

quint64 sendMasterDataRequest() {
    // Number and waiter are read at the moment of the call; the value returned is the one
    // askOnTerminalLink gives.
    return askOnTerminalLink(termmsg::masterDataUpdate(intKassenID, strKellnerID));
}

int masterDataWaitMs() {
    return g_masterDataWaitMs;
}

// Holds for the whole process and for later reads only; a caller that has already fetched the time
// keeps the old one.
void setMasterDataWaitMs(int ms) {
    g_masterDataWaitMs = ms;
}
