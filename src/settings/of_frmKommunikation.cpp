/*
 * Builds and runs the settings page that decides whether this till works alone, as a main till or
 * as an order terminal, and edits the list of devices a main till knows. The stored values fill
 * the controls once in the constructor; after that the chosen role steers which boxes are open,
 * and saving hands the controls' contents to the settings code and turns its verdict into a mark
 * or a message. The device grid is reloaded from the database after changes, with two edit boxes
 * laid over it and m_openTid naming the record being edited. An order terminal can also ask for
 * master data: the page locks itself, waits for a matching answer or a timeout, and unlocks
 * through one shared clean-up method.
 */
#include "settings/of_frmKommunikation.h"

#include "backoffice/of_frmZutaten.h"
#include "backoffice/officehost.h"
#include "core/childevents.h"
#include "core/database.h"
#include "core/frmsetup.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/windowregistry.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"
#include "settings/pagewidgets.h"
#include "settings/terminalsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The order counts: cmdUpdate_Click goes on only when the box returns 1, which belongs to the
// first caption.
const QStringList kYesNo{QStringLiteral("ja"), QStringLiteral("nein")};

// Doubles as the way to take a refusal mark off a box, since setting it replaces the whole style
// sheet.
QString enabledBoxStyle() {
    return QStringLiteral("background-color: white;");
}
QString greyBoxStyle() {
    return QStringLiteral("background-color: #C0C0C0; color: #404040;");
}
} // namespace

