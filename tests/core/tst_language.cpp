/*
 * Checks how texts are read from the .lng files of the program folder and put onto a form, and
 * whether Qt's own texts come out in German. The lookup tests write raw bytes into a temporary
 * program folder and set the global strLanguage, so a result depends on both together. The form
 * test then builds a small window with design captions, translates it and compares a flat list of
 * its texts. The German test uses neither folder nor global and asks Qt directly.
 */
#include "core/language.h"
#include "core/programstate.h"
#include "testsupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <QtTest>

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void getLangText_data();
    void getLangText();
    void changedFileIsReadAgain();
    void translateForm_data();
    void translateForm();
    void qtDialogsSpeakGerman_data();
    void qtDialogsSpeakGerman();
};

// The file column lands in english.lng whatever the language column says. The rows for "russian"
// and "" therefore ask for a language without a file of its own, and must give an empty text, not
// the English one.
void TestLanguage::getLangText_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("file"); // written as language/english.lng
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    const QByteArray basic = "[Strings]\r\n0046=Fehler\r\n0044 = Keine Verbindung \r\n";
    QTest::newRow("found") << "english" << basic << "0046"
                           << "Fehler";
    QTest::newRow("missing key") << "english" << basic << "9999"
                                 << "";
    QTest::newRow("blanks around") << "english" << basic << "0044"
                                   << "Keine Verbindung";
    QTest::newRow("other language has no file") << "russian" << basic << "0046"
                                                << "";
    QTest::newRow("empty language") << "" << basic << "0046"
                                    << "";
    QTest::newRow("section and key ignore case") << "english" << QByteArray("[STRINGS]\n0046=a\n") << "0046"
                                                 << "a";
    QTest::newRow("key in another section") << "english" << QByteArray("[Login]\n0046=a\n") << "0046"
                                            << "";
    QTest::newRow("first duplicate counts")
        << "english" << QByteArray("[Strings]\n0046=a\n0046=b\n") << "0046"
        << "a";
    // The search ends with the first [Strings] section, which has no 0046. A key in a later
    // section of the same name stays unfound.
    QTest::newRow("repeated section not searched")
        << "english" << QByteArray("[Strings]\n1=a\n[Other]\n[Strings]\n0046=b\n") << "0046"
        << "";
    QTest::newRow("quotes removed") << "english" << QByteArray("[Strings]\n0046=\" Ja \"\n") << "0046"
                                    << " Ja ";
    QTest::newRow("semicolon and equals kept") << "english" << QByteArray("[Strings]\n0046=a;b=c\n") << "0046"
                                               << "a;b=c";
    QTest::newRow("utf-8") << "english" << QByteArray("[Strings]\n0046=Gr\xc3\xb6\xc3\x9f\x65\n") << "0046"
                           << QString::fromUtf8("Größe");
    // The bytes f6 and df are not valid UTF-8 here, so the reader has to fall back to the
    // single-byte code page. The final e is written \x65 because a hex escape takes in the hex
    // digits after it, and \xdfe would be one escape.
    QTest::newRow("windows-1252") << "english" << QByteArray("[Strings]\n0046=Gr\xf6\xdf\x65\n") << "0046"
                                  << QString::fromUtf8("Größe");
    QTest::newRow("600 characters cut to 511")
        << "english" << QByteArray("[Strings]\n0046=") + QByteArray(600, 'x') + "\n"
        << "0046" << QString(511, 'x');
}

void TestLanguage::getLangText() {
    QFETCH(QString, language);
    QFETCH(QByteArray, file);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    TempProgramFolder folder;
    folder.writeFile("language/english.lng", file);
    strLanguage = language;
    // The slot hides the free function of the same name, so the leading :: is needed to reach the
    // lookup.
    QCOMPARE(::getLangText(code), expected);
}

// A text read once must not outlive its file: the second write has to show at once, and after the
// removal the result is empty instead of the last value.
void TestLanguage::changedFileIsReadAgain() {
    TempProgramFolder folder;
    strLanguage = "german";
    folder.writeFile("language/german.lng", "[Strings]\n0001=alt\n");
    QCOMPARE(::getLangText("0001"), QString("alt"));
    folder.writeFile("language/german.lng", "[Strings]\n0001=neuer Text\n");
    QCOMPARE(::getLangText("0001"), QString("neuer Text"));
    QFile::remove(folder.file("language/german.lng"));
    QCOMPARE(::getLangText("0001"), QString());
}

