#include "core/keycaption.h"

#include <QFontMetricsF>
#include <QtTest>

// The touch-key caption rule: wrap, then a smaller font down to the floor,
// and only past the floor elide at the end.

class TestKeyCaption : public QObject {
    Q_OBJECT
private slots:
    void fitsTheKey_data();
    void fitsTheKey();
    void wrapsAtBlanksHyphensAndLineBreaks_data();
    void wrapsAtBlanksHyphensAndLineBreaks();
};

namespace {

QFont keyFont(double points) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

double widestWord(const QString& text, double points) {
    const QFontMetricsF fm(keyFont(points));
    double w = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[ \n]")), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

double lineHeight(double points) {
    return QFontMetricsF(keyFont(points)).lineSpacing();
}

enum Outcome { WholeLine, Wrapped, Smaller, Broken, Elided };

} // namespace

Q_DECLARE_METATYPE(Outcome)

// Key sizes are given in the caption's own measure (its widest word and its
// line height at a font size), so the table holds whatever the fonts of the
// machine are.
void TestKeyCaption::fitsTheKey_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("widthAt");    // the key is as wide as the widest word at this size (+2)
    QTest::addColumn<double>("widthWords"); // ... times this many words' room (1 = one word)
    QTest::addColumn<double>("lines");      // the key holds this many lines of the set size
    QTest::addColumn<Outcome>("outcome");

    const QString schnitzel = QStringLiteral("Wiener Schnitzel mit Pommes frites");
    const QString forty = QStringLiteral("Zwiebelrostbraten mit Bratkartoffeln XL");
    for (double pt : {10.0, 14.0, 20.0}) {
        const QByteArray p = QByteArray::number(pt) + "pt: ";
        QTest::newRow(p + "short caption on a wide key")
            << QStringLiteral("Saldo") << pt << pt << 3.0 << 1.0 << WholeLine;
        QTest::newRow(p + "article name wraps onto the lines of its key")
            << schnitzel << pt << pt << 1.0 << 6.0 << Wrapped;
        QTest::newRow(p + "40 characters wrap on a tall key") << forty << pt << pt << 1.0 << 5.0 << Wrapped;
        QTest::newRow(p + "word wider than the key: smaller font")
            << QStringLiteral("Monatsumsatz") << pt << pt * 0.8 << 1.0 << 2.0 << Smaller;
        // A caption never gets smaller than 9 points: at a set size of 10
        // there is little room to step down, and it is cut sooner.
        const bool floorAt9 = pt <= 10;
        QTest::newRow(p + (floorAt9 ? "lines taller than the key at 9 points: elided"
                                    : "lines taller than the key: smaller font"))
            << QStringLiteral("Tisch übergeben") << pt << pt << 1.0 << 1.2 << (floorAt9 ? Elided : Smaller);
        QTest::newRow(p + (floorAt9 ? "broken word taller than the key at 9 points: elided"
                                    : "word wider than the key at the floor: broken with a hyphen"))
            << QStringLiteral("Reservierungsübersicht") << pt << pt * 0.45 << 1.0 << 2.0
            << (floorAt9 ? Elided : Broken);
        QTest::newRow(p + "broken word taller than the key: elided")
            << QStringLiteral("Reservierungsübersicht") << pt << pt * 0.3 << 1.0 << 1.0 << Elided;
        QTest::newRow(p + "too many lines at the floor: elided")
            << schnitzel << pt << pt << 1.0 << 1.0 << Elided;
        if (keyCaptionFloorPoints(pt) == kMinKeyCaptionPoints)
            QTest::newRow(p + "word a little too wide at 9 points: a narrower cut, whole")
                << QStringLiteral("Storno") << pt << 8.5 << 1.0 << 1.0 << Smaller;
        QTest::newRow(p + "explicit line break kept")
            << QStringLiteral("Happy\nHour") << pt << pt << 4.0 << 2.2 << Wrapped;
    }
}

