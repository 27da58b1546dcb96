/*
 * Lists the booked lines of a period with their bill and staff login, adds up gross and VAT, and
 * feeds a table model step by step. The list, its first screen and the totals share one FROM text
 * and the same bill conditions, so they cover the same lines. The model's query() reads a first
 * batch; readMore() later runs the full statement and passes over the lines already held. The
 * shared state is m_cursor: when it is null, nothing is left to read.
 */
#include "reports/cashjournal.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/listsort.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"
#include "reports/reportperiod.h"

#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kBatch = 256;

// Rates and quantities as stored: a whole number without decimals.
QString storedNumberText(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    // 19.0 becomes "19" and 2.5 falls through to "2,5". The bound keeps the cast to qint64 in
    // range.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

const QString kJournalFrom = QStringLiteral(
    " FROM tbl_bestellungen b INNER JOIN tbl_vwaren v ON b.ID = v.BonNr"
    " INNER JOIN tbl_personal p ON p.PersonalID = b.PersonalID WHERE 1 = 1");

} // namespace

// Takes the VAT out of a gross value: 119 at 19 percent is 119 - 11900 / 119 = 19, and 10 at 7
// percent is 0.6542, rounded to 0.654.
double cashJournalLineVat(double value, double rate) {
    return vbRound(value - 100.0 * value / (100.0 + rate), 3);
}

