// Every language text the program asks for must be in the shipped language
// files: a missing code shows as an empty message.
#include "core/language.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

class TestLangCodes : public QObject {
    Q_OBJECT
private slots:
    void everyUsedCodeIsShipped_data();
    void everyUsedCodeIsShipped();
};

namespace {
// Codes used in a text: getLangText("0044") or getLangText(QStringLiteral("0044")).
void collectCodes(const QString& text, QSet<QString>& codes) {
    static const QRegularExpression call(
        QStringLiteral(R"re(getLangText\(\s*(?:QStringLiteral\(\s*|QString\(\s*)?"(\d{4})")re"));
    for (const auto& m : call.globalMatch(text))
        codes.insert(m.captured(1));
}

QSet<QString> usedCodes() {
    QSet<QString> codes;
    QDirIterator it(sourceFolder() + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        collectCodes(QString::fromUtf8(f.readAll()), codes);
    }
    return codes;
}

// Keys of [Strings] in file order, duplicates included.
QStringList stringKeys(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList keys;
    bool inStrings = false;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            inStrings = line.compare("[Strings]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = int(line.indexOf('='));
        if (inStrings && eq > 0) keys << line.left(eq).trimmed();
    }
    return keys;
}
} // namespace

void TestLangCodes::everyUsedCodeIsShipped_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("german") << "german";
    QTest::newRow("english") << "english";
}

void TestLangCodes::everyUsedCodeIsShipped() {
    QFETCH(QString, language);
    QVERIFY(!sourceFolder().isEmpty());
    QSet<QString> sample;
    collectCodes(R"(a = getLangText("0044") + getLangText(QStringLiteral("0045")); getLangText(code);)",
                 sample);
    QCOMPARE(sample, (QSet<QString>{"0044", "0045"}));
    const QSet<QString> used = usedCodes();
    const QString path = sourceFolder() + "/dist/language/" + language + ".lng";
    const QStringList keys = stringKeys(path);
    QStringList missing;
    for (const QString& code : used)
        if (!keys.contains(code)) missing << code;
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(language + " lacks: " + missing.join(' ')));
    // A repeated key would hide the later text.
    QSet<QString> seen;
    for (const QString& k : keys) {
        QVERIFY2(!seen.contains(k), qPrintable(language + " repeats " + k));
        seen.insert(k);
    }
    // The English file carries every code of the German one.
    if (language != "german") {
        const QStringList german = stringKeys(sourceFolder() + "/dist/language/german.lng");
        for (const QString& k : german)
            QVERIFY2(seen.contains(k), qPrintable(language + " lacks " + k));
    }
    // No code is empty in the shipped files.
    for (const QString& k : keys)
        QVERIFY2(!readProfileString(path, "Strings", k).isEmpty(),
                 qPrintable(language + " " + k + " is empty"));
}

QTEST_MAIN(TestLangCodes)
#include "tst_langcodes.moc"