void TestKeyCaption::fitsTheKey() {
    QFETCH(QString, caption);
    QFETCH(double, points);
    QFETCH(double, widthAt);
    QFETCH(double, widthWords);
    QFETCH(double, lines);
    QFETCH(Outcome, outcome);
    const QSize key(int(std::ceil(widestWord(caption, widthAt) * widthWords)) + 2,
                    int(std::ceil(lineHeight(points) * lines)));
    const KeyCaptionFit fit = fitKeyCaption(caption, keyFont(points), key);

    // Whatever happens, what is drawn lies inside the key, at no less than
    // the floor of the set size.
    QVERIFY2(fit.used.width() <= key.width() && fit.used.height() <= key.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(fit.used.width())
                            .arg(fit.used.height())
                            .arg(key.width())
                            .arg(key.height())));
    QVERIFY(fit.font.pointSizeF() >= keyCaptionFloorPoints(points) - 1e-6);
    QCOMPARE(fit.elided, outcome == Elided);
    const QString words = caption.simplified();
    switch (outcome) {
    case WholeLine:
        QCOMPARE(fit.lines, QStringList{caption});
        QCOMPARE(fit.font.pointSizeF(), points);
        break;
    case Wrapped:
        QVERIFY(fit.lines.size() > 1);
        QCOMPARE(fit.font.pointSizeF(), points);
        QCOMPARE(fit.lines.join(QLatin1Char(' ')), words);
        break;
    case Smaller:
        QVERIFY(fit.font.pointSizeF() < points);
        QCOMPARE(fit.lines.join(QLatin1Char(' ')), words);
        // The largest size that fits: half a point more would not.
        {
            const KeyCaptionFit bigger = fitKeyCaption(caption, keyFont(fit.font.pointSizeF() + 0.5), key);
            QVERIFY(bigger.font.pointSizeF() < fit.font.pointSizeF() + 0.5 || bigger.elided);
        }
        break;
    case Broken:
        QCOMPARE(fit.font.pointSizeF(), keyCaptionFloorPoints(points));
        QVERIFY(fit.lines.size() > 1);
        for (int i = 0; i + 1 < fit.lines.size(); ++i)
            QVERIFY(fit.lines[i].endsWith(QLatin1Char('-')));
        QCOMPARE(fit.lines.join(QString()).remove(QLatin1Char('-')), caption);
        break;
    case Elided:
        QCOMPARE(fit.font.pointSizeF(), keyCaptionFloorPoints(points));
        QVERIFY(fit.lines.last().endsWith(QChar(0x2026)) ||
                std::any_of(fit.lines.begin(), fit.lines.end(),
                            [](const QString& l) { return l.endsWith(QChar(0x2026)); }));
        break;
    }
}

void TestKeyCaption::wrapsAtBlanksHyphensAndLineBreaks_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("widthOf"); // the key is as wide as this text (+2)
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("at blanks") << QStringLiteral("Tisch umbuchen jetzt") << QStringLiteral("umbuchen")
                               << QStringList{"Tisch", "umbuchen", "jetzt"};
    QTest::newRow("after a hyphen") << QStringLiteral("Speisen-Talon") << QStringLiteral("Speisen-")
                                    << QStringList{"Speisen-", "Talon"};
    QTest::newRow("spaced hyphen stays with its word")
        << QStringLiteral("Happy - Hour") << QStringLiteral("Happy -") << QStringList{"Happy -", "Hour"};
    QTest::newRow("explicit breaks kept, also CR LF")
        << QStringLiteral("neu\r\naußer Haus") << QStringLiteral("neu außer Haus")
        << QStringList{"neu", "außer Haus"};
    QTest::newRow("a word wider than the key stands alone")
        << QStringLiteral("ab Donaudampfschiff cd") << QStringLiteral("ab cd")
        << QStringList{"ab", "Donaudampfschiff", "cd"};
}

void TestKeyCaption::wrapsAtBlanksHyphensAndLineBreaks() {
    QFETCH(QString, caption);
    QFETCH(QString, widthOf);
    QFETCH(QStringList, lines);
    const QFont f = keyFont(12);
    const int width = int(std::ceil(QFontMetricsF(f).horizontalAdvance(widthOf))) + 2;
    QCOMPARE(wrapKeyCaption(caption, f, width), lines);
}

QTEST_MAIN(TestKeyCaption)
#include "tst_keycaption.moc"
