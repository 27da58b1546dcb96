#pragma once

// The table names page ("Tischverwaltung"): how many numbered tables the
// plan has, in how many columns, the three colours of a table's state, and
// the name of each table (tbl_tisch_settings).

#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <utility>

inline constexpr int kMaxTischMenge = 30;
inline constexpr int kMaxTischCols = 10;
inline constexpr int kTischNameLength = 12;

struct TableNameSettings {
    int tischMenge = 30; // 1 .. 30
    int cols = 5;        // 1 .. 10
    qint64 colorActUser = 16744576;
    qint64 colorOtherUser = 16744703;
    qint64 colorFree = 8454016;
};

// What the page shows for the settings file as it is: an empty table count
// gives 30; a count or column number outside the lists, or a colour that is
// no colour number, shows the default of its key.
TableNameSettings loadTableNameSettings();

// Rows of the plan: tables / columns, rounded up.
int tischRowsFor(int tables, int cols);

// Sets the running program's table count, columns and rows (the plan is
// built from them the next time it is drawn).
void applyRunningTableLayout(int tischMenge, int cols);

// "speichern": writes GLOBAL/TischMenge, the three colours, PROGRAMM/TischCols
// and PROGRAMM/TischRows and sets the running program's values.  The pairs
// ("SECTION/Key", value) in the order written; `ok` false when the settings
// file could not be written.
QList<std::pair<QString, QString>> saveTableNameSettings(const TableNameSettings& s, bool* ok = nullptr);

// One label of the preview: the table's number, its place in twips inside
// the preview panel, and its caption (the name, or " Tisch " and the number).
struct TischPreviewLabel {
    int nr = 0;
    QRect twips;
    QString caption;
};
// The labels of tables 1 .. `tables` in a panel of `panelTwips`, `cols`
// columns and `rows` rows, captioned from `names` (table number -> name).
QList<TischPreviewLabel> tischPreviewLabels(const QSize& panelTwips, int cols, int rows, int tables,
                                            const QMap<int, QString>& names);
// The stored names of tables 1 .. `tables`.
QMap<int, QString> storedTischNames(int tables);

// Stores the name of table `nr` (the first 12 characters): the table's row
// is updated when there is one, else a row is added.  One transaction, so
// two terminals naming the same table never make two rows.  false with the
// database's reason in `error`, or the refusal of a name with characters the
// printers cannot print (outside Windows-1252), nothing stored.
bool storeTischName(int nr, const QString& name, QString* error = nullptr);

// The message when a name could not be stored.
QString tischNameNotStoredText(int nr, const QString& reason);