of_frmKommunikation::of_frmKommunikation(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmKommunikation"));
    setWindowTitle(QStringLiteral("Kommunikation"));
    auto* layout = new QVBoxLayout(this);

    // The header bar with its picture stretched over the page's width.
    QWidget* barWidget = masterdatapage::makeBar(this);
    auto* bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(8, 4, 8, 4);
    cmdSave = namedButton(QStringLiteral("cmdSave"), QStringLiteral(" speichern"), this);
    bar->addWidget(cmdSave);
    bar->addStretch();
    if (!host) {
        // Opened from the POS screen: a touch key leads back to it.
        auto* close = namedButton(QStringLiteral("cmdClose"), QStringLiteral("schliessen"), this);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        bar->addWidget(close);
    }
    layout->addWidget(barWidget);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(new QLabel(QStringLiteral("Kassenfunktionalität:"), frame));
    const QStringList roles{QStringLiteral(" Einzelkasse"), QStringLiteral(" Hauptkasse"),
                            QStringLiteral(" Bestellterminal")};
    auto* roleRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        OptionKasse[i] = new QRadioButton(roles[i], frame);
        OptionKasse[i]->setObjectName(QStringLiteral("OptionKasse_%1").arg(i));
        // Bound to clicked, which setChecked does not emit, so loading the stored role and the
        // setChecked inside OptionKasse_Click cannot call the handler again.
        connect(OptionKasse[i], &QRadioButton::clicked, this, [this, i] { OptionKasse_Click(i); });
        roleRow->addWidget(OptionKasse[i]);
    }
    roleRow->addStretch();
    inner->addLayout(roleRow);

    auto* picTerminal = new QWidget(frame);
    picTerminal->setObjectName(QStringLiteral("PicTerminal"));
    auto* boxes = new QGridLayout(picTerminal);
    boxes->setContentsMargins(0, 0, 0, 0);
    // Adds one caption and box per grid row and returns the box. The label is handed out only
    // where a caller asks for it, which the number box does because its caption changes with the
    // role.
    auto addBox = [&](int row, const QString& name, const QString& caption, QLabel** label = nullptr) {
        auto* l = new QLabel(caption, picTerminal);
        if (label) *label = l;
        QLineEdit* box = namedField(name, picTerminal);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(2400 / kPageTwipsPerPixel);
        boxes->addWidget(l, row, 0);
        boxes->addWidget(box, row, 1);
        return box;
    };
    txtKassenID = addBox(0, QStringLiteral("txtKassenID"), QStringLiteral("Terminal - ID:"), &lblKassenID);
    lblKassenID->setObjectName(QStringLiteral("lblKassenID"));
    txtHKasseID = addBox(1, QStringLiteral("txtHKasseID"), QStringLiteral("Hauptkasse - ID:"));
    txtKassePort = addBox(2, QStringLiteral("txtKassePort"), QStringLiteral("Terminal - Port:"));
    txtKasseIP = addBox(3, QStringLiteral("txtKasseIP"), QStringLiteral("Terminal - IP:"));
    boxes->addWidget(new QLabel(QStringLiteral("z.B. 127.0.0.1"), picTerminal), 3, 2);
    boxes->setColumnStretch(3, 1);
    inner->addWidget(picTerminal);
    // The filter sees mouse presses in the number box, so a refusal mark goes as soon as it is
    // clicked. The textEdited connections do the same for typing; that signal comes from user
    // input only, so setText leaves the style alone.
    txtKassenID->installEventFilter(this);
    connect(txtKassenID, &QLineEdit::textEdited, this,
            [this] { txtKassenID->setStyleSheet(enabledBoxStyle()); });
    connect(txtKassePort, &QLineEdit::textEdited, this,
            [this] { txtKassePort->setStyleSheet(enabledBoxStyle()); });

    CheckNetzwerk = new QCheckBox(QStringLiteral("  Netzwerk - Datenbank "), frame);
    CheckNetzwerk->setObjectName(QStringLiteral("CheckNetzwerk"));
    inner->addWidget(CheckNetzwerk);

    // The devices of a main till.
    m_deviceFrame = new QWidget(frame);
    m_deviceFrame->setObjectName(QStringLiteral("deviceGrid"));
    auto* devices = new QVBoxLayout(m_deviceFrame);
    devices->setContentsMargins(0, 0, 0, 0);
    lvZeichen = new QTableWidget(m_deviceFrame);
    lvZeichen->setObjectName(QStringLiteral("lvZeichen"));
    lvZeichen->setColumnCount(4);
    lvZeichen->setHorizontalHeaderLabels({QString(), QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"),
                                          QStringLiteral("Synchronisation")});
    // The hidden column carries the record's tid as text. editTerminalRow reads it back to know
    // which record a pressed row stands for, so it has to stay filled and in first place.
    lvZeichen->setColumnHidden(0, true);
    lvZeichen->setColumnWidth(1, 1200 / kPageTwipsPerPixel);
    lvZeichen->setColumnWidth(2, 3000 / kPageTwipsPerPixel);
    lvZeichen->setColumnWidth(3, 1920 / kPageTwipsPerPixel);
    lvZeichen->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    lvZeichen->verticalHeader()->hide();
    lvZeichen->verticalHeader()->setDefaultSectionSize(300 / kPageTwipsPerPixel);
    lvZeichen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvZeichen->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvZeichen->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves from the number box to the name box laid over the grid.
    lvZeichen->setTabKeyNavigation(false);
    // The three visible columns add up to 6120 twips, turned into pixels, plus 8 pixels of room.
    lvZeichen->setMinimumWidth((1200 + 3000 + 1920) / kPageTwipsPerPixel + 8);
    lvZeichen->setMinimumHeight(pageListHeight(4));
    devices->addWidget(lvZeichen, 1);
    // Both boxes are children of the viewport, not of the page, so the row and column positions
    // the table reports can be used directly as their coordinates.
    txtNewZ = namedField(QStringLiteral("txtNewZ"), lvZeichen->viewport());
    txtNewZC = namedField(QStringLiteral("txtNewZC"), lvZeichen->viewport());
    txtNewZ->setFixedWidth(1200 / kPageTwipsPerPixel);
    txtNewZC->setFixedWidth(3000 / kPageTwipsPerPixel);
    auto* keys = new QHBoxLayout;
    cmdZNew = namedButton(QStringLiteral("cmdZNew"), QStringLiteral("neu"), m_deviceFrame);
    cmdZDelete = namedButton(QStringLiteral("cmdZDelete"), QStringLiteral("löschen"), m_deviceFrame);
    cmdZSave = namedButton(QStringLiteral("cmdZSave"), QStringLiteral("speichern"), m_deviceFrame);
    keys->addWidget(cmdZNew);
    keys->addWidget(cmdZDelete);
    keys->addWidget(cmdZSave);
    keys->addStretch();
    devices->addLayout(keys);
    inner->addWidget(m_deviceFrame, 1);

    cmdUpdate = namedButton(QStringLiteral("cmdUpdate"), QStringLiteral("Stammdaten aktualisieren"), frame);
    inner->addWidget(cmdUpdate, 0, Qt::AlignLeft);
    inner->addStretch();
    layout->addWidget(frame, 1);

    connect(cmdSave, &QPushButton::clicked, this, &of_frmKommunikation::cmdSave_Click);
    connect(cmdZNew, &QPushButton::clicked, this, &of_frmKommunikation::cmdZNew_Click);
    connect(cmdZSave, &QPushButton::clicked, this, &of_frmKommunikation::cmdZSave_Click);
    connect(cmdZDelete, &QPushButton::clicked, this, &of_frmKommunikation::cmdZDelete_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &of_frmKommunikation::cmdUpdate_Click);
    // The table counts rows from 0 while editTerminalRow counts from 1 with 0 as the title row,
    // hence the added one.
    connect(lvZeichen, &QTableWidget::cellPressed, this,
            [this](int row, int col) { editTerminalRow(row + 1, col); });

    m_waitTimer.setSingleShot(true);
    // Runs when no matching answer stopped the timer in time. The wait is ended before the message
    // is shown, so the splash, the wait cursor and the page lock are gone by the time the user has
    // to press a button.
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        writeJournal(
            QStringLiteral("Terminal-Verbindung: keine Antwort der Hauptkasse auf die Stammdaten-Anfrage"));
        endMasterDataWait();
        MsgCstm(QStringLiteral(
                    "Die Hauptkasse hat nicht geantwortet.\r\nDie Stammdaten wurden nicht aktualisiert."),
                QStringLiteral("Update"), 3, 1, false, {QStringLiteral("Ok")});
    });

    // Load.
    const CommunicationValues v = readCommunicationSettings();
    txtKassenID->setText(v.kassenId);
    txtHKasseID->setText(v.hauptKasseId);
    txtKasseIP->setText(v.terminalIp);
    txtKassePort->setText(v.terminalPort);
    CheckNetzwerk->setChecked(v.netzwerk);
    // Follows the stored role read here, not the radio button: choosing another role on the page
    // does not show or hide this key.
    cmdUpdate->setVisible(v.role == TerminalRole::OrderTerminal);
    // The role doubles as the index into OptionKasse. A negative role means none is stored yet, so
    // no button is checked and the network box stays hidden until a role is clicked.
    if (v.role >= 0) {
        OptionKasse[v.role]->setChecked(true);
        showBoxStates(v.role);
    } else {
        CheckNetzwerk->hide();
    }
    // The grid is filled for every role, even while it is hidden, because OptionKasse_Click only
    // shows the frame and does not load it.
    setZCView();
    m_deviceFrame->setVisible(v.role == TerminalRole::MainTill);
    if (m_host) m_host->setStatusPanels(QStringLiteral(" Kommunikation"), QString());
}

