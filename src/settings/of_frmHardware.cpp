/*
 * Shows and saves the settings for receipt printers, cash drawer, customer display, A4 printer and
 * waiter lock on four tabs. The constructor builds the widgets, loadState fills them from a
 * HardwareState, and state() reads them back into one for saving. One index links
 * hardwareSlotRows, the rows member and the rows of the state, so their order must agree. The
 * handlers hang on clicked, which setChecked does not emit; code that sets a tick must therefore
 * also set what is enabled, as loadState does through the follow methods. The test buttons use
 * what is on the page, saved or not.
 */
#include "settings/of_frmHardware.h"

#include "backoffice/officehost.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "printing/printerqueues.h"
#include "settings/testreceipt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Makes an editable list with a name and its entries; the A4 tab turns editing off again for its
// own list.
QComboBox* printerList(const char* name, const QStringList& entries, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true); // a socket, device or file: target may be typed
    c->addItems(entries);
    // As wide as its longest target (a file: path), which reads whole.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// Shows a stored target in a list of the installed queues: one that no queue
// bears (socket://, file:, a device) becomes an entry of its own beside them,
// so it is shown, saved back and chosen again as stored.
void showStored(QComboBox* list, const QString& text) {
    // The two flags together ask for an exact match, case included, so a stored "kasse" gets its
    // own entry beside a queue "Kasse". An empty text adds no entry.
    if (!text.isEmpty() && list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        list->addItem(text);
    // The entry has to exist by now: a list that cannot be edited, like the A4 one, ignores a text
    // it does not contain.
    list->setCurrentText(text);
}

QPushButton* pushButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

cSetDfltPrinter& of_frmHardware::defaultSwitch() {
    // Made at the first press and never ended: the printer chosen here stays
    // the default after the program has ended.
    static cSetDfltPrinter* sw = new cSetDfltPrinter;
    return *sw;
}

of_frmHardware::~of_frmHardware() = default;

// Builds all four tabs first and only then translates and loads, because loadState reaches into
// the widgets of each tab. The host is used for the status line at the end and not kept.
of_frmHardware::of_frmHardware(OfficeHost* host, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("of_frmHardware"));
    // Both lists are read once, so a printer installed while the page is open appears when the
    // page is built anew.
    const QStringList installed = installedPrinterQueues();
    const QStringList ports = machinePorts();
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    const QStringList captions{QStringLiteral("Drucker"), QStringLiteral("Kundendisplay"),
                               QStringLiteral("A4-Drucker"), QStringLiteral("Kellnerschloss")};
    // Tabs count from 1 but the lists from 0, hence t - 1; tab 4 uses captions[3].
    for (int t = 1; t <= 4; ++t) {
        auto* b = pushButton(QStringLiteral("cmdTab%1").arg(t), captions[t - 1], bar);
        b->setCheckable(true);
        // A click on the tab already open would untick its checkable button; showTab ticks it
        // again.
        connect(b, &QPushButton::clicked, this, [this, t] { showTab(t); });
        barLayout->addWidget(b);
        m_tabButtons << b;
    }
    auto* save = pushButton(QStringLiteral("cmdPrintSettingsSave"), QStringLiteral(" speichern"), bar);
    connect(save, &QPushButton::clicked, this, &of_frmHardware::cmdPrintSettingsSave_Click);
    barLayout->addWidget(save);
    barLayout->addStretch();
    layout->addWidget(bar);
    for (int t = 1; t <= 4; ++t) {
        auto* frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("Frame%1").arg(t));
        m_frames << frame;
        layout->addWidget(frame, 1);
    }

    // Tab 1: the slots and the drawer.
    auto* grid = new QGridLayout(m_frames[0]);
    const QList<HardwareSlotRow>& slotRows = hardwareSlotRows();
    // The three name lists hold five entries each and are read with the slot index, so
    // hardwareSlotRows must not grow beyond five rows without them.
    const QStringList testNames{QStringLiteral("cmdBondruckerTest"), QStringLiteral("cmdBondruckerTest2"),
                                QStringLiteral("cmdBondruckerTest3"), QStringLiteral("cmdBondruckerTest4"),
                                QStringLiteral("cmdBondruckerTest5")};
    const QStringList nextNames{QStringLiteral("btnNextSettings"), QStringLiteral("btnNextSettings2"),
                                QStringLiteral("btnNextSettings3"), QStringLiteral("btnNextSettings4"),
                                QStringLiteral("btnNextSettings5")};
    const QStringList drawerTests{QStringLiteral("cmdCashDrawTest"), QStringLiteral("cmdCashDrawTest2"),
                                  QStringLiteral("cmdCashDrawTest3"), QStringLiteral("cmdCashDrawTest4"),
                                  QStringLiteral("cmdCashDrawTest5")};
    for (int i = 0; i < slotRows.size(); ++i) {
        const HardwareSlotRow& r = slotRows[i];
        RowControls c;
        // A row without a switch cannot be turned off: its pointer stays null and state() reports
        // it as on.
        if (!r.switchBox.isEmpty()) {
            c.switchBox = new QCheckBox(m_frames[0]);
            c.switchBox->setObjectName(r.switchBox);
            grid->addWidget(c.switchBox, i, 0);
        }
        grid->addWidget(new QLabel(r.caption, m_frames[0]), i, 1);
        c.printers = printerList(r.listName.toLatin1().constData(), installed, m_frames[0]);
        grid->addWidget(c.printers, i, 2);
        c.test = pushButton(testNames[i], QStringLiteral("testen"), m_frames[0]);
        grid->addWidget(c.test, i, 3);
        c.next = pushButton(nextNames[i], QStringLiteral("weitere Einstellungen"), m_frames[0]);
        grid->addWidget(c.next, i, 4);
        c.drawer = new QCheckBox(QStringLiteral("Kassenlade"), m_frames[0]);
        c.drawer->setObjectName(r.drawerBox);
        grid->addWidget(c.drawer, i, 5);
        c.drawerTest = pushButton(drawerTests[i], QStringLiteral("testen"), m_frames[0]);
        grid->addWidget(c.drawerTest, i, 6);
        // Copies the pointers into the member. The handlers below keep the index and go through
        // rows, since c ends with this pass of the loop.
        rows << c;

        // A click clears the drawer tick of the row in both directions, so the drawer must be
        // chosen again after the printer is switched back on.
        if (c.switchBox)
            connect(c.switchBox, &QCheckBox::clicked, this, [this, i] { followRowSwitch(i, true); });
        connect(c.drawer, &QCheckBox::clicked, this,
                [this, i] { rows[i].drawerTest->setEnabled(rows[i].drawer->isChecked()); });
        // Prints to the target now in the list, so a new one can be tried before it is saved. The
        // special characters are read from the settings at each press.
        connect(c.test, &QPushButton::clicked, this, [this, i] {
            report(printTestBon(TestReceiptVariant::Hardware, 1, rows[i].printers->currentText(),
                                SpecialChars::fromSettings()));
        });
        // The routing key is copied into the handler, so it does not depend on the row description
        // later.
        connect(c.drawerTest, &QPushButton::clicked, this, [this, i, key = r.routingKey] {
            report(testDrawerViaPrinter(rows[i].printers->currentText(), key));
        });
        connect(c.next, &QPushButton::clicked, this, [this, slot = r.slot, i] {
            // The printer settings dialog of the slot: one window per slot,
            // each bound to its slot for as long as it is open.
            const QString name = QStringLiteral("frmPortSettings");
            // An open window for this slot is brought to the front in place of a second one. All
            // three conditions count, as the windows of other slots bear the same object name.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible() &&
                    w->property("intPrinterSlot").toInt() == slot) {
                    w->raise();
                    w->activateWindow();
                    return;
                }
            QWidget* dialog = createProgramWindow(name, this);
            if (!dialog) return;
            // Set before the window is shown, because the search above recognises a window by this
            // property. The second property passes on the printer as it stands in the list, even
            // if unsaved.
            dialog->setProperty("intPrinterSlot", slot);
            dialog->setProperty("txtHiddenPort", rows[i].printers->currentText());
            // Set before show(), since changing window flags hides a window that is already
            // visible.
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
            dialog->show();
        });
        // Where no such dialog is registered, the button is hidden.
        c.next->setVisible(hasProgramWindow(QStringLiteral("frmPortSettings")));
    }
    // Continues the grid below the slots: with five slots the drawer switch takes row 5 and, after
    // row++, the two options row 6.
    int row = int(slotRows.size());
    chbCashDrawPortGesamt = new QCheckBox(QStringLiteral("Geld-Kassenlade"), m_frames[0]);
    chbCashDrawPortGesamt->setObjectName(QStringLiteral("chbCashDrawPortGesamt"));
    grid->addWidget(chbCashDrawPortGesamt, row++, 0, 1, 3);
    // Radio buttons with the same parent exclude each other, so these two form a pair of their
    // own, apart from the pair on tab 4.
    optionPrinter = new QRadioButton(QStringLiteral("Steuerung über Bondrucker"), m_frames[0]);
    optionPort = new QRadioButton(QStringLiteral("anderen Anschluß"), m_frames[0]);
    optionPrinter->setObjectName(QStringLiteral("OptionKL0"));
    optionPort->setObjectName(QStringLiteral("OptionKL1"));
    grid->addWidget(optionPrinter, row, 1);
    grid->addWidget(optionPort, row, 2);
    cboPrinters4 = printerList("cboPrinters4", ports, m_frames[0]);
    grid->addWidget(cboPrinters4, row, 3, 1, 3);
    cmdCashDrawTestOther =
        pushButton(QStringLiteral("cmdCashDrawTestOther"), QStringLiteral("testen..."), m_frames[0]);
    grid->addWidget(cmdCashDrawTestOther, row, 6);
    grid->setRowStretch(row + 1, 1);
    connect(chbCashDrawPortGesamt, &QCheckBox::clicked, this, [this] {
        // Turning the drawer off clears the tick and the test of each row. Turning it on changes
        // no ticks; followDrawerSwitch then makes the boxes available.
        for (RowControls& c : rows) {
            if (!chbCashDrawPortGesamt->isChecked()) {
                c.drawer->setChecked(false);
                c.drawerTest->setEnabled(false);
            }
        }
        followDrawerSwitch();
    });
    connect(optionPrinter, &QRadioButton::clicked, this, &of_frmHardware::followDrawerSwitch);
    connect(optionPort, &QRadioButton::clicked, this, &of_frmHardware::followDrawerSwitch);
    // Tests the way that is chosen: the port in the list, or else the printer of the first slot.
    // The latter needs at least one row.
    connect(cmdCashDrawTestOther, &QPushButton::clicked, this, [this] {
        if (optionPort->isChecked())
            (void)openDrawTestPort(cboPrinters4->currentText()); // failures pass without a message
        else
            report(testDrawerStandard(rows[0].printers->currentText()));
    });

    // Tab 2: the customer display.
    auto* display = new QGridLayout(m_frames[1]);
    chbKAPort = new QCheckBox(QStringLiteral(" Kundenanzeige "), m_frames[1]);
    chbKAPort->setObjectName(QStringLiteral("chbKAPort"));
    cboPrinters3 = printerList("cboPrinters3", ports, m_frames[1]);
    auto* cmdKATest = pushButton(QStringLiteral("cmdKATest"), QStringLiteral("testen"), m_frames[1]);
    auto* cmdKATexte =
        pushButton(QStringLiteral("cmdKATexte"), QStringLiteral("Begrüßungstext einstellen"), m_frames[1]);
    display->addWidget(chbKAPort, 0, 0);
    display->addWidget(cboPrinters3, 0, 1);
    display->addWidget(cmdKATest, 0, 2);
    display->addWidget(cmdKATexte, 1, 1);
    // The display settings dialog, where it is built.
    auto* cmdKASetting =
        pushButton(QStringLiteral("cmdKASetting"), QStringLiteral("Einstellungen"), m_frames[1]);
    cmdKASetting->setVisible(hasProgramWindow(QStringLiteral("frmCDisplaySetting")));
    display->addWidget(cmdKASetting, 1, 2);
    connect(cmdKASetting, &QPushButton::clicked, this, [this] {
        if (QWidget* dialog = createProgramWindow(QStringLiteral("frmCDisplaySetting"), this)) dialog->show();
    });
    // A panel within the tab, not a window. It stays hidden until the greeting button opens it and
    // has its own save and exit buttons.
    auto* pbKAText = new QWidget(m_frames[1]);
    pbKAText->setObjectName(QStringLiteral("pbKAText"));
    auto* texts = new QGridLayout(pbKAText);
    auto* before = new QLineEdit(pbKAText);
    before->setObjectName(QStringLiteral("txtKABeforeText"));
    auto* after = new QLineEdit(pbKAText);
    after->setObjectName(QStringLiteral("txtKAAfterText"));
    texts->addWidget(new QLabel(QStringLiteral("Begrüßung beim Start der Kasse:"), pbKAText), 0, 0);
    texts->addWidget(before, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("Begrüßung nach Bondruck:"), pbKAText), 1, 0);
    texts->addWidget(after, 1, 1);
    auto* textSave = pushButton(QStringLiteral("cmdKATextSave"), QStringLiteral("speichern"), pbKAText);
    auto* textExit = pushButton(QStringLiteral("cmdKATextExit"), QStringLiteral("beenden"), pbKAText);
    texts->addWidget(textSave, 2, 0);
    texts->addWidget(textExit, 2, 1);
    display->addWidget(pbKAText, 2, 0, 1, 3);
    display->setRowStretch(3, 1);
    pbKAText->hide();
    // Kept as a local function because the three buttons are not members. It serves the click and
    // is called once more after loading, when setChecked has triggered nothing.
    auto followDisplay = [this, cmdKATest, cmdKATexte, cmdKASetting] {
        for (QWidget* w : std::initializer_list<QWidget*>{cboPrinters3, cmdKATest, cmdKATexte, cmdKASetting})
            w->setEnabled(chbKAPort->isChecked());
    };
    connect(chbKAPort, &QCheckBox::clicked, this, followDisplay);
    connect(cmdKATest, &QPushButton::clicked, this,
            [this] { report(testCustomerDisplay(cboPrinters3->currentText())); });
    // The greetings are read anew at each opening, so text typed earlier but not saved is dropped.
    connect(cmdKATexte, &QPushButton::clicked, this, [before, after, pbKAText] {
        before->setText(readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextBefore")));
        after->setText(readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextAfter")));
        pbKAText->show();
    });
    // Saves just the two greetings, independently of the page's own save button. Both texts are
    // tested before either is written, and the panel stays open after a refusal or a failed write,
    // so that nothing typed is lost.
    connect(textSave, &QPushButton::clicked, this, [this, before, after, pbKAText] {
        // Both greetings go to the display as they are typed, one line each.
        if (refusedOutsideWindows1252({{QStringLiteral("Begrüßung beim Start der Kasse"), before->text()},
                                       {QStringLiteral("Begrüßung nach Bondruck"), after->text()}},
                                      this))
            return;
        if (const auto error = writeSettingsOrSay(
                {{QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextBefore"), before->text()},
                 {QStringLiteral("DRUCKER"), QStringLiteral("CDisplayTextAfter"), after->text()}})) {
            systemMessage(QStringLiteral("Die Texte der Kundenanzeige wurden nicht gespeichert.\r\n") +
                              *error,
                          QString(), 3, this);
            return;
        }
        systemMessage(getLangText(QStringLiteral("0203")), QString(), 2, this);
        pbKAText->hide();
    });
    // Hides the panel without writing anything.
    connect(textExit, &QPushButton::clicked, pbKAText, &QWidget::hide);

    // Tab 3: the A4 printer.
    auto* a4 = new QGridLayout(m_frames[2]);
    chbStandardInvoicePrinter = new QCheckBox(QStringLiteral(" A4 - Drucker"), m_frames[2]);
    chbStandardInvoicePrinter->setObjectName(QStringLiteral("chbStandardInvoicePrinter"));
    cboPrinters2 = printerList("cboPrinters2", installed, m_frames[2]);
    // Only listed printers can be chosen here, as the name is handed to SetPrinterAsDefault. A
    // stored printer that is not installed still appears, because showStored adds it.
    cboPrinters2->setEditable(false);
    auto* cmdStandardDef =
        pushButton(QStringLiteral("cmdStandardDef"), QStringLiteral("als Standard definieren "), m_frames[2]);
    auto* cmdA4Test =
        pushButton(QStringLiteral("cmdFormularDruckerTest"), QStringLiteral("testen"), m_frames[2]);
    a4->addWidget(chbStandardInvoicePrinter, 0, 0);
    a4->addWidget(cboPrinters2, 0, 1);
    a4->addWidget(cmdStandardDef, 1, 1);
    a4->addWidget(cmdA4Test, 0, 2);
    a4->setRowStretch(2, 1);
    connect(chbStandardInvoicePrinter, &QCheckBox::clicked, this, [this, cmdStandardDef, cmdA4Test] {
        for (QWidget* w : std::initializer_list<QWidget*>{cboPrinters2, cmdStandardDef, cmdA4Test})
            w->setEnabled(chbStandardInvoicePrinter->isChecked());
    });
    // Success and failure differ only in the message. Afterwards the list and this button are
    // locked in both cases; clicking the A4 box makes them available again. setChecked emits no
    // clicked, so it does not undo the lock.
    connect(cmdStandardDef, &QPushButton::clicked, this, [this, cmdStandardDef] {
        const QString name = cboPrinters2->currentText();
        const bool ok = defaultSwitch().SetPrinterAsDefault(name);
        systemMessage(name + QLatin1Char(' ') +
                          getLangText(ok ? QStringLiteral("0206") : QStringLiteral("0207")),
                      QStringLiteral("Kasse"), 1, this);
        chbStandardInvoicePrinter->setChecked(true);
        cboPrinters2->setEnabled(false);
        cmdStandardDef->setEnabled(false);
    });
    connect(cmdA4Test, &QPushButton::clicked, this, [] {
        QPrinter printer; // the program's A4 printer: the default queue
        QPainter painter;
        // If the printer cannot be opened there is nothing to draw on, and the test ends without a
        // message.
        if (!painter.begin(&printer)) return;
        painter.setFont(QFont(QStringLiteral("Arial"), 11));
        // An inch is 2.54 cm, so 300 dots per inch give about 118 dots per cm.
        const double dotsPerCm = printer.resolution() / 2.54;
        // The text block starts 12 cm from the left and 8 cm from the top. Taking 13 and 9 cm off
        // the page size leaves 1 cm free at the right and at the bottom. At 300 dots per inch it
        // begins at about dot 1417 across and 945 down.
        painter.drawText(QRectF(12 * dotsPerCm, 8 * dotsPerCm, printer.width() - 13 * dotsPerCm,
                                printer.height() - 9 * dotsPerCm),
                         Qt::TextWordWrap, a4SampleText());
        painter.end();
    });

    // Tab 4: the waiter lock.
    auto* lock = new QGridLayout(m_frames[3]);
    CheckKS = new QCheckBox(QStringLiteral(" Kellnerschloss"), m_frames[3]);
    CheckKS->setObjectName(QStringLiteral("CheckKS"));
    // Has no caption, because the text field beside it holds the words this option stands for.
    optionKSText = new QRadioButton(m_frames[3]);
    optionKSText->setObjectName(QStringLiteral("optionKSText"));
    txtKSOut = new QLineEdit(QStringLiteral("out"), m_frames[3]);
    txtKSOut->setObjectName(QStringLiteral("txtKSOut"));
    optionKSPass = new QRadioButton(QStringLiteral("  Passwort"), m_frames[3]);
    optionKSPass->setObjectName(QStringLiteral("optionKSPass"));
    lock->addWidget(CheckKS, 0, 0, 1, 2);
    lock->addWidget(optionKSText, 1, 0);
    lock->addWidget(txtKSOut, 1, 1);
    lock->addWidget(optionKSPass, 2, 0, 1, 2);
    lock->setRowStretch(3, 1);
    // Locks the options without changing them, so they are still there when the lock is switched
    // on again.
    connect(CheckKS, &QCheckBox::clicked, this, [this] {
        for (QWidget* w : std::initializer_list<QWidget*>{optionKSText, txtKSOut, optionKSPass})
            w->setEnabled(CheckKS->isChecked());
    });

    translateForm(this, QStringLiteral("of_frmHardware"));
    // Comes after the last widget is made; earlier, loadState would meet missing ones.
    loadState(readHardwareState(installed, defaultPrinterQueue()));
    // The display tab works only where a display is set up at all.
    m_frames[1]->setEnabled(
        !readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CustomerDisplay")).trimmed().isEmpty());
    // loadState sets the tick of the display but not the widgets that depend on it.
    followDisplay();
    // Emits the signal without changing the tick, which runs the handler that enables or locks the
    // A4 widgets to match what was loaded.
    chbStandardInvoicePrinter->clicked();
    // Must follow the line above, which may have locked the button: on a fresh page a default
    // printer can be set even with the A4 box unticked.
    cmdStandardDef->setEnabled(true);
    showTab(1);
    if (host) host->setStatusPanels(getLangText(QStringLiteral("0208")), QStringLiteral(" "));
}

// Puts a stored state on the page. The ticks set here fire no clicked handlers, so each part sets
// its enabled widgets itself or through a follow method.
void of_frmHardware::loadState(const HardwareState& s) {
    // Runs to the shorter of the two lists, so a state with fewer rows leaves the remaining rows
    // as they were built.
    for (int i = 0; i < rows.size() && i < s.rows.size(); ++i) {
        RowControls& c = rows[i];
        showStored(c.printers, s.rows[i].printer);
        if (c.switchBox) c.switchBox->setChecked(s.rows[i].on);
        // Needs the tick set just before. It may clear the drawer of a row that is off, so the
        // stored drawer tick has to come after it. Whether the drawer box is enabled is settled
        // later by followDrawerSwitch, once the main drawer switch is loaded.
        followRowSwitch(i, false);
        c.drawer->setChecked(s.rows[i].drawer);
        c.drawerTest->setEnabled(s.rows[i].drawer);
        // followRowSwitch returns early for a row without a switch, so its buttons are set here.
        // Further settings are offered only once a BonPrinter is stored.
        if (!c.switchBox) {
            c.test->setEnabled(true);
            c.next->setEnabled(
                !readSetting(QStringLiteral("DRUCKER"), QStringLiteral("BonPrinter")).isEmpty());
        }
    }
    chbCashDrawPortGesamt->setChecked(s.drawerOn);
    // Both options are set, because a checked radio button of an exclusive pair does not go off by
    // setChecked(false); it goes off when the other is turned on.
    optionPort->setChecked(s.drawerOwnPort);
    optionPrinter->setChecked(!s.drawerOwnPort);
    if (s.drawerOwnPort) showStored(cboPrinters4, s.drawerPort);
    followDrawerSwitch();
    chbKAPort->setChecked(s.displayOn);
    if (s.displayOn) showStored(cboPrinters3, s.displayPort);
    chbStandardInvoicePrinter->setChecked(s.a4On);
    showStored(cboPrinters2, s.a4Printer);
    CheckKS->setChecked(s.waiterLockOn);
    optionKSPass->setChecked(s.waiterLockPassword);
    optionKSText->setChecked(!s.waiterLockPassword);
    txtKSOut->setText(s.waiterLockText);
    // The handler of CheckKS did not run, so its work is repeated here from the state.
    for (QWidget* w : std::initializer_list<QWidget*>{optionKSText, txtKSOut, optionKSPass})
        w->setEnabled(s.waiterLockOn);
}

// Brings the widgets of one row in line with its switch. A click passes true and always clears the
// drawer; loadState passes false, which spares the drawer of a row that is on.
void of_frmHardware::followRowSwitch(int i, bool clearDrawer) {
    RowControls& c = rows[i];
    if (!c.switchBox) return;
    const bool on = c.switchBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{c.printers, c.test, c.next})
        w->setEnabled(on);
    // The drawer needs both the row and the main drawer switch. The null test covers a call before
    // that switch exists.
    c.drawer->setEnabled(on && chbCashDrawPortGesamt && chbCashDrawPortGesamt->isChecked());
    if (clearDrawer || !on) {
        c.drawer->setChecked(false);
        c.drawerTest->setEnabled(false);
    }
}

// Brings the drawer widgets in line with the main switch. It changes only what is enabled, not the
// ticks; the click handler clears those itself.
void of_frmHardware::followDrawerSwitch() {
    const bool on = chbCashDrawPortGesamt->isChecked();
    // A row without a switch counts as on, the same rule as in state().
    for (int i = 0; i < rows.size(); ++i)
        rows[i].drawer->setEnabled(on && (!rows[i].switchBox || rows[i].switchBox->isChecked()));
    optionPrinter->setEnabled(on);
    optionPort->setEnabled(on);
    // The port matters only with a separate connection, whereas the test button below works for
    // both ways.
    cboPrinters4->setEnabled(on && optionPort->isChecked());
    cmdCashDrawTestOther->setEnabled(on);
}

void of_frmHardware::showTab(int tab) {
    // Other numbers are ignored, which also keeps the index t - 1 and the later save within the
    // four tabs.
    if (tab < 1 || tab > 4) return;
    // Also decides the tab number that cmdPrintSettingsSave_Click hands on, so it must change
    // together with the visible frame.
    m_tab = tab;
    for (int t = 1; t <= 4; ++t) {
        m_frames[t - 1]->setVisible(t == tab);
        m_tabButtons[t - 1]->setChecked(t == tab);
    }
}

// Reads the widgets of all four tabs, whichever is visible, and changes nothing.
HardwareState of_frmHardware::state() const {
    HardwareState s;
    for (const RowControls& c : rows)
        s.rows.append(
            {c.printers->currentText(), !c.switchBox || c.switchBox->isChecked(), c.drawer->isChecked()});
    s.drawerOn = chbCashDrawPortGesamt->isChecked();
    s.drawerOwnPort = optionPort->isChecked();
    s.drawerPort = cboPrinters4->currentText();
    s.displayOn = chbKAPort->isChecked();
    s.displayPort = cboPrinters3->currentText();
    s.a4On = chbStandardInvoicePrinter->isChecked();
    s.a4Printer = cboPrinters2->currentText();
    s.waiterLockOn = CheckKS->isChecked();
    s.waiterLockPassword = optionKSPass->isChecked();
    // The typed word counts only while the text option is chosen. With the password option the
    // state carries "out", whatever the field shows.
    s.waiterLockText = optionKSText->isChecked() ? txtKSOut->text() : QStringLiteral("out");
    return s;
}

// Hands over the whole state along with the number of the open tab. A returned value is the error
// text; none means it was saved, and only then is the success message shown.
void of_frmHardware::cmdPrintSettingsSave_Click() {
    if (const auto error = saveHardwareTab(state(), m_tab)) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    systemMessage(getLangText(QStringLiteral("0203")), QString(), 2, this);
}

// Shared by the test buttons: a failure is shown with its text, while success stays silent, as the
// device itself shows the result.
void of_frmHardware::report(const PrintResult& r) {
    if (r.failed()) systemMessage(r.error, QString(), 1, this);
}
