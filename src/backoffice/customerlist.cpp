/*
 * Builds the customer list, one customer's bills for a period, and the labels and print titles
 * that go with them. Column definitions and rows are made by separate functions and fit together
 * by position alone, so a change to one needs the same change in the other. Captions mostly go
 * through customerText, which prefers the language file and falls back to a built-in table. Query
 * errors are handed back to the caller beside an empty result.
 */
#include "backoffice/customerlist.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/language.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The texts are UTF-8 bytes, which customerText decodes with fromUtf8; the codes are plain digits
// and are compared as Latin-1.
struct DefaultText {
    const char* code;
    const char* text;
};
// What the pages show when the language file lacks a text.
const DefaultText kDefaultTexts[] = {
    {"0231", "Kundenliste"},
    {"0232", "Kunden-Nr."},
    {"0233", "Name"},
    {"0234", "Rabatt %"},
    {"0235", "Umsatz"},
    {"0236", "Rechnungen"},
    {"0237", "Kunde"},
    {"0238", "Kunden"},
    {"0310", "Kunden-Nr. bereits vergeben!"},
    {"0311", "Kartennummer bereits vergeben!"},
    {"0312", "Die Kundendaten wurden gespeichert."},
    {"0313", "Kundenverwaltung"},
    {"0314", "Wollen Sie diesen Kunden wirklich löschen?"},
    {"0315", "Kunde löschen"},
    {"0316", "Datum"},
    {"0317", "Rechnungs-Nr."},
    {"0318", "Summe"},
    {"0319", "Gesamt:"},
    {"0430", "Kunde:"},
    {"0559", "Rechnungen des Kunden"},
    {"0560", "vom"},
    {"0561", "bis"},
};

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// An empty text from the language file counts as missing. A code that is in neither place gives an
// empty string, so a new caption needs an entry in the table above to have a fallback.
QString customerText(const QString& code) {
    const QString text = getLangText(code);
    if (!text.isEmpty()) return text;
    for (const DefaultText& d : kDefaultTexts)
        if (code == QLatin1String(d.code)) return QString::fromUtf8(d.text);
    return QString();
}

QList<ReportColumnDef> customerListColumns(double factor) {
    // Adding 0.5 before the cut to int rounds to the nearest twip: 450 at factor 1.25 is 562.5 and
    // becomes 563. At factor 1 the six widths add up to 8350.
    auto width = [factor](int twips) { return int(twips * factor + 0.5); };
    return {
        {QString(), width(450), Qt::AlignLeft},
        {customerText(QStringLiteral("0232")), width(1300), Qt::AlignHCenter},
        {customerText(QStringLiteral("0233")), width(3900), Qt::AlignLeft},
        {customerText(QStringLiteral("0234")), width(900), Qt::AlignRight},
        {customerText(QStringLiteral("0235")), width(1000), Qt::AlignRight},
        {customerText(QStringLiteral("0236")), width(800), Qt::AlignHCenter},
    };
}

ReportRows customerListRows(const QString& search, QString* error) {
    QString where;
    QVariantList values;
    if (!search.isEmpty()) {
        // The typed text is a bound value, compared without regard to case
        // on every backend alike.
        QStringList contains;
        // Each pass adds one placeholder and one value, and the postcode adds the eighth pair
        // below. The two lists must grow together and in the same order, because the values are
        // bound by position.
        for (const char* column : {"KNummer", "KFirma", "KName", "KStrasse", "KOrt", "KKarte", "KComment"}) {
            contains << sql::textLike(objConn(), QStringLiteral("k.") + QLatin1String(column),
                                      QStringLiteral("?"));
            values << sql::containsPattern(search);
        }
        contains << QStringLiteral("k.KPLZ = ?");
        values << search;
        where = QStringLiteral(" WHERE ") + contains.join(QStringLiteral(" OR "));
    }
    QSqlQuery q(objConn());
    // The rows are read once from first to last, so the driver need not keep them for going back.
    // Qt wants this set before the query runs.
    q.setForwardOnly(true);
    ReportRows rows;
    if (!sql::run(q,
                  QStringLiteral("SELECT k.oKID, k.KNummer, k.KFirma, k.KName, k.KRabatt, "
                                 "(SELECT SUM(b.Summe) FROM tbl_bestellungen b WHERE b.KundenID = k.ID), "
                                 "(SELECT COUNT(*) FROM tbl_bestellungen b WHERE b.KundenID = k.ID) "
                                 "FROM TBL_KUNDEN k%1 ORDER BY k.oKID")
                      .arg(where),
                  values, error))
        return rows;
    while (q.next()) {
        const QString salutation = textOf(q.value(2));
        const QString name = textOf(q.value(3));
        // The cells follow the order of customerListColumns, beginning with the public id under
        // the empty header. The comma is set only when there is a salutation: "Firma" and "Muster"
        // give "Firma,Muster", an empty one gives "Muster".
        rows.append({QString::number(q.value(0).toLongLong()), textOf(q.value(1)),
                     salutation.isEmpty() ? name : salutation + QLatin1Char(',') + name,
                     formatAmount(q.value(4).toDouble()), formatAmount(q.value(5).toDouble()),
                     QString::number(q.value(6).toLongLong())});
    }
    return rows;
}

