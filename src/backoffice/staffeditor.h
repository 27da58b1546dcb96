#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The rules of the staff editor (table tbl_personal): loading a member,
// saving a new or changed member, deleting (setting inactive), the office
// rule that ties rights 4 and 5 and the back-office start to the Office right,
// and the staff list.  The page of the back office and the panel of the
// administration area both use it.

constexpr int kStaffRightCount = 11;
constexpr int kAdministratorId = 1;
constexpr qint64 kDefaultTableColor = 0xC0C0C0; // light grey
// What an empty tischColor loads as (kept as the editor always showed it).
constexpr qint64 kEmptyTableColor = 2;
// The longest login and password the fields take.
constexpr int kStaffFieldLength = 24;

// Index into StaffMember::rights of UserSetting<n>: n - 1.
namespace StaffRight {
constexpr int BillStorno = 0;        // UserSetting1 "Rechnung-Storno:"
constexpr int ZClosing = 1;          // UserSetting2 "Z-Abschlag:"
constexpr int HappyHour = 2;         // UserSetting3 "Happy-Hour:"
constexpr int Articles = 3;          // UserSetting4 "Artikelverwaltung:"
constexpr int Settings = 4;          // UserSetting5 "Einstellungen:"
constexpr int CashInOut = 5;         // UserSetting6 "Einlage/Entnahme:"
constexpr int Office = 6;            // UserSetting7 "Office:"
constexpr int Customers = 7;         // UserSetting8 "Kundenverwaltung:"
constexpr int PlusMinus = 8;         // UserSetting9 "+/- Funktion:"
constexpr int StornoAtOnce = 9;      // UserSetting10 "sofort Storno:"
constexpr int StornoAfterSaldo = 10; // UserSetting11 "Storno nach Saldo:"
} // namespace StaffRight

// Caption of the selector of UserSetting<index + 1>.
QString staffRightLabel(int index);

// A text of the staff editor by its language code (0320-0341, 0539, 0579,
// 0580): the language file's text, else the German text built in.
QString staffText(const QString& code);

struct StaffMember {
    int id = 0; // 0 for a member not stored yet
    QString login;
    QString name;
    std::array<int, kStaffRightCount> rights{}; // UserSetting1..11, 0 or 1
    qint64 tableColor = kDefaultTableColor;
    bool officeStart = false; // Status: the login opens the back office
    bool allTables = false;   // tischFree: may serve tables of other staff
};

// Without the Office right a member has neither the article nor the settings
// right, and the login does not open the back office for them.
void applyOfficeRule(StaffMember& member);

// The staff list: column headers (language codes, the first column has none),
// widths in twips, centred columns, and the text of each cell of a member.
struct StaffListColumn {
    QString langCode; // "" for the id column
    int width = 0;
    bool centred = false;
    int right = -1; // index into rights, -1 for id, name and login
};
const QList<StaffListColumn>& staffListColumns();
QStringList staffListRow(const StaffMember& member);

enum class StaffField { None, Login, Name, Password };

struct StaffSaveResult {
    enum Outcome {
        Inserted,             // a new member was stored
        Updated,              // an existing member was changed
        AdministratorUpdated, // member 1: name, password, colour and flags only
        MissingField,         // a new member without login, name or password
        PasswordInUse,        // another active member has this password
        Failed,               // the database refused the statement
    };
    Outcome outcome = Failed;
    StaffField field = StaffField::None; // the empty field of MissingField
    int id = 0;                          // the member's id after a save
    QString error;                       // the database's message of Failed

    bool saved() const {
        return outcome == Inserted || outcome == Updated || outcome == AdministratorUpdated;
    }
};

enum class StaffDeleteOutcome { Deleted, NothingSelected, Administrator, Failed };

class StaffEditor {
public:
    // `writeStamp`: the back-office page stamps every saved row
    // (Checkprotocol from the login name); the administration area does not.
    explicit StaffEditor(QSqlDatabase db, bool writeStamp = true);

    // Active members (aktiv <> 0) in ascending id.
    QList<StaffMember> listStaff(QString* error = nullptr) const;
    // One member by id, whatever its aktiv; nullopt when there is no such row.
    std::optional<StaffMember> load(int id) const;

    // Saves the editor's fields.  `idText` is the id of the member being
    // edited, empty for a new member.  `password` is the typed password: it
    // is stored hashed; an empty one leaves the stored password of an existing
    // member as it is and refuses a new member.  A password that another
    // active member already has is refused.  Writes the audit line.
    StaffSaveResult save(const QString& idText, const StaffMember& fields, const QString& password);

    // Sets the member inactive (the row stays) and writes the audit line.
    StaffDeleteOutcome remove(const QString& idText, QString* error = nullptr);

    // True when an active member other than `exceptId` has this password.
    bool passwordInUse(const QString& password, int exceptId) const;

private:
    QSqlDatabase m_db;
    bool m_writeStamp;
};
