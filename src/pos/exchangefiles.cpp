#include "pos/exchangefiles.h"

#include "core/convert.h"
#include "core/filehelpers.h"
#include "core/programfolder.h"
#include "core/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

const QString kEnd = QStringLiteral("\r\n");

QString num(const QVariant& v, const QString& whenNull = QStringLiteral("0")) {
    if (v.isNull()) return whenNull;
    return numberWithPoint(v.toDouble());
}

QString text(const QVariant& v) {
    QString t = v.isNull() ? QString() : v.toString();
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString date(const QVariant& v) {
    return QStringLiteral("cdate('") + formatDateTimeText(sql::readDate(v)) + QStringLiteral("')");
}

QStringList fileNames(const QString& folder, const QString& name, const QString& targets, const QString& ext) {
    QStringList files;
    if (targets.isEmpty()) {
        files << QDir(folder).filePath(name + ext);
        return files;
    }
    for (const QString& t : targets.split(QLatin1Char('|')))
        if (!t.isEmpty()) files << QDir(folder).filePath(t + QLatin1Char('-') + name + ext);
    return files;
}

} // namespace

QString buildOpenTablesSql(const QSqlDatabase& db, int kassenId) {
    const QString n = QString::number(kassenId);
    QString out = QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = ") + n + kEnd;
    QStringList orders;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (sql::run(q,
                 QStringLiteral("SELECT EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, aktive, KundenNr, "
                                "KundenRabatt, TischAlias FROM tbl_tische WHERE KassenID = ? ORDER BY Datum, ID"),
                 {kassenId})) {
        while (q.next()) {
            const QStringList values{num(q.value(0)), num(q.value(1), QString()), num(q.value(2), QString()),
                                     num(q.value(3), QString()), date(q.value(4)), num(q.value(5)),
                                     num(q.value(6), QStringLiteral("1")), num(q.value(7)), num(q.value(8)),
                                     num(q.value(9)), n};
            out += QStringLiteral("INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, "
                                  "aktive, KundenNr, KundenRabatt, TischAlias, KassenID) VALUES (") +
                   values.join(QStringLiteral(", ")) + QLatin1Char(')') + kEnd;
            orders << num(q.value(3), QString());
        }
    }
    q.finish();
    if (orders.isEmpty()) return out;
    const QString list = orders.join(QStringLiteral(", "));
    out += QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID IN (") + list + QLatin1Char(')') + kEnd;
    QStringList marks;
    QVariantList ids;
    for (const QString& o : std::as_const(orders)) {
        marks << QStringLiteral("?");
        ids << o.toLongLong();
    }
    if (!sql::run(q,
                  QStringLiteral("SELECT tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, tpProdVol, "
                                 "tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, tpBestellMode, "
                                 "tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, tpZutaten, "
                                 "tpBeilage, tpSitzplatz, tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2 "
                                 "FROM tbl_temp WHERE tpBonID IN (") +
                      marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY tpBonID, ID"),
                  ids))
        return out;
    while (q.next()) {
        QStringList v;
        v << num(q.value(0)) << text(q.value(1)) << num(q.value(2), QString()) << text(q.value(3))
          << num(q.value(4)) << num(q.value(5)) << num(q.value(6)) << date(q.value(7));
        for (int c = 8; c <= 12; ++c)
            v << num(q.value(c));
        v << (q.value(13).isNull() ? QStringLiteral("0") : QString::number(qint16(q.value(13).toInt())));
        for (int c = 14; c <= 18; ++c)
            v << num(q.value(c));
        v << text(q.value(19)) << text(q.value(20)) << text(q.value(21)) << num(q.value(22)) << text(q.value(23))
          << text(q.value(24)) << num(q.value(25));
        out += QStringLiteral("INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, ") +
               QStringLiteral("tpProdVol, tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, ") +
               QStringLiteral("tpBestellMode, tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, "
                              "tpZutaten, tpBeilage, tpSitzplatz, ") +
               QStringLiteral("tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2) VALUES (") +
               v.join(QStringLiteral(", ")) + QLatin1Char(')') + kEnd;
    }
    return out;
}

void writeImpoFiles(const QString& text, const QString& folder, const QString& name, const QString& targets) {
    for (const QString& f : fileNames(folder, name, targets, QStringLiteral(".impo")))
        writeTextFile(text, f);
}

void appendTerminalFiles(const QString& text, const QString& folder, const QString& name, const QString& targets) {
    for (const QString& f : fileNames(folder, name, targets, QString()))
        appendLineToFile(text, f);
}

void deleteImpoFiles(const QString& folder, const QString& name, const QString& targets) {
    for (const QString& f : fileNames(folder, name, targets, QStringLiteral(".impo")))
        if (!QFile::remove(appPath(f))) return;
}

void writeOpenTablesFile(const QSqlDatabase& db, int kassenId) {
    writeImpoFiles(buildOpenTablesSql(db, kassenId), QDir(programFolder()).filePath(QStringLiteral("postemp")),
                   QStringLiteral("import_") + QString::number(kassenId), QString());
}
