#include "core/database.h"
#include "core/sqldialect.h"
#include "pgserver.h"
#include "pos/exchangefiles.h"
#include "pos/linemove.h"
#include "pos/terminallink.h"
#include "tischtestdb.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

// Moving units of an order to another table: the rows that result, the
// source order removed once empty, the messages and the open-table script
// that follow, the dialog's checks, and a failure that must leave both
// orders as they were.

namespace {

// Table 5, operator 181, terminal 1: a line "Schnitzel" of 3 at 4,50 with an
// ingredient, a side dish and a dependent line, and a free text; a
// reservation on the same table.
struct Order5 {
    qint64 schnitzel = 0;
    qint64 freeText = 0;
};

qint64 lastId(TischTestDb& t, const QString& table) {
    return t.count("SELECT MAX(ID) FROM " + table);
}

Order5 addOrder5(TischTestDb& t) {
    Order5 o;
    const QVariant now = sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(19, 0)));
    t.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive, "
           "KundenNr, KundenRabatt, TischAlias) VALUES (0, 5, 5, 181, 1, ?, 1, 1, 17, 10, 4)",
           {now});
    t.addReservation(5, QDateTime::currentDateTime().addDays(1),
                     QDateTime::currentDateTime().addDays(1).addSecs(7200), "Meier");
    t.exec("INSERT INTO tbl_zutaten (Zutaten) VALUES ('Zwiebeln')");
    const qint64 zutat = lastId(t, "tbl_zutaten");
    t.exec("INSERT INTO tbl_temp (tpBonID, tpProdID, tpPLU, tpProdName, tpProdPrice, tpProdTax, tpProdTax2, "
           "tpProdVol, tpDate, tpKellnerID, tpMode, tpZutaten, tpBeilage, tpTerminalID, tpKundenNr) "
           "VALUES (5, 3, '30', 'Schnitzel', 4.5, 19, 7, 3, ?, '181', 1, ?, 'Pommes', 77, 17)",
           {now, QString::number(zutat) + "a"});
    o.schnitzel = lastId(t, "tbl_temp");
    t.exec("INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdVol, tpDate, tpKellnerID, tpKeyID) "
           "VALUES (5, 'ZT', 'ohne Zwiebeln', 1, ?, '181', ?)",
           {now, o.schnitzel});
    t.exec("INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdVol, tpDate, tpKellnerID) "
           "VALUES (5, 'FRTEXT', 'bitte schnell', 0, ?, '181')",
           {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(19, 1)))});
    o.freeText = lastId(t, "tbl_temp");
    return o;
}

// The grid rows of the units, top to bottom.
QList<int> unitRows(const SplittGrid& grid) {
    QList<int> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.isItemRow(r)) rows << r;
    return rows;
}

QList<int> volumes(TischTestDb& t, qint64 bonNr) {
    QList<int> v;
    QSqlQuery q(t.db());
    q.prepare("SELECT tpProdVol FROM tbl_temp WHERE tpBonID = ? AND tpPLU <> 'ZT' ORDER BY ID");
    q.addBindValue(bonNr);
    if (q.exec())
        while (q.next())
            v << q.value(0).toInt();
    return v;
}

TischContext context(TischTestDb& t, int kassenStatus = 0) {
    TischContext c;
    c.db = t.db();
    c.kassenID = 1;
    c.kassenStatus = kassenStatus;
    c.kellnerID = "181";
    return c;
}

// Loads the grid of order 5, marks the units of `marked` and moves them.
LineMoveResult moveUnits(TischTestDb& t, const TischContext& ctx, const QList<int>& marked, qint64 target) {
    OrderSplittSession s;
    s.load(t.db(), 5, 0);
    const QList<int> rows = unitRows(s.grid);
    for (int u : marked)
        s.pressRow(rows.at(u), splitgrid::Mark);
    LineMoveRequest r;
    r.sourceBonNr = 5;
    r.sourceTischNr = 5;
    r.targetTischNr = target;
    r.units = markedUnits(s.grid);
    return moveLinesToTisch(ctx, r);
}

// A companion stand-in on the link of terminal 1.
struct Peer {
    QTcpSocket socket;
    QByteArray read(int atLeast) {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        while (got.size() < atLeast && timer.elapsed() < 3000) {
            QTest::qWait(10);
            got += socket.readAll();
        }
        return got;
    }
};

} // namespace

class TestLineMove : public QObject {
    Q_OBJECT
private slots:
    void move_data();
    void move();
    void discountRow_data();
    void discountRow();
    void ingredientRows_data();
    void ingredientRows();
    void dialogChecks();
    void messagesAndScript_data();
    void messagesAndScript();
    void failureMovesNothing_data();
    void failureMovesNothing();
    void moveAcrossAServerRestart_data();
    void moveAcrossAServerRestart();
};