QString customerCountText(int count) {
    return QString::number(count) + QLatin1Char(' ') +
           customerText(count == 1 ? QStringLiteral("0237") : QStringLiteral("0238"));
}

// The first column has width 0 and gets an empty cell in both customerBills and
// customerBillTotalRow. Bill rows and total row share these four positions.
QList<ReportColumnDef> customerBillColumns(bool adminPanel) {
    return {
        {QString(), 0, Qt::AlignLeft},
        {customerText(QStringLiteral("0316")), adminPanel ? 1760 : 1400, Qt::AlignLeft},
        {customerText(QStringLiteral("0317")), adminPanel ? 1960 : 1600, Qt::AlignLeft},
        {customerText(QStringLiteral("0318")), adminPanel ? 1760 : 1400, Qt::AlignRight},
    };
}

// A period that cannot be used returns before the database is asked, with the reason in `period`.
// A failed query leaves `period` at Ok and fills `error`, so callers need listed() to tell whether
// the rows count.
CustomerBills customerBills(qint64 oKID, const QString& fromText, const QString& toText) {
    CustomerBills result;
    const ReportPeriod period = readReportPeriod(fromText, toText);
    result.period = period.status;
    if (!period.ok()) return result;
    const QSqlDatabase db = objConn();
    const BillConditions conditions = billPeriodConditions(db, period.from, period.to, 0);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The customer id is bound first because its placeholder stands before the period clause.
    // Passing both texts to one arg() call replaces them in a single pass, so nothing inside the
    // clause is taken for a marker.
    if (!sql::run(q,
                  QStringLiteral("SELECT b.Datum, b.Rechnungsnr, b.Summe FROM tbl_bestellungen b "
                                 "WHERE b.KundenID = ?%1 ORDER BY %2, b.ID")
                      .arg(conditions.clause, sql::nullsSmallest(QStringLiteral("b.Datum"))),
                  QVariantList{oKID} + conditions.values, &result.error))
        return result;
    qint64 cents = 0;
    while (q.next()) {
        const double sum = q.value(2).toDouble();
        // The total is added up in whole cents, since repeated adding of doubles can drift: 12.35
        // and 7.70 count as 1235 + 770 = 2005 and give 20.05.
        cents += amountCents(sum);
        result.rows.append({QString(), formatDateText(sql::readDate(q.value(0)).date()), textOf(q.value(1)),
                            formatAmount(sum)});
    }
    result.total = centsAmount(cents);
    return result;
}

// The label sits in the third cell, under the bill number, so that the total falls into the sum
// column.
ReportRow customerBillTotalRow(double total) {
    return {QString(), QString(), customerText(QStringLiteral("0319")) + QLatin1Char(' '),
            formatAmount(total)};
}

QString customerBillTotalLabel(double total, const QString& currency) {
    return customerText(QStringLiteral("0319")) + QLatin1Char(' ') + formatAmount(total) + QLatin1Char(' ') +
           currency;
}

// These words are fixed German text and do not change with the language file, unlike most of the
// receipt title below.
QString customerA4Title(const QString& from, const QString& to, const QString& customer) {
    // One line would run off the paper at the title's size: the customer
    // stands on a line of its own (the page too, not only the panel).
    return QStringLiteral("Kundenabrechnung von ") + from + QStringLiteral(" bis ") + to +
           QStringLiteral("\r\nKunde: ") + customer;
}

// The title has a heading, a line with the period, an empty line made by the doubled line break,
// and the customer. The administration area's "Kunde: " is fixed, while the page takes text 0430
// and adds the blank itself; with the built-in text both read the same.
QString customerBonTitle(bool adminPanel, const QString& from, const QString& to, const QString& customer) {
    const QString crlf = QStringLiteral("\r\n");
    const QString who =
        adminPanel ? QStringLiteral("Kunde: ") : customerText(QStringLiteral("0430")) + QLatin1Char(' ');
    return customerText(QStringLiteral("0559")) + crlf + customerText(QStringLiteral("0560")) +
           QLatin1Char(' ') + from + QLatin1Char(' ') + customerText(QStringLiteral("0561")) +
           QLatin1Char(' ') + to + crlf + crlf + who + customer;
}