of_frmKommunikation::~of_frmKommunikation() {
    // The wait cursor belongs to the whole application and would outlive the page, so a wait still
    // running is ended here.
    if (waitingForMasterData()) endMasterDataWait();
}

// Returns the index of the checked button, or -1 if none is checked; cmdSave_Click passes the -1
// on as the role.
int of_frmKommunikation::chosenRole() const {
    for (int i = 0; i < 3; ++i)
        if (OptionKasse[i]->isChecked()) return i;
    return -1;
}

// Opens the boxes a role needs. A single till has all four grey and shows the network box; a main
// till opens only its number; an order terminal opens all four. Setting the styles here also wipes
// refusal marks left from an earlier save.
void of_frmKommunikation::showBoxStates(int role) {
    const bool order = role == TerminalRole::OrderTerminal;
    const bool numberOpen = role != TerminalRole::Single;
    txtKassenID->setEnabled(numberOpen);
    txtKassenID->setStyleSheet(numberOpen ? enabledBoxStyle() : greyBoxStyle());
    for (QLineEdit* box : {txtHKasseID, txtKassePort, txtKasseIP}) {
        box->setEnabled(order);
        box->setStyleSheet(order ? enabledBoxStyle() : greyBoxStyle());
    }
    // Only these two roles set the caption; a single till keeps the one shown before.
    if (role == TerminalRole::MainTill) lblKassenID->setText(QStringLiteral("Kassen - ID"));
    if (order) lblKassenID->setText(QStringLiteral("Terminal - ID"));
    CheckNetzwerk->setVisible(role == TerminalRole::Single);
}