void TestLineMove::move_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QList<int>>("marked"); // units: 0-2 Schnitzel, 3 the free text
    QTest::addColumn<qint64>("target");
    QTest::addColumn<QList<int>>("sourceLeft");
    QTest::addColumn<QList<int>>("targetLines");
    QTest::addColumn<bool>("sourceRow");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "two of three units"))
            << b << QList<int>{0, 1} << qint64(7) << QList<int>{1, 0} << QList<int>{1, 1} << true;
        QTest::newRow(rowName(b, "everything"))
            << b << QList<int>{0, 1, 2, 3} << qint64(7) << QList<int>{} << QList<int>{1, 1, 1, 0} << false;
        QTest::newRow(rowName(b, "free text alone"))
            << b << QList<int>{3} << qint64(7) << QList<int>{3} << QList<int>{0} << true;
        // The order itself as target: the marked units become lines of 1 on it.
        QTest::newRow(rowName(b, "own table"))
            << b << QList<int>{0, 1} << qint64(5) << QList<int>{1, 0, 1, 1} << QList<int>{1, 0, 1, 1} << true;
    }
}

void TestLineMove::move() {
    QFETCH(TestBackend, backend);
    QFETCH(QList<int>, marked);
    QFETCH(qint64, target);
    QFETCH(QList<int>, sourceLeft);
    QFETCH(QList<int>, targetLines);
    QFETCH(bool, sourceRow);
    KASSE_TISCH_DB(t, backend);
    const Order5 o = addOrder5(t);

    const LineMoveResult r = moveUnits(t, context(t), marked, target);
    QCOMPARE(r.status, LineMoveResult::Moved);
    QCOMPARE(r.sourceEmpty, !sourceRow);
    QCOMPARE(volumes(t, 5), sourceLeft);
    QCOMPARE(volumes(t, target), targetLines);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND TischNr = 5"), sourceRow ? 1 : 0);
    // The reservation on the same table stays.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 0 AND TischNr = 5"), 1);
    // The dependent line goes with the last unit of its line.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpKeyID = ?", {o.schnitzel}),
             marked.contains(0) && marked.contains(1) && marked.contains(2) ? 0 : 1);
    QVERIFY(journalActions().contains("Bestellung umsetzen"));

    if (target == 5) return;
    // The target order: opened from the source row, a table order without alias.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = 7 AND BonNr = 7 AND settMode = 1 AND "
                     "PersonalID = 181 AND KassenID = 1 AND KundenNr = 17 AND EbeneID = 0 AND "
                     "(TischAlias IS NULL OR TischAlias = 0)"),
             1);
    // Every moved Schnitzel unit keeps its ingredient and side dish; the line
    // id of the messages and the customer number are not carried.
    const qint64 schnitzel = marked.count() - marked.count(3);
    QCOMPARE(
        t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 7 AND tpProdName = 'Schnitzel' AND "
                "tpBeilage = 'Pommes' AND tpZutaten LIKE '%a' AND tpProdPrice = 4.5 AND tpKellnerID = '181' "
                "AND (tpTerminalID IS NULL OR tpTerminalID = 0) AND (tpKundenNr IS NULL OR tpKundenNr = 0)"),
        schnitzel);
}

// The discount row: the dialog's total times the percent, negative.
void TestLineMove::discountRow_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QList<int>>("lines"); // quantities at 4,50
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "one line of two")) << b << QList<int>{2};
        QTest::newRow(rowName(b, "two lines of one")) << b << QList<int>{1, 1};
    }
}

void TestLineMove::discountRow() {
    QFETCH(TestBackend, backend);
    QFETCH(QList<int>, lines);
    KASSE_TISCH_DB(t, backend);
    for (int vol : lines)
        t.addLine(5, vol, 4.5);
    OrderSplittSession s;
    QVERIFY(s.load(t.db(), 5, 10));
    QCOMPARE(s.grid.rowCount(), 3);
    QCOMPARE(s.grid.cell(2, splitgrid::Plu), QString("KRT"));
    QCOMPARE(s.grid.cell(2, splitgrid::Name), QString("K-Rabatt 10%"));
    QCOMPARE(s.grid.cell(2, splitgrid::Preis), QString("-0,90"));
    QCOMPARE(s.grid.cell(0, splitgrid::Preis), QString("4,50"));
}

void TestLineMove::ingredientRows_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("codes");     // tpZutaten as the line stores it
    QTest::addColumn<QStringList>("shown"); // the rows under each unit
    const QStringList both{"ohne Zwiebeln", QString::fromUtf8("extra Käse")};
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "without and extra")) << b << "12a, 15b" << both;
        // In ingredient order, not in the order of the codes.
        QTest::newRow(rowName(b, "codes out of id order")) << b << "15b,12a" << both;
        QTest::newRow(rowName(b, "plain option")) << b << "15c" << QStringList{QString::fromUtf8("Käse")};
        QTest::newRow(rowName(b, "no codes in the text")) << b << "a12, b15, 12x, 1 5b" << QStringList{};
    }
}

