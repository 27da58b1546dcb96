/*
 * Keeps the table plan's settings in two places, the settings file and the running program's
 * intTisch values, and the table names in the database. Loading replaces unusable values by
 * defaults, while saving writes what it is given, so range checks belong to the caller. The row
 * count is not a setting of its own: it is worked out from tables and columns at each save. The
 * preview is computed from its arguments alone and reads no stored state.
 */
#include "settings/tablenames.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/posstate.h"
#include "pos/tableplan.h"

#include <cmath>

namespace {

const QString G = QStringLiteral("GLOBAL");
const QString P = QStringLiteral("PROGRAMM");

// Text that is no whole number, or a number outside 0 to 0xFFFFFF, gives the fallback, which the
// caller takes from the defaults in TableNameSettings.
qint64 colourSetting(const char* key, qint64 fallback) {
    bool ok = false;
    const qint64 v = readSetting(G, QString::fromLatin1(key)).trimmed().toLongLong(&ok);
    return ok && v >= 0 && v <= 0xFFFFFF ? v : fallback;
}

// An unreadable number and one outside low to high are treated alike: with limits 1 and 10 and
// fallback 5, both "abc" and "12" give 5.
int wholeSettingIn(const QString& section, const char* key, int low, int high, int fallback) {
    const auto v = vbCInt(readSetting(section, QString::fromLatin1(key)));
    return v && *v >= low && *v <= high ? *v : fallback;
}

} // namespace

TableNameSettings loadTableNameSettings() {
    TableNameSettings s;
    s.tischMenge = wholeSettingIn(G, "TischMenge", 1, kMaxTischMenge, kMaxTischMenge);
    s.cols = wholeSettingIn(P, "TischCols", 1, kMaxTischCols, 5);
    s.colorActUser = colourSetting("TColorActUser", s.colorActUser);
    s.colorOtherUser = colourSetting("TColorOtherUser", s.colorOtherUser);
    s.colorFree = colourSetting("TColorFree", s.colorFree);
    return s;
}

// The remainder decides on the extra row: 30 tables in 5 columns give 6 rows, in 7 columns 4 full
// rows and a fifth for the last 2 tables. No columns give 0 rows instead of a division by zero.
int tischRowsFor(int tables, int cols) {
    if (cols <= 0) return 0;
    return tables / cols + (tables % cols == 0 ? 0 : 1);
}

void applyRunningTableLayout(int tischMenge, int cols) {
    intTischCols = cols;
    intTischRows = tischRowsFor(tischMenge, cols);
    intTischMenge = tischMenge;
}

QList<std::pair<QString, QString>> saveTableNameSettings(const TableNameSettings& s, bool* ok) {
    QList<std::pair<QString, QString>> written;
    bool all = true;
    auto write = [&written, &all](const QString& section, const char* key, const QString& value) {
        // writeSetting stands left of the && so that it still runs after an earlier key has
        // failed; swapped, the first failure would skip the remaining writes.
        all = writeSetting(section, QString::fromLatin1(key), value) && all;
        written.append({section + QLatin1Char('/') + QString::fromLatin1(key), value});
    };
    write(G, "TischMenge", QString::number(s.tischMenge));
    write(G, "TColorActUser", QString::number(s.colorActUser));
    write(G, "TColorOtherUser", QString::number(s.colorOtherUser));
    write(G, "TColorFree", QString::number(s.colorFree));
    write(P, "TischCols", QString::number(s.cols));
    write(P, "TischRows", QString::number(tischRowsFor(s.tischMenge, s.cols)));
    applyRunningTableLayout(s.tischMenge, s.cols);
    if (ok) *ok = all;
    return written;
}

QMap<int, QString> storedTischNames(int tables) {
    return readTischNames(objConn(), tables);
}

QList<TischPreviewLabel> tischPreviewLabels(const QSize& panelTwips, int cols, int rows, int tables,
                                            const QMap<int, QString>& names) {
    QList<TischPreviewLabel> labels;
    if (cols <= 0 || rows <= 0) return labels;
    // A border of 60 twips comes off the panel, and 30 of each label's share is its gap: a height
    // of 6060 with 6 rows gives 1000 per row and labels 970 high.
    const int height = int(std::lround(double(panelTwips.height() - 60) / rows - 30));
    const int width = int(std::lround(double(panelTwips.width() - 60) / cols - 30));
    for (int i = 1; i <= tables; ++i) {
        TischPreviewLabel l;
        l.nr = i;
        // Tables fill the rows from left to right. With 5 columns, table 7 has index 6 and so
        // stands in column 1, row 1, both counted from 0. The row index is not held below rows, so
        // the caller must pass enough rows for the table count.
        l.twips = QRect((width + 30) * ((i - 1) % cols) + 30, (height + 30) * ((i - 1) / cols) + 30, width, height);
        l.caption = tischCaption(i, names.value(i));
        labels.append(l);
    }
    return labels;
}

bool storeTischName(int nr, const QString& name, QString* error) {
    QSqlDatabase db = objConn();
    // Cut before the character check, so a character beyond the limit cannot cause a refusal.
    const QString stored = name.left(kTischNameLength);
    // The name is printed on talons and bills.
    if (auto refusal = windows1252Refusal(QStringLiteral("Tischname"), stored)) {
        if (error) *error = *refusal;
        return false;
    }
    sql::WriteTransaction tx(db, {QStringLiteral("tbl_tisch_settings")});
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    QString reason;
    const QVariant rows =
        sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tbl_tisch_settings WHERE t_Nr = ?"), {nr}, &reason);
    // COUNT(*) yields a row even for an empty table, so an invalid value means the query failed,
    // not that the table has no name yet.
    if (!rows.isValid()) {
        if (error) *error = reason;
        return false;
    }
    const bool ok =
        rows.toLongLong() > 0
            ? sql::exec(db, QStringLiteral("UPDATE tbl_tisch_settings SET t_name = ? WHERE t_Nr = ?"), {stored, nr},
                        &reason)
            : sql::exec(db, QStringLiteral("INSERT INTO tbl_tisch_settings (t_Nr, t_name) VALUES (?, ?)"),
                        {nr, stored}, &reason);
    if (!ok) {
        if (error) *error = reason;
        return false;
    }
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

// The reason is filled in last, so a percent sign with a digit in the database's text is not taken
// for a placeholder.
QString tischNameNotStoredText(int nr, const QString& reason) {
    return QStringLiteral("Der Name von Tisch %1 konnte nicht gespeichert werden.\n%2").arg(nr).arg(reason);
}