void of_frmKommunikation::OptionKasse_Click(int index) {
    if (index < 0 || index > 2) return;
    // Has no effect after a real click, but keeps the button right when the method is called
    // directly.
    OptionKasse[index]->setChecked(true);
    showBoxStates(index);
    const bool mainTill = index == TerminalRole::MainTill;
    m_deviceFrame->setVisible(mainTill);
    if (mainTill) {
        lvZeichen->setEnabled(true);
        cmdZNew->setEnabled(true);
        // Deleting and saving need an open entry, so they stay off until a row is pressed or a new
        // one is begun.
        cmdZDelete->setEnabled(false);
        cmdZSave->setEnabled(false);
    }
}

// Collects the controls as they stand and lets saveCommunicationSettings judge them. Every refusal
// returns early, so the success message at the end is reached only from the Saved case.
void of_frmKommunikation::cmdSave_Click() {
    CommunicationValues v;
    v.role = chosenRole();
    v.kassenId = txtKassenID->text();
    v.hauptKasseId = txtHKasseID->text();
    v.terminalIp = txtKasseIP->text();
    v.terminalPort = txtKassePort->text();
    v.netzwerk = CheckNetzwerk->isChecked();
    const QStringList ok{QStringLiteral("Ok")};
    QString error;
    switch (saveCommunicationSettings(v, &error)) {
    case CommunicationSave::NotSaved:
        MsgCstm(QStringLiteral("Die Kommunikations-Einstellungen wurden nicht gespeichert.\r\n") + error,
                QStringLiteral("Daten ..."), 1, 1, false, ok);
        return;
    case CommunicationSave::BadTerminalNumber:
        // The mark stays until the user types in the box, clicks it or picks a role.
        txtKassenID->setStyleSheet(refusedFieldStyle());
        return;
    case CommunicationSave::BadPort:
        txtKassePort->setStyleSheet(refusedFieldStyle());
        // A main till shows the port without letting it be typed: the mark
        // alone would leave the owner guessing why nothing was saved.
        if (!txtKassePort->isEnabled())
            MsgCstm(
                QStringLiteral("Es wurde nichts gespeichert: Der gespeicherte Terminal-Port „%1“ ist keine "
                               "Portnummer von 1 bis 65535.\r\nZum Ändern wählen Sie kurz „Bestellterminal“, "
                               "tragen den Port ein, wählen wieder „Hauptkasse“ und speichern.")
                    .arg(v.terminalPort),
                QStringLiteral("Daten ..."), 1, 1, false, ok);
        return;
    case CommunicationSave::NoRole:
        MsgCstm(
            QStringLiteral("Es wurde nichts gespeichert: Wählen Sie, ob diese Kasse Einzelkasse, Hauptkasse "
                           "oder Bestellterminal ist."),
            QStringLiteral("Daten ..."), 1, 1, false, ok);
        return;
    case CommunicationSave::Saved:
        // The number box is closed for a single till, so the page puts the 1 there itself. setText
        // emits no textEdited, which keeps the box grey.
        if (v.role == TerminalRole::Single) txtKassenID->setText(QStringLiteral("1"));
        break;
    }
    MsgCstm(QStringLiteral("Ihre Daten wurden erfolgreich gespeichert!"), QStringLiteral("Daten ..."), 2, 1,
            false, {QStringLiteral("Ok")});
}

// --- Devices ---------------------------------------------------------------------------------------

