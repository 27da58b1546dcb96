#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The rules of the terminal communication page: this terminal's role in a
// network of terminals with its numbers and address, the devices a main till
// knows (TBL_TERMINALE), and the master-data request of an order terminal.

// The roles as GLOBAL/KassenStatus stores them.
namespace TerminalRole {
constexpr int Single = 0;
constexpr int MainTill = 1;
constexpr int OrderTerminal = 2;
} // namespace TerminalRole

// What the page shows and saves: the role (-1: none chosen) and the four
// boxes as typed, with the "network database" switch of a single till.
struct CommunicationValues {
    int role = -1;
    QString kassenId;      // GLOBAL/KassenID
    QString hauptKasseId;  // PROGRAMM/HauptKasseID
    QString terminalIp;    // PROGRAMM/TerminalIP
    QString terminalPort;  // PROGRAMM/TerminalPort
    bool netzwerk = false; // GLOBAL/DBNetzwerk (single till only)
};
CommunicationValues readCommunicationSettings();

// A terminal number as the program keeps it: a whole number from 1 to 32767
// (it becomes part of order numbers and operator ids, and the link port is
// 4511 plus it).  Blanks around it are allowed; nullopt for anything else.
std::optional<int> parseTerminalNumber(const QString& text);
// A port the start-up can read back: a whole number from 1 to 65535.
bool isPortNumber(const QString& text);

enum class [[nodiscard]] CommunicationSave{
    Saved,
    NotSaved,          // the settings file could not be written: `error` says why
    BadTerminalNumber, // the terminal-number box is marked light red
    BadPort,           // the port box is marked light red
    NoRole,            // nothing chosen: nothing written
};
// Writes the role's settings (a single till writes the fixed values "1",
// "1", "127.0.0.1" and "1035" whatever the boxes hold), copies the role and
// terminal number into the running program and writes the audit line.  All
// values are stored in one write of the settings file; when that fails,
// nothing is stored, the running program keeps its role and number, and
// `error` says what was not saved.
CommunicationSave saveCommunicationSettings(const CommunicationValues& values, QString* error = nullptr);

// --- Devices of a main till ---------------------------------------------------------------

struct TerminalDevice {
    qint64 tid = 0;
    QString number; // t_Nr
    QString name;   // t_name
    QString synced; // UP_DATUM as "dd.mm.yyyy hh:nn:ss"; "" when never
};
// Every TBL_TERMINALE row in TID order.
QList<TerminalDevice> readTerminalDevices(const QSqlDatabase& db);

enum class DeviceSave { Saved, BadNumber, Failed };
// Updates the row `tid`, or adds one when `tid` is 0.  The number must be a
// terminal number (stored as the plain number, as the main till looks it
// up); a name of blanks is stored as the empty text.  Writes the audit line
// "Einstellungen - Terminal <name> speichern." when stored.
DeviceSave saveTerminalDevice(const QSqlDatabase& db, qint64 tid, const QString& number, const QString& name,
                              QString* error = nullptr);
// Deletes the row `tid` with the audit line "Einstellungen - Terminal löschen".
bool deleteTerminalDevice(const QSqlDatabase& db, qint64 tid, QString* error = nullptr);

// --- Master data of an order terminal -----------------------------------------------------

// Sends message 778 (type, terminal number, operator id) on the terminal
// link; the id of the request, 0 when no main till is linked.
quint64 sendMasterDataRequest();
// How long the page waits for the main till's "dnup" before it gives up
// (30 seconds; tests shorten it).
int masterDataWaitMs();
void setMasterDataWaitMs(int ms);