QString cashJournalOrderBy(int sortColumn, const QString& sortOrder) {
    static const char* const columns[] = {"v.Date",     "v.PLU",     "v.ProdName",    "v.ProdPrice",
                                          "v.ProdVol",  "v.ProdTax", "v.ProdPrice",   "p.Login",
                                          "b.Rechnungsnr", "b.Cashmode"};
    // The column name comes from the fixed list, never from the caller, so it can go into the
    // statement as text. An index outside 0 to 9 sorts by date.
    const QString column =
        sortColumn >= 0 && sortColumn < 10 ? QString::fromLatin1(columns[sortColumn]) : QStringLiteral("v.Date");
    // Only the exact text "DESC" sorts downwards; anything else, "desc" included, sorts upwards.
    const bool descending = sortOrder == QLatin1String("DESC");
    // Every column may be empty in older or imported data: empty sorts as
    // the smallest value on every backend.
    return QStringLiteral(" ORDER BY ") + sql::nullsSmallest(column, descending) + QStringLiteral(", v.ID") +
           (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

namespace {

// readStatement reads these columns by position, so their order here and the indexes there must
// change together.
const QString kJournalColumns = QStringLiteral(
    "SELECT v.ID, v.Date, v.ProdName, v.PLU, v.ProdPrice, v.ProdTax, v.ProdVol, p.Login, b.Rechnungsnr, b.Cashmode");

// The window lists by booking time; ties by line id keep the order stable.
QString journalOrderBy(CashJournalPlace place, int sortColumn, const QString& sortOrder) {
    return place == CashJournalPlace::BackOffice
               ? QStringLiteral(" ORDER BY ") + sql::nullsSmallest(QStringLiteral("v.Date")) +
                     QStringLiteral(", v.ID")
               : cashJournalOrderBy(sortColumn, sortOrder);
}

// The first `rows` lines of cashJournalSql's list: the inner statement
// orders only the line ids with their sort keys (the index on bill and
// line date holds both for the default order), then those few lines are
// read whole.
QString journalFirstRowsSql(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, qint64 staffId,
                            CashJournalPlace place, int sortColumn, const QString& sortOrder, int rows,
                            QVariantList* values) {
    const BillConditions w = billPeriodConditions(db, from, to, staffId);
    if (values) *values = w.values;
    const QString order = journalOrderBy(place, sortColumn, sortOrder);
    // The order stands twice: inside it decides which lines fall under the limit, outside it sorts
    // them again, since a join need not keep the order of its subquery. Both levels use the
    // aliases v, b and p, so one text fits both. The conditions stand only inside, so their values
    // are bound once.
    return kJournalColumns +
           QStringLiteral(" FROM (SELECT v.ID AS LineID") + kJournalFrom + w.clause + order + sql::limit(db, rows) +
           QStringLiteral(") f INNER JOIN tbl_vwaren v ON v.ID = f.LineID INNER JOIN tbl_bestellungen b ON "
                          "b.ID = v.BonNr INNER JOIN tbl_personal p ON p.PersonalID = b.PersonalID") +
           order;
}

} // namespace

QString cashJournalSql(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, qint64 staffId,
                       CashJournalPlace place, int sortColumn, const QString& sortOrder, QVariantList* values) {
    const BillConditions w = billPeriodConditions(db, from, to, staffId);
    if (values) *values = w.values;
    return kJournalColumns + kJournalFrom + w.clause + journalOrderBy(place, sortColumn, sortOrder);
}

CashJournalTotals cashJournalTotals(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to,
                                    qint64 staffId) {
    CashJournalTotals t;
    const BillConditions w = billPeriodConditions(db, from, to, staffId);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Lines of equal value and rate come as one group with their count, and the VAT is rounded per
    // line before it is multiplied. Three lines of 10 at 7 percent give 3 * 0.654 = 1.962, where
    // rounding on the sum of 30 would give 1.963.
    const QString s = QStringLiteral("SELECT v.ProdVol * v.ProdPrice AS val, v.ProdTax, COUNT(*)") + kJournalFrom +
                      w.clause + QStringLiteral(" GROUP BY v.ProdVol * v.ProdPrice, v.ProdTax");
    if (!sql::run(q, s, w.values, &t.error)) {
        if (t.error.isEmpty()) t.error = QStringLiteral("Abfrage fehlgeschlagen");
        return t;
    }
    while (q.next()) {
        const double value = q.value(0).toDouble();
        const double n = q.value(2).toDouble();
        t.gross += value * n;
        t.vat += cashJournalLineVat(value, q.value(1).toDouble()) * n;
    }
    return t;
}

QString cashJournalFooter(const CashJournalTotals& t, const QString& currency) {
    const QString c = QLatin1Char(' ') + currency;
    return QStringLiteral("Gesamt: ") + formatAmount(t.gross) + c + QStringLiteral("     inkl. Mwst ") +
           formatAmount(t.vat) + c + QStringLiteral("     ohne MwSt.: ") + formatAmount(t.net()) + c;
}

// The list is read in two statements: the first screen on its own (it
// needs no sort of every line), then, when a row beyond it is wanted, the
// whole list in the same order, skipping the lines already shown.
struct CashJournalModel::Cursor {
    QSqlQuery query;
    bool restOpen = false;
    QString restSql;
    QVariantList restValues;
    // Ids of listed lines the full statement has still to pass. Each is taken out when met, so the
    // lookup ends once the set is empty.
    QSet<qint64> shown;
};

CashJournalModel::CashJournalModel(CashJournalPlace place, QObject* parent)
    : ReportListModel(parent), m_place(place) {
    setColumns(columnsOf(place));
}

// The columns must stand in the order cell() gives them. The back office list has an extra first
// column of width 0, which cell() allows for by shifting the index.
QList<ReportColumnDef> CashJournalModel::columnsOf(CashJournalPlace place) {
    if (place == CashJournalPlace::BackOffice)
        return {{QString(), 0, Qt::AlignLeft},
                {QStringLiteral("Datum"), 1710, Qt::AlignLeft},
                {QStringLiteral("PLU"), 600, Qt::AlignHCenter},
                {QStringLiteral("Artikel"), 3870, Qt::AlignLeft},
                {QStringLiteral("Preis"), 850, Qt::AlignRight},
                {QStringLiteral("Menge"), 700, Qt::AlignHCenter},
                {QStringLiteral("MwSt."), 700, Qt::AlignHCenter},
                {QStringLiteral("Gesamt"), 850, Qt::AlignRight},
                {QStringLiteral("Bediener"), 1000, Qt::AlignLeft},
                {QStringLiteral("Bon Nr."), 900, Qt::AlignRight}};
    return {{QStringLiteral("Datum"), 1700, Qt::AlignLeft},   {QStringLiteral("ID"), 750, Qt::AlignHCenter},
            {QStringLiteral("Artikel"), 2000, Qt::AlignLeft}, {QStringLiteral("Preis"), 850, Qt::AlignRight},
            {QStringLiteral("Menge"), 700, Qt::AlignHCenter}, {QStringLiteral("MwSt.%"), 700, Qt::AlignHCenter},
            {QStringLiteral("Gesamt"), 850, Qt::AlignRight},  {QStringLiteral("Bediener"), 1280, Qt::AlignRight},
            {QStringLiteral("Bonnr."), 1050, Qt::AlignRight}, {QStringLiteral("Zahlung"), 1000, Qt::AlignRight}};
}

bool CashJournalModel::query(const QDateTime& from, const QDateTime& to, qint64 staffId, int sortColumn,
                             const QString& sortOrder, QString* error) {
    beginResetModel();
    m_lines.clear();
    m_cursor = std::make_shared<Cursor>();
    const QSqlDatabase db = objConn();
    m_cursor->query = QSqlQuery(db);
    m_cursor->query.setForwardOnly(true);
    // Built now but run only when more rows are wanted, so later reads keep the period, staff and
    // sorting of this call.
    m_cursor->restSql =
        cashJournalSql(db, from, to, staffId, m_place, sortColumn, sortOrder, &m_cursor->restValues);
    QVariantList values;
    const QString first =
        journalFirstRowsSql(db, from, to, staffId, m_place, sortColumn, sortOrder, kBatch, &values);
    QString why;
    bool end = false;
    // The first screen is read to its end, so no statement is left open.
    const bool ok = sql::run(m_cursor->query, first, values, &why) &&
                    readStatement(std::numeric_limits<int>::max(), &end, &why);
    if (!ok) {
        m_lines.clear();
        m_cursor.reset();
        if (error) *error = why.isEmpty() ? QStringLiteral("Abfrage fehlgeschlagen") : why;
    } else {
        // Exactly 256 lines keep the cursor although nothing may follow; the next read then passes
        // over them and ends without a new row.
        m_cursor->query.finish();
        // A first screen shorter than a screenful is the whole list.
        if (m_lines.size() < kBatch) m_cursor.reset();
    }
    endResetModel();
    return ok;
}

void CashJournalModel::clear() {
    beginResetModel();
    m_lines.clear();
    m_cursor.reset();
    endResetModel();
}

// Appends up to n lines from the open statement to m_lines and sends no model signals, which is
// left to the callers. Needs a cursor. end turns true only when the statement runs out, not when n
// is reached with the last row.
bool CashJournalModel::readStatement(int n, bool* end, QString* error) {
    Cursor& c = *m_cursor;
    *end = false;
    // i counts lines added, so it is raised at the bottom; lines skipped as already shown do not
    // use up n.
    for (int i = 0; i < n;) {
        QSqlQuery& q = c.query;
        if (!q.next()) {
            if (q.lastError().isValid()) {
                if (error) *error = q.lastError().text();
                return false;
            }
            *end = true;
            return true;
        }
        CashJournalLine l;
        l.id = q.value(0).toLongLong();
        if (!c.shown.isEmpty() && c.shown.remove(l.id)) continue;
        l.date = sql::readDate(q.value(1));
        l.name = q.value(2).toString();
        l.plu = q.value(3).toString();
        l.price = q.value(4).toDouble();
        l.tax = q.value(5).toDouble();
        l.taxText = storedNumberText(q.value(5));
        l.vol = q.value(6).toDouble();
        l.volText = storedNumberText(q.value(6));
        l.login = q.value(7).toString();
        l.billNumber = q.value(8).toString();
        l.cashmode = q.value(9).toString();
        m_lines.append(std::move(l));
        ++i;
    }
    return true;
}

bool CashJournalModel::readRows(int n, QString* error) {
    if (!m_cursor) return true;
    Cursor& c = *m_cursor;
    if (!c.restOpen) {
        c.restOpen = true;
        // Skipping goes by id, not by a count of 256: a line booked since then that sorts near the
        // top still turns up, and no listed line comes again.
        for (const CashJournalLine& l : std::as_const(m_lines))
            c.shown.insert(l.id);
        const QSqlDatabase db = objConn();
        c.query = QSqlQuery(db);
        c.query.setForwardOnly(true);
        QString why;
        if (!sql::run(c.query, c.restSql, c.restValues, &why)) {
            if (error) *error = why.isEmpty() ? QStringLiteral("Abfrage fehlgeschlagen") : why;
            m_cursor.reset();
            return false;
        }
        // The PostgreSQL driver drops the rows of a statement still being
        // read once the connection runs another one: read them all now.
        // SQLite keeps the statement open beside others.
        if (db.driverName() == QLatin1String("QPSQL"))
            n = std::numeric_limits<int>::max();
        else
            sql::readBesideOthers(c.query);
    }
    bool end = false;
    // An error ends the reading of this list: the cursor goes, while the lines read up to there
    // stay.
    if (!readStatement(n, &end, error)) {
        m_cursor.reset();
        return false;
    }
    if (end) m_cursor.reset();
    return true;
}

bool CashJournalModel::hasMoreRows() const {
    return m_cursor != nullptr;
}

bool CashJournalModel::readMore(int n, QString* error) {
    const int before = int(m_lines.size());
    // Read into the list first, then tell the view how many arrived.
    const bool ok = readRows(n, error);
    const int after = int(m_lines.size());
    // Lines added before an error are announced too. With nothing added no signal may go out: 256
    // before and after would name the range 256 to 255.
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        endInsertRows();
    }
    return ok;
}

void CashJournalModel::readMoreRows() {
    QString error;
    // This method has no return value, so an error goes out as a signal. One call asks for 1024
    // lines.
    if (hasMoreRows() && !readMore(kBatch * 4, &error)) emit readFailed(error);
}

bool CashJournalModel::fetchAll(QString* error) {
    while (hasMoreRows())
        if (!readMore(1 << 16, error)) return false;
    return true;
}

int CashJournalModel::count() const {
    return int(m_lines.size());
}

QString CashJournalModel::cell(int row, int column) const {
    if (row < 0 || row >= m_lines.size()) return QString();
    const CashJournalLine& l = m_lines.at(row);
    if (m_place == CashJournalPlace::BackOffice) --column; // the hidden first column
    switch (column) {
    case 0: return formatDateTimeText(l.date);
    case 1: return l.plu;
    case 2: return l.name;
    case 3: return formatAmount(l.price);
    case 4: return l.volText;
    // The percent sign goes into the cell for the back office; the other list has it in its column
    // title.
    case 5: return m_place == CashJournalPlace::BackOffice ? l.taxText + QLatin1Char('%') : l.taxText;
    case 6: return formatAmount(l.value());
    case 7: return l.login;
    case 8: return l.billNumber;
    case 9: return m_place == CashJournalPlace::BackOffice ? QString() : l.cashmode;
    default: return QString();
    }
}

// Gives just the lines read so far; a caller who wants the whole list runs fetchAll() first. The
// empty first column of the back office list is included.
ReportRows CashJournalModel::rows() const {
    ReportRows out;
    out.reserve(count());
    const int columns = int(this->columns().size());
    for (int r = 0; r < count(); ++r) {
        ReportRow row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << cell(r, c);
        out.append(row);
    }
    return out;
}

void CashJournalModel::sortRows(int column, Qt::SortOrder order, int compareType) {
    QString error;
    // Sorting needs every line, since rows read later are appended at the end and would stand
    // outside the order.
    if (!fetchAll(&error)) {
        emit readFailed(error);
        return;
    }
    beginResetModel();
    // Compare the texts as shown, formatted once per row.
    QList<QPair<QString, int>> keys;
    keys.reserve(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r)
        keys.append({cell(r, column), r});
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = compareListTexts(a.first, b.first, compareType);
        // Descending asks for c > 0 instead of reversing the list, so rows with equal text keep
        // their former order in both directions.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<CashJournalLine> sorted;
    sorted.reserve(m_lines.size());
    for (const auto& k : keys)
        sorted.append(std::move(m_lines[k.second]));
    m_lines = std::move(sorted);
    endResetModel();
}