void of_frmKommunikation::setZCView() {
    lvZeichen->clearContents();
    const QList<TerminalDevice> rows = readTerminalDevices(objConn());
    // At least one row is kept: no devices give one row reading "keine", three devices give three.
    // That row also gives cmdZNew_Click something to lay its boxes over.
    lvZeichen->setRowCount(qMax<int>(1, rows.size()));
    auto cell = [this](int row, int col, const QString& text, Qt::Alignment align) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(align | Qt::AlignVCenter);
        lvZeichen->setItem(row, col, item);
    };
    if (rows.isEmpty()) {
        // The empty key marks the placeholder; editTerminalRow stops on it, so it can't be opened
        // as a record.
        cell(0, 0, QString(), Qt::AlignLeft);
        cell(0, 2, QStringLiteral("keine"), Qt::AlignHCenter);
    }
    for (int r = 0; r < rows.size(); ++r) {
        cell(r, 0, QString::number(rows[r].tid), Qt::AlignLeft);
        cell(r, 1, rows[r].number, Qt::AlignHCenter);
        cell(r, 2, rows[r].name, Qt::AlignHCenter);
        cell(r, 3, rows[r].synced, Qt::AlignLeft);
    }
    pumpMessages();
    cmdZDelete->setEnabled(false);
    cmdZSave->setEnabled(false);
    cmdZNew->setEnabled(true);
    // Each reload also ends any editing: the boxes go and no record counts as open, so a later
    // save or delete cannot hit a row chosen before the reload.
    txtNewZ->hide();
    txtNewZC->hide();
    m_openTid = 0;
}

// Takes the row counted from 1, so row 1 reads the position of table row 0. The positions are
// those of the moment, with any scrolling included. The name box starts where the number box ends,
// 1200 twips further right, matching the initial column widths.
void of_frmKommunikation::placeEntryBoxes(int row) {
    // Laid over the grid row (row 1 = the first data row).
    const int top = lvZeichen->rowViewportPosition(row - 1);
    const int height = lvZeichen->rowHeight(row - 1);
    const int left = lvZeichen->columnViewportPosition(1);
    txtNewZ->setGeometry(left, top, 1200 / kPageTwipsPerPixel, height);
    txtNewZC->setGeometry(left + 1200 / kPageTwipsPerPixel, top, 3000 / kPageTwipsPerPixel, height);
    txtNewZ->show();
    txtNewZC->show();
    txtNewZ->raise();
    txtNewZC->raise();
}

void of_frmKommunikation::editTerminalRow(int row, int col) {
    Q_UNUSED(col);
    if (row < 1) return; // the titles
    QTableWidgetItem* key = lvZeichen->item(row - 1, 0);
    if (!key || key->text().isEmpty()) return; // "keine"
    // From here on cmdZSave_Click and cmdZDelete_Click act on this record until the grid is
    // reloaded or a new entry is begun.
    m_openTid = key->text().toLongLong();
    txtNewZ->setText(lvZeichen->item(row - 1, 1) ? lvZeichen->item(row - 1, 1)->text() : QString());
    txtNewZC->setText(lvZeichen->item(row - 1, 2) ? lvZeichen->item(row - 1, 2)->text() : QString());
    placeEntryBoxes(row);
    cmdZDelete->setEnabled(true);
    cmdZNew->setEnabled(true);
    cmdZSave->setEnabled(true);
}

void of_frmKommunikation::cmdZNew_Click() {
    cmdZDelete->setEnabled(false);
    cmdZNew->setEnabled(true);
    cmdZSave->setEnabled(true);
    // Zero means no stored record is open, so the save is called without one and a delete would do
    // nothing.
    m_openTid = 0;
    txtNewZ->clear();
    txtNewZC->clear();
    // The boxes cover the first data row only visually; the cells beneath keep their contents and
    // reappear with the next reload.
    placeEntryBoxes(1);
    txtNewZ->setFocus();
}

void of_frmKommunikation::cmdZSave_Click() {
    QString error;
    switch (saveTerminalDevice(objConn(), m_openTid, txtNewZ->text(), txtNewZC->text(), &error)) {
    case DeviceSave::BadNumber:
        systemMessage(QStringLiteral("Korrigieren Sie bitte die Kassennummer!"), QString(), 0, this);
        // Returns without reloading, so the typed number and name stay in the boxes for
        // correction. The other two outcomes reload the grid and close the boxes.
        return;
    case DeviceSave::Failed:
        systemMessage(error, QStringLiteral("Kommunikation"), 3, this);
        break;
    case DeviceSave::Saved:
        break;
    }
    setZCView();
}