// The rows under each unit of a line show its ingredients, read from the
// codes as lines store them.
void TestLineMove::ingredientRows() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, codes);
    QFETCH(QStringList, shown);
    KASSE_TISCH_DB(t, backend);
    t.exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (12, 'Zwiebeln'), (15, ?)",
           {QString::fromUtf8("Käse")});
    t.addLine(5, 2, 8.5);
    t.exec("UPDATE tbl_temp SET tpZutaten = ? WHERE tpBonID = 5", {codes});
    OrderSplittSession s;
    QVERIFY(s.load(t.db(), 5, 0));
    const QList<int> units = unitRows(s.grid);
    QCOMPARE(units.size(), 2);
    for (int u = 0; u < units.size(); ++u) {
        QStringList under;
        for (int r = units[u] + 1; r < s.grid.rowCount() && !s.grid.isItemRow(r); ++r) {
            QCOMPARE(s.grid.cell(r, splitgrid::Plu), QString("ZT"));
            under << s.grid.cell(r, splitgrid::Name);
        }
        QCOMPARE(under, shown);
    }
}

// What "Tisch splitten" refuses, and the marks of the keys.
void TestLineMove::dialogChecks() {
    OrderSplittSession s;
    GridRow unit(splitgrid::Count);
    unit[splitgrid::Id] = "1";
    unit[splitgrid::Mark] = kUnmarkedGlyph;
    unit[splitgrid::Anzahl] = "1";
    GridRow side(splitgrid::Count);
    side[splitgrid::Plu] = "BL";
    s.grid.rows = {unit, side, unit};
    s.currentRow = 0;

    QCOMPARE(s.check(7), OrderSplittSession::Check::NothingMarked);
    s.keyToggle(1); // a side-dish row has no mark of its own
    QCOMPARE(s.grid.markedCount(), 0);
    s.keyToggle(2);
    QCOMPARE(markedUnits(s.grid), (QList<MovedUnit>{{1, 1}}));
    QCOMPARE(s.check(0), OrderSplittSession::Check::NoTarget);
    QCOMPARE(s.check(7), OrderSplittSession::Check::Ready);
    s.sortBy(splitgrid::Name);
    QCOMPARE(s.check(7), OrderSplittSession::Check::HeaderRow);
    s.pressRow(0, splitgrid::Name); // a press elsewhere only makes the row current
    QCOMPARE(s.check(7), OrderSplittSession::Check::Ready);

    // Select all marks every unit, and the second press unmarks them.
    s.selectAll();
    QCOMPARE(s.grid.markedCount(), 2);
    s.selectAll();
    QCOMPARE(s.grid.markedCount(), 0);
}

void TestLineMove::messagesAndScript_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "main till")) << b;
}

// A main till tells the companion about both tables, source first, and
// rewrites its open-table script.
void TestLineMove::messagesAndScript() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    t.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive) "
           "VALUES (0, 7, 7, 181, 1, ?, 1, 1)",
           {sql::dateValue(t.db(), QDateTime(QDate(2026, 3, 5), QTime(19, 0)))});
    t.addLine(7, 2, 4.5);
    QVERIFY(QDir().mkpath(t.folder().file("postemp")));

    TerminalLink::Config config;
    config.kassenId = 1;
    config.kassenStatus = 1;
    config.tcpPort = quint16(20000 + (QCoreApplication::applicationPid() * 7) % 30000);
    config.udpPort = config.tcpPort + 1;
    config.udpRemotePort = config.tcpPort + 2;
    config.key = "geheim";
    TerminalLink link(config);
    QVERIFY2(link.open(), qPrintable(link.error()));
    QSignalSpy accepted(&link, &TerminalLink::peerAccepted);
    Peer peer;
    peer.socket.connectToHost(QHostAddress::LocalHost, config.tcpPort);
    QVERIFY(peer.socket.waitForConnected(3000));
    const QByteArray challenge = peer.read(termmsg::kChallengeBytes);
    const QByteArray response = termmsg::challengeResponse(termmsg::LinkKind::Pos, challenge, config.key);
    peer.socket.write(response);
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 3000);
    QVERIFY(termmsg::checkAccept(termmsg::LinkKind::Pos, challenge, response,
                                 peer.read(termmsg::kAcceptBytes), config.key));
    termmsg::LinkSession session(termmsg::LinkKind::Pos, termmsg::LinkSession::Side::Connector, challenge,
                                 response, config.key);

    TischContext ctx = context(t, 1);
    ctx.sendTerminalMessage = [&link](const QStringList& fields) { link.send(fields); };
    ctx.writeOpenTablesSnapshot = [&t] { QVERIFY(writeOpenTablesFile(t.db(), 1)); };
    OrderSplittSession s;
    s.load(t.db(), 7, 0);
    s.selectAll();
    LineMoveRequest r{7, 7, 9, 0, markedUnits(s.grid)};
    QCOMPARE(moveLinesToTisch(ctx, r).status, LineMoveResult::Moved);

    // Two messages: the source's table and the target's, sealed frames each.
    termmsg::FrameReader frames;
    frames.add(peer.read(2 * (4 + termmsg::LinkSession::kSealBytes + 3)));
    QList<QByteArray> got;
    while (auto f = frames.next())
        got << termmsg::openEnvelope(session.open(*f).value_or("<broken>")).message;
    QCOMPARE(got, (QList<QByteArray>{"9\xB0"
                                     "7",
                                     "9\xB0"
                                     "9"}));
    QFile f(t.folder().file("postemp/import_1.impo"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray script = f.readAll();
    QVERIFY(script.contains("INSERT INTO tbl_tische"));
    QVERIFY(script.contains("DELETE FROM tbl_temp WHERE tpBonID IN (9)\r\n"));
    QCOMPARE(script.count("INSERT INTO tbl_temp"), 2);
}

void TestLineMove::failureMovesNothing_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "delete refused")) << b;
}