// A small window: title "Anmeldung", a single button, a two-member button
// array, a label, a frame and a tab widget with three tabs.
struct SmallForm {
    // form is a plain member and the pointers below are its direct or nested children. Qt deletes
    // them together with form, so nothing here deletes them.
    QWidget form;
    QPushButton* cmdY;
    QPushButton* cmdX0;
    QPushButton* cmdX1;
    QLabel* lblInfo;
    QGroupBox* frame;
    QTabWidget* tabs;
    explicit SmallForm(const QString& title) {
        form.setObjectName("Login");
        form.setWindowTitle(title);
        form.setProperty("Tag", "design tag");
        cmdY = new QPushButton("Y design", &form);
        cmdY->setObjectName("cmdY");
        cmdX0 = new QPushButton("X0 design", &form);
        // Array name and index together answer to the key cmdX(0).Caption, not to the plain
        // cmdX.Caption.
        setControlArrayMember(cmdX0, "cmdX", 0);
        cmdX1 = new QPushButton("X1 design", &form);
        setControlArrayMember(cmdX1, "cmdX", 1);
        frame = new QGroupBox("Rahmen", &form);
        frame->setObjectName("Frame1");
        lblInfo = new QLabel("Info design", frame);
        lblInfo->setObjectName("lblInfo");
        tabs = new QTabWidget(&form);
        tabs->setObjectName("SSTab1");
        for (int i = 0; i < 3; ++i)
            tabs->addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    }
    // The order is shared with the expected lists in translateForm_data(): title, Tag, three
    // buttons, label, frame, tabs 0 to 2. A new text must go in at the same place in both.
    QStringList state() const {
        return {form.windowTitle(), form.property("Tag").toString(),
                cmdY->text(),       cmdX0->text(),
                cmdX1->text(),      lblInfo->text(),
                frame->title(),     tabs->tabText(0),
                tabs->tabText(1),   tabs->tabText(2)};
    }
};

void TestLanguage::translateForm_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("designTitle");
    QTest::addColumn<QStringList>("expected");
    // Two oddities are deliberate test input: cmdX.Caption=wrong must not reach an array member,
    // and TabCaption(1) is absent, so tab 1 comes out empty and not as "Tab 1".
    const QByteArray full = "[Login]\n"
                            "Login.Caption=Login EN\n"
                            "Login.Tag=tag EN\n"
                            "cmdY.Caption=Y EN\n"
                            "cmdX(0).Caption=X0 EN\n"
                            "cmdX(1).Caption=X1 EN\n"
                            "cmdX.Caption=wrong\n"
                            "lblInfo.Caption=Info EN\n"
                            "Frame1.Caption=Frame EN\n"
                            "SSTab1.TabCaption(0)=First\n"
                            "SSTab1.TabCaption(2)=Third\n";
    QTest::newRow("all keys") << full << "Anmeldung"
                              << QStringList{"Login EN", "tag EN",   "Y EN",  "X0 EN", "X1 EN",
                                             "Info EN",  "Frame EN", "First", "",      "Third"};
    QTest::newRow("empty design title stays empty")
        << full << ""
        << QStringList{"", "tag EN", "Y EN", "X0 EN", "X1 EN", "Info EN", "Frame EN", "First", "", "Third"};
    // Missing texts are treated in two ways: title, Tag and tabs are overwritten with the empty
    // result, while buttons, label and frame keep their design caption.
    QTest::newRow("no section: title, tag and tabs empty, captions kept")
        << QByteArray("[Other]\nLogin.Caption=x\n") << "Anmeldung"
        << QStringList{"", "", "Y design", "X0 design", "X1 design", "Info design", "Rahmen", "", "", ""};
    QTest::newRow("empty value keeps the design caption")
        << QByteArray("[Login]\nLogin.Caption=T\ncmdY.Caption=\n") << "Anmeldung"
        << QStringList{"T", "", "Y design", "X0 design", "X1 design", "Info design", "Rahmen", "", "", ""};
}

void TestLanguage::translateForm() {
    QFETCH(QByteArray, file);
    QFETCH(QString, designTitle);
    QFETCH(QStringList, expected);
    TempProgramFolder folder;
    folder.writeFile("language/english.lng", file);
    strLanguage = "english";
    SmallForm f(designTitle);
    ::translateForm(&f.form);
    QCOMPARE(f.state(), expected);
}

void TestLanguage::qtDialogsSpeakGerman_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("standard button") << "QPlatformTheme"
                                     << "Cancel"
                                     << "Abbrechen";
    QTest::newRow("file dialog title") << "QFileDialog"
                                       << "Open" << QString::fromUtf8("Öffnen");
}

// Qt's own dialogs (the file dialog of the import and backup pages) speak
// German as the program's windows do.
void TestLanguage::qtDialogsSpeakGerman() {
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, german);
    // A local static is initialised on the first row and reused by later ones, so the installation
    // runs once although the slot runs per row.
    static const bool installed = installQtTranslations();
    QVERIFY2(installed, "Qt's German translations are not installed (qt6-translations-l10n)");
    // translate() returns the source text when it finds no entry, so a wrong context would show up
    // here as "Cancel" instead of "Abbrechen".
    QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), english.toLatin1().constData()),
             german);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