void of_frmKommunikation::cmdZDelete_Click() {
    if (MsgCstm(QStringLiteral("Wollen Sie wirklich entfernen?"), QStringLiteral("Datensatz entfernen..."), 4,
                1, false, {QStringLiteral("ja"), QStringLiteral("abbrechen")}) == 1 &&
        m_openTid != 0) {
        QString error;
        if (!deleteTerminalDevice(objConn(), m_openTid, &error))
            systemMessage(error, QStringLiteral("Kommunikation"), 3, this);
    }
    // Runs after "abbrechen" as well, which closes the entry boxes and drops the open record.
    setZCView();
}

// --- Master data -------------------------------------------------------------------------------------

void of_frmKommunikation::cmdUpdate_Click() {
    if (MsgCstm(QStringLiteral("Stammdaten aktualisieren?"), QStringLiteral("WARNUNG!"), 4, 1, false,
                kYesNo) != 1)
        return;
    // The returned id is kept to recognise the answer; 0 means nothing was sent, and the page
    // stays usable because nothing has been locked yet.
    m_request = sendMasterDataRequest();
    if (m_request == 0) {
        // Nobody would answer: no point in waiting.
        MsgCstm(QStringLiteral("WARNUNG!\r\nKeine Verbindung mit Hauptkasse."), QStringLiteral("WARNUNG!"), 3,
                1, false, {QStringLiteral("Ok")});
        return;
    }
    pumpMessages();
    // The POS screen shows "Update erfolgreich beendet." on "dnup"; this page
    // takes it as its own sign to go on.
    if (TerminalLink* link = terminalLink())
        m_linkConnection =
            connect(link, &TerminalLink::received, this, &of_frmKommunikation::masterDataAnswered);
    frmSetup::showSplash();
    // Keeps the user from starting a second request or changing settings during the wait.
    // endMasterDataWait undoes this and the splash and cursor around it, so anything added here
    // needs its counterpart there.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so the flag records that one of them is this page's and has to
    // be taken off exactly once.
    m_cursorSet = true;
    m_waitTimer.start(masterDataWaitMs());
}

void of_frmKommunikation::masterDataAnswered(const QByteArray& chunk) {
    // The answer comes under the id of the request it answers.
    const termmsg::Envelope e = termmsg::openEnvelope(chunk);
    // Both parts must fit. If request 7 is pending, a Dnup for request 6 is passed over and the
    // timer keeps running.
    if (termmsg::reply(e.message) == termmsg::Reply::Dnup && e.request == m_request) {
        // The POS screen's handler says "Update erfolgreich beendet.".
        m_request = 0;
        endMasterDataWait();
    }
}

// The common end for an answer, a timeout and the destruction of the page. Each step copes with
// having nothing to undo.
void of_frmKommunikation::endMasterDataWait() {
    // A request given up on is dropped: its late answer is written down and
    // shows nothing.
    if (m_request != 0) forgetTerminalRequest(m_request);
    m_request = 0;
    m_waitTimer.stop();
    disconnect(m_linkConnection);
    frmSetup::closeSplash();
    // The flag keeps this from popping a cursor set elsewhere, and the check covers a stack that
    // is already empty.
    if (m_cursorSet && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    m_cursorSet = false;
    setEnabled(true);
}

bool of_frmKommunikation::eventFilter(QObject* watched, QEvent* e) {
    // Tested before txtKassenID is looked at, so a page being closed only passes the event on.
    if (isClosing(this)) return QWidget::eventFilter(watched, e);
    // Only an open box turns white; a closed one stays grey when pressed. The event is not
    // swallowed, so the press still reaches the box and places the cursor.
    if (watched == txtKassenID && e->type() == QEvent::MouseButtonPress && txtKassenID->isEnabled())
        txtKassenID->setStyleSheet(enabledBoxStyle());
    return QWidget::eventFilter(watched, e);
}