// The database refuses a step in the middle of the move (after the copies,
// at the removal of the emptied source lines): neither order changes.
void TestLineMove::failureMovesNothing() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    addOrder5(t);
    const QStringList trigger =
        backend == TestBackend::SQLite
            ? QStringList{"CREATE TRIGGER refuse_delete BEFORE DELETE ON tbl_temp BEGIN SELECT RAISE(ABORT, "
                          "'refused'); END"}
            : QStringList{
                  "CREATE FUNCTION refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                  "END $$ LANGUAGE plpgsql",
                  "CREATE TRIGGER refuse_delete BEFORE DELETE ON tbl_temp FOR EACH ROW EXECUTE FUNCTION "
                  "refuse_delete()"};
    for (const QString& statement : trigger) {
        QSqlQuery q(t.db());
        QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
    }
    const QList<int> before = volumes(t, 5);
    const qint64 rows = t.count("SELECT COUNT(*) FROM tbl_tische");

    const LineMoveResult r = moveUnits(t, context(t), {0, 1, 2, 3}, 7);
    QCOMPARE(r.status, LineMoveResult::Failed);
    QVERIFY(r.error.contains("refused"));
    QCOMPARE(volumes(t, 5), before);
    QCOMPARE(volumes(t, 7), QList<int>{});
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische"), rows);
    QVERIFY(!journalActions().contains("Bestellung umsetzen"));
}

void TestLineMove::moveAcrossAServerRestart_data() {
    QTest::addColumn<bool>("back"); // the server is back before "umsetzen" is pressed
    QTest::newRow("postgresql: restarted") << true;
    QTest::newRow("postgresql: away") << false;
}

// The move dialog shows order 5 when the server restarts (or stays away).
// Restarted, the move goes on by itself on a connection opened again.
// Away, it fails in the program's words and moves nothing; pressed again
// once the server is back, it moves the units once.
void TestLineMove::moveAcrossAServerRestart() {
    QFETCH(bool, back);
    KASSE_SKIP_WITHOUT_PG();
    KASSE_TISCH_DB(t, TestBackend::PostgreSQL);
    addOrder5(t);
    OrderSplittSession s;
    s.load(t.db(), 5, 0);
    const QList<int> rows = unitRows(s.grid);
    QCOMPARE(rows.size(), 4); // three Schnitzel and the free text
    s.pressRow(rows.at(0), splitgrid::Mark);
    LineMoveRequest r;
    r.sourceBonNr = 5;
    r.sourceTischNr = 5;
    r.targetTischNr = 7;
    r.units = markedUnits(s.grid);

    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    if (back) {
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    const LineMoveResult moved = moveLinesToTisch(context(t), r);
    if (!back) {
        QCOMPARE(moved.status, LineMoveResult::Failed);
        QCOMPARE(moved.error, sql::connectionLostText());
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
        QTest::qWait(1100); // the next attempt to open the connection is due
        const LineMoveResult again = moveLinesToTisch(context(t), r);
        QVERIFY2(again.status == LineMoveResult::Moved, qPrintable(again.error));
    } else {
        QVERIFY2(moved.status == LineMoveResult::Moved, qPrintable(moved.error));
    }
    QCOMPARE(volumes(t, 5), (QList<int>{2, 0}));
    QCOMPARE(volumes(t, 7), QList<int>{1});
}

QTEST_MAIN(TestLineMove)
#include "tst_linemove.moc"
