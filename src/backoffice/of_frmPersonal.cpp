/*
 * Shows the staff list with an editor for one member's name, login, password, rights and table
 * colour, either as a back-office page or as an administration-area panel. A click in the list
 * loads a member through m_editor into the fields; saving gathers the fields into a StaffMember,
 * hands it back to m_editor and then rebuilds the list. The hidden id field ties the two paths
 * together, because saving and deleting act on the id it holds. The constructor fills the page
 * itself, while the panel stays empty until showPanel is called.
 */
#include "backoffice/of_frmPersonal.h"

#include "backoffice/officehost.h"
#include "backoffice/officewindowrules.h"
#include "core/amountcolumns.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Design places in twips: x, y, width, height.
QRect twips(int x, int y, int w, int h) {
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(w), twipsToPixels(h));
}

// List top below four rows of selectors; placeRights adds one kRightsPitchY for every further row.
constexpr int kListTop = 3360;
constexpr int kListMargin = 240;
constexpr int kRightsLeft = 3600;
constexpr int kRightsPitchX = 2700;
constexpr int kRightsPitchY = 660;
// Left margin 120, three column pitches of 2700 and 60 at the right give 8280 twips.
constexpr int kRightsGroupWidth = 120 + 3 * kRightsPitchX + 60;
// The controls of three columns with the group's border after them.
constexpr int kRightsControlsWidth = 120 + 2 * kRightsPitchX + 2580 + 45;

// Selector places in the frame: three columns of four rows.  Column 1 Office,
// Z-Abschlag, Happy-Hour, +/- Funktion; column 2 Artikelverwaltung,
// Einstellungen, Kundenverwaltung, Einlage/Entnahme; column 3 Rechnung-Storno,
// sofort Storno, Storno nach Saldo (and the colour button below them).
struct SelectorPlace {
    // Also the index into lblPersonal and cmbPersonal, so the order of this table is free to
    // follow the layout instead of the numbering of the rights.
    int right;
    int column;
    int row;
};
// buildControls creates the selectors from this table, but populateRechte and clearPersonalFields
// walk the whole cmbPersonal array. A right without an entry here would leave its slot without a
// combo box.
const SelectorPlace kSelectorPlaces[] = {
    {StaffRight::Office, 0, 0},       {StaffRight::ZClosing, 0, 1},         {StaffRight::HappyHour, 0, 2},
    {StaffRight::PlusMinus, 0, 3},    {StaffRight::Articles, 1, 0},         {StaffRight::Settings, 1, 1},
    {StaffRight::Customers, 1, 2},    {StaffRight::CashInOut, 1, 3},        {StaffRight::BillStorno, 2, 0},
    {StaffRight::StornoAtOnce, 2, 1}, {StaffRight::StornoAfterSaldo, 2, 2},
};

void setButtonColour(QPushButton* button, qint64 colour) {
    const QColor c = colorFromRgbNumber(colour);
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

// Returns -1 when the dialog is cancelled, since QColorDialog then gives an invalid colour; the
// caller tests for a negative number.
qint64 chooseColourDialog(QWidget* owner, qint64 current) {
    const QColor c = QColorDialog::getColor(colorFromRgbNumber(current), owner);
    return c.isValid() ? rgbNumberFromColor(c) : -1;
}

} // namespace

// m_chooseColour is a replaceable callable, with the standard dialog as its first value. The
// controls must exist before loadPage, which writes to nearly all of them.
of_frmPersonal::of_frmPersonal(const Options& options, OfficeHost* host, QWidget* parent)
    : QWidget(parent), m_options(options), m_host(host), m_editor(objConn(), !options.adminPanel),
      m_chooseColour(chooseColourDialog) {
    setObjectName(options.adminPanel ? QStringLiteral("pbPersonal") : QStringLiteral("of_frmPersonal"));
    buildControls();
    if (!options.adminPanel) loadPage();
}

QString of_frmPersonal::text(const char* code) const {
    return staffText(QString::fromLatin1(code));
}

// The order matters in the second half: setTableColour needs the colour button, placeRights needs
// the group, the selectors and the list, and populateRechte ends in officeRule, which touches
// chbOfficeStart and three selectors.
void of_frmPersonal::buildControls() {
    auto label = [this](const QString& caption, QRect place) {
        auto* l = new QLabel(caption, this);
        l->setGeometry(place);
        return l;
    };
    auto lineEdit = [this](const char* name, QRect place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        return e;
    };
    auto button = [this](const char* name, const QString& caption, QRect place) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };

    label(QStringLiteral("Name:"), twips(120, 180, 900, 300))->setObjectName("lblPersonalName");
    txtPersonalName = lineEdit("txtPersonalName", twips(1020, 120, 2400, 375));
    label(QStringLiteral("Login:"), twips(120, 660, 900, 300))->setObjectName("lblPersonalLogin");
    txtPersonalLogin = lineEdit("txtPersonalLogin", twips(1020, 600, 2400, 375));
    txtPersonalLogin->setMaxLength(kStaffFieldLength);
    label(QStringLiteral("Passwort:"), twips(120, 1140, 900, 300))->setObjectName("lblPersonalPass");
    txtPersonalPass = lineEdit("txtPersonalPass", twips(1020, 1080, 2400, 375));
    txtPersonalPass->setMaxLength(kStaffFieldLength);
    txtPersonalPass->setEchoMode(QLineEdit::Password);
    // The stored password is a hash and is never shown; an empty field keeps it.
    txtPersonalPass->setPlaceholderText(QStringLiteral("(unverändert)"));
    // Holds the id of the member being edited as text. It is never visible and gets no place;
    // empty means that no existing member is chosen.
    txtHiddenPersonalID = lineEdit("txtHiddenPersonalID", QRect());
    txtHiddenPersonalID->hide();

    chbOfficeStart = new QCheckBox(QStringLiteral(" Nach Anmeldung Office starten"), this);
    chbOfficeStart->setObjectName("chbOfficeStart");
    chbOfficeStart->setGeometry(twips(120, 1620, 3300, 300));
    CheckOtherUser = new QCheckBox(QStringLiteral(" darf alle besetzte Tische bedienen"), this);
    CheckOtherUser->setObjectName("CheckOtherUser");
    CheckOtherUser->setGeometry(twips(120, 1980, 3300, 300));

    cmdPersonalNew = button("cmdPersonalNew", QStringLiteral("neu"), twips(120, 2460, 1020, 600));
    cmdPersonalSave = button("cmdPersonalSave", QStringLiteral("speichern"), twips(1260, 2460, 1020, 600));
    cmdPersonalDelete =
        button("cmdPersonalDelete", QString::fromUtf8("löschen"), twips(2400, 2460, 1020, 600));

    fraRechte = new QGroupBox(QStringLiteral("Berechtigungen"), this);
    fraRechte->setObjectName("fraRechte");
    for (const SelectorPlace& place : kSelectorPlaces) {
        auto* l = new QLabel(staffRightLabel(place.right), fraRechte);
        // Object names count from 1 while rights count from 0, so right 0 gets lblPersonal1 and
        // cmbPersonal1.
        l->setObjectName(QStringLiteral("lblPersonal%1").arg(place.right + 1));
        auto* c = new QComboBox(fraRechte);
        c->setObjectName(QStringLiteral("cmbPersonal%1").arg(place.right + 1));
        lblPersonal[size_t(place.right)] = l;
        cmbPersonal[size_t(place.right)] = c;
    }
    // The ninth right guards nothing; only the administration area shows it.
    lblPersonal[StaffRight::PlusMinus]->setVisible(m_options.adminPanel);
    // Hiding does not take the right out of the data: PersonalView still loads it into the
    // selector and fieldsAsMember still reads it back, so saving on the page keeps the value that
    // was loaded.
    cmbPersonal[StaffRight::PlusMinus]->setVisible(m_options.adminPanel);
    cmdTischColor = new QPushButton(QStringLiteral("Tischfarbe"), fraRechte);
    cmdTischColor->setObjectName("cmdTischColor");
    setTableColour(kDefaultTableColor);

    LvPersonal = new QTreeWidget(this);
    LvPersonal->setObjectName("LvPersonal");
    LvPersonal->setRootIsDecorated(false);
    LvPersonal->setAllColumnsShowFocus(true);
    LvPersonal->setSelectionMode(QAbstractItemView::SingleSelection);
    // A first arrangement in the design's three columns; resizeEvent chooses again from the real
    // width.
    placeRights(3);

    populateRechte();

    // This also fires when code changes the index, so resetting the Office selector applies the
    // rule without a separate call, unless signals are blocked.
    connect(cmbPersonal[StaffRight::Office], &QComboBox::currentIndexChanged, this, [this] { officeRule(); });
    // itemClicked reacts to the mouse only; moving through the rows with the keyboard does not
    // load a member.
    connect(LvPersonal, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { selectMember(item); });
    connect(cmdPersonalSave, &QPushButton::clicked, this, &of_frmPersonal::cmdPersonalSave_Click);
    connect(cmdPersonalDelete, &QPushButton::clicked, this, &of_frmPersonal::cmdPersonalDelete_Click);
    connect(cmdPersonalNew, &QPushButton::clicked, this, &of_frmPersonal::cmdPersonalNew_Click);
    connect(cmdTischColor, &QPushButton::clicked, this, &of_frmPersonal::cmdTischColor_Click);
}

bool of_frmPersonal::singleOperatorMode() const {
    // Read anew at each call. Only the value 1 turns the mode on; a missing setting counts as 0.
    return readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationstatus"), 0) == 1;
}

void of_frmPersonal::loadPage() {
    translateForm(this, QStringLiteral("of_frmPersonal"));
    showStartState(false);
    // The status bar belongs to the back-office window, so nothing is written without a host.
    if (m_host) m_host->setStatusPanels(text("0322"), QStringLiteral(" "));
}

void of_frmPersonal::showPanel() {
    showStartState(true);
    pumpMessages();
}

// The list filled and no member chosen; in single-operator mode the
// administrator is shown and the list locked.  The panel also unlocks the
// list and forgets the member chosen before.
void of_frmPersonal::showStartState(bool asPanel) {
    // Must come before populatePersonal, which only appends rows: this call empties the list and
    // sets up the columns the rows are aligned by.
    setUpPersonalList();
    populatePersonal();
    // Puts every selector back to "no" first, so that PersonalView below writes into filled combo
    // boxes.
    populateRechte();
    if (singleOperatorMode()) {
        LvPersonal->setEnabled(false);
        PersonalView(kAdministratorId);
        // PersonalView fills the visible fields but not the id, so it is set here; without it a
        // save would not be aimed at the administrator.
        txtHiddenPersonalID->setText(QStringLiteral("1"));
        cmdPersonalNew->setEnabled(false);
    } else {
        if (asPanel) {
            LvPersonal->setEnabled(true);
            cmdPersonalNew->setEnabled(true);
            txtHiddenPersonalID->clear();
        }
        txtPersonalName->clear();
        txtPersonalLogin->clear();
        txtPersonalPass->clear();
        for (QComboBox* c : cmbPersonal)
            c->setCurrentIndex(0);
        chbOfficeStart->setChecked(false);
        CheckOtherUser->setChecked(false);
    }
    // Nothing has been picked from the list yet. selectMember enables the button for any member
    // except id 1.
    cmdPersonalDelete->setEnabled(false);
}

void of_frmPersonal::setUpPersonalList() {
    LvPersonal->clear();
    const QList<StaffListColumn>& columns = staffListColumns();
    LvPersonal->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const StaffListColumn& column : columns)
        headers << (column.langCode.isEmpty() ? QString() : staffText(column.langCode));
    LvPersonal->setHeaderLabels(headers);
    // The panel scales the columns to its list; the page keeps the design widths.
    const double factor = m_options.adminPanel ? LvPersonal->width() * double(kTwipsPerPixel) / 13250.0 : 1.0;
    // On the panel a list 6625 twips wide gives a factor of 0.5, so a design width of 1000 becomes
    // 500 twips before conversion to pixels. The factor is taken only when the list is set up; a
    // later resize moves the list but leaves the column widths.
    for (int i = 0; i < int(columns.size()); ++i) {
        LvPersonal->setColumnWidth(i, twipsToPixels(columns[i].width * factor));
        LvPersonal->headerItem()->setTextAlignment(i, columns[i].centred ? Qt::AlignCenter : Qt::AlignLeft);
    }
    // Comes last because the loop above sets every width afresh and would overwrite the result.
    widenColumnsToTitles(LvPersonal);
}

// Appends one row per member. Column 0 of staffListRow has to be the id, as selectMember reads it
// from there. Rows that were returned together with an error are still shown before the message.
void of_frmPersonal::populatePersonal() {
    QString error;
    const QList<StaffMember> members = m_editor.listStaff(&error);
    const QList<StaffListColumn>& columns = staffListColumns();
    for (const StaffMember& member : members) {
        auto* item = new QTreeWidgetItem(LvPersonal, staffListRow(member));
        for (int i = 0; i < int(columns.size()); ++i)
            if (columns[i].centred) item->setTextAlignment(i, Qt::AlignCenter);
    }
    if (!error.isEmpty()) systemMessage(error, QStringLiteral("Personal"), 3, this);
    pumpMessages();
}

void of_frmPersonal::populateRechte() {
    QString no = text("0320");
    QString yes = text("0321");
    for (QComboBox* c : cmbPersonal) {
        // Clearing and refilling changes the current index, which would run officeRule in the
        // middle of the loop; it runs once after the loop instead.
        QSignalBlocker block(c);
        c->clear();
        // "No" must stay at index 0 and "yes" at index 1: loading, saving and officeRule go by the
        // index, not by the item data.
        c->addItem(no, 0);
        c->addItem(yes, 1);
        c->setCurrentIndex(0);
    }
    officeRule();
}

void of_frmPersonal::PersonalView(int id) {
    const std::optional<StaffMember> member = m_editor.load(id);
    // An id that cannot be loaded leaves all fields as they were.
    if (!member) return;
    txtPersonalName->setText(member->name);
    txtPersonalLogin->setText(member->login);
    txtPersonalPass->clear();
    for (int i = 0; i < kStaffRightCount; ++i) {
        QComboBox* c = cmbPersonal[size_t(i)];
        // Holds officeRule back until all rights are in place. For a member with Office 0 and
        // Articles 1 the loop shows "yes" for Articles, and the officeRule call below turns it to
        // "no", which a save would then store.
        QSignalBlocker block(c);
        // Any value other than 0 is shown as "yes" and is saved again as 1.
        c->setCurrentIndex(member->rights[size_t(i)] == 0 ? 0 : 1);
    }
    setTableColour(member->tableColor);
    CheckOtherUser->setChecked(member->allTables);
    // Without the Office right the back-office start has no effect, so it is
    // shown (and saved) as off.
    chbOfficeStart->setChecked(member->officeStart && member->rights[StaffRight::Office] != 0);
    officeRule();
    pumpMessages();
}

// Articles and Settings, like the back-office start, depend on the Office right: without it they
// are reset and locked. Giving the right back only unlocks them; the earlier choices are not
// restored. Repeated calls change nothing further.
void of_frmPersonal::officeRule() {
    const bool office = cmbPersonal[StaffRight::Office]->currentIndex() != 0;
    if (!office) {
        chbOfficeStart->setChecked(false);
        cmbPersonal[StaffRight::Articles]->setCurrentIndex(0);
        cmbPersonal[StaffRight::Settings]->setCurrentIndex(0);
    }
    chbOfficeStart->setEnabled(office);
    cmbPersonal[StaffRight::Articles]->setEnabled(office);
    cmbPersonal[StaffRight::Settings]->setEnabled(office);
}

void of_frmPersonal::clearPersonalFields() {
    txtPersonalName->clear();
    txtPersonalLogin->clear();
    txtPersonalPass->clear();
    for (QComboBox* c : cmbPersonal)
        c->setCurrentIndex(0);
    setTableColour(kDefaultTableColor);
    // Emptying the id detaches the editor from the member last shown, so the next save does not
    // carry that member's id.
    txtHiddenPersonalID->clear();
    chbOfficeStart->setChecked(false);
    CheckOtherUser->setChecked(false);
}

// The only place that should change the colour: m_tableColour is what gets saved, and the button
// merely displays it, so both must be set together.
void of_frmPersonal::setTableColour(qint64 colour) {
    m_tableColour = colour;
    setButtonColour(cmdTischColor, colour);
}

// The password is not part of the result; the save handler passes it separately. An empty id field
// gives id 0, because toInt returns 0 for text that is no number.
StaffMember of_frmPersonal::fieldsAsMember() const {
    StaffMember m;
    m.id = txtHiddenPersonalID->text().trimmed().toInt();
    m.login = txtPersonalLogin->text();
    m.name = txtPersonalName->text();
    for (int i = 0; i < kStaffRightCount; ++i)
        m.rights[size_t(i)] = cmbPersonal[size_t(i)]->currentIndex() == 1 ? 1 : 0;
    m.tableColor = m_tableColour;
    m.officeStart = chbOfficeStart->isChecked();
    m.allTables = CheckOtherUser->isChecked();
    return m;
}

void of_frmPersonal::selectMember(QTreeWidgetItem* item) {
    // In single-operator mode the list is disabled and the administrator stays in the editor.
    if (!item || !LvPersonal->isEnabled()) return;
    const QString id = item->text(0);
    PersonalView(id.toInt());
    // The id is written after the fields because PersonalView does not set it; saving and deleting
    // depend on it.
    txtHiddenPersonalID->setText(id);
    cmdPersonalDelete->setEnabled(id != QLatin1String("1"));
}

void of_frmPersonal::markRefused(QLineEdit* field) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, colorFromRgbNumber(kRefusedFieldColour));
    field->setPalette(p);
    field->setAutoFillBackground(true);
}

void of_frmPersonal::cmdPersonalSave_Click() {
    const QString id = txtHiddenPersonalID->text().trimmed();
    // Only a notice for the administrator's record; the save goes on after it.
    if (id == QLatin1String("1")) systemMessage(text("0539"), QStringLiteral("Personal"), 2, this);
    // The names are printed on bills and reports.
    if (refusedOutsideWindows1252({{QStringLiteral("Name"), txtPersonalName->text()},
                                   {QStringLiteral("Login"), txtPersonalLogin->text()}},
                                  this))
        return;

    // Every refused or failed outcome below returns before the list is rebuilt, so the entries
    // stay in the fields for correction. Only a stored member reaches the refresh at the end.
    const StaffSaveResult result = m_editor.save(id, fieldsAsMember(), txtPersonalPass->text());
    switch (result.outcome) {
    case StaffSaveResult::MissingField:
        // The editor names the field that is missing; anything other than login or name marks the
        // password.
        markRefused(result.field == StaffField::Login  ? txtPersonalLogin
                    : result.field == StaffField::Name ? txtPersonalName
                                                       : txtPersonalPass);
        return;
    case StaffSaveResult::PasswordInUse:
        markRefused(txtPersonalPass);
        systemMessage(
            QString::fromUtf8("Dieses Passwort hat bereits ein anderer Mitarbeiter. Die Anmeldung erkennt "
                              "das Personal allein am Passwort: bitte ein anderes Passwort wählen."),
            QStringLiteral("Personal"), 1, this);
        return;
    case StaffSaveResult::Failed:
        systemMessage(QStringLiteral("Das Personal wurde nicht gespeichert:\n%1").arg(result.error),
                      QStringLiteral("Personal"), 3, this);
        return;
    case StaffSaveResult::Updated:
    case StaffSaveResult::AdministratorUpdated:
        systemMessage(text("0340"), QStringLiteral("Personal"), 2, this);
        break;
    // A new member is stored without a message; the rebuilt list shows the new row.
    case StaffSaveResult::Inserted:
        break;
    }
    setUpPersonalList();
    populatePersonal();
    clearPersonalFields();
}

void of_frmPersonal::cmdPersonalDelete_Click() {
    const QString id = txtHiddenPersonalID->text().trimmed();
    const QString title = text("0335");
    // Checked here as well as through the disabled button, so id 1 never reaches m_editor.remove
    // from this handler.
    if (id == QLatin1String("1")) {
        if (m_options.adminPanel)
            MsgCstm(text("0338"), title, 0, 1, false, {QStringLiteral("Ok")});
        else
            msgBoxButtons(this, text("0338"), title, QStringLiteral("OK"), QString(), QString());
        return;
    }
    // The two hosts use different message boxes, but in both the first button, "ja" or "OK",
    // returns 1 and confirms.
    const bool confirmed =
        m_options.adminPanel
            ? MsgCstm(text("0334"), title, 4, 1, false, {QStringLiteral("ja"), QStringLiteral("nein")}) == 1
            : msgBoxButtons(this, text("0334"), title, QStringLiteral("OK"), QStringLiteral("Abbrechen"),
                            QString(), 4) == 1;
    if (confirmed) {
        QString error;
        if (m_editor.remove(id, &error) == StaffDeleteOutcome::Failed)
            systemMessage(QString::fromUtf8("Das Personal wurde nicht gelöscht:\n%1").arg(error),
                          QStringLiteral("Personal"), 3, this);
    }
    // Runs after a declined or failed deletion too, so the fields are emptied and the choice is
    // lost in every case.
    setUpPersonalList();
    populatePersonal();
    clearPersonalFields();
}

void of_frmPersonal::cmdPersonalNew_Click() {
    clearPersonalFields();
}

void of_frmPersonal::cmdTischColor_Click() {
    const qint64 chosen = m_chooseColour ? m_chooseColour(window(), m_tableColour) : -1;
    // A cancelled dialog, or no chooser at all, gives a negative number and sets the default
    // colour, not the one shown before.
    setTableColour(chosen < 0 ? kDefaultTableColor : chosen);
}

void of_frmPersonal::placeRights(int columns) {
    // Where a place of the three-column design goes in `columns` columns: a
    // place past the last column moves under the others, row after row.
    const auto at = [columns](int column, int row) {
        // With two columns the four places of column 2 get index 0 to 3 and land at (0,4), (1,4),
        // (0,5) and (1,5). The colour button, at column 2 and row 3, therefore ends up at the
        // right of the sixth row.
        if (column < columns) return QPoint(column, row);
        const int index = (column - columns) * 4 + row;
        return QPoint(index % columns, 4 + index / columns);
    };
    int rows = 4;
    const auto place = [&](QWidget* w, int column, int row, int dx, int dy, int width, int height) {
        const QPoint p = at(column, row);
        // Collects the number of rows in use, so the heights below may be computed only after
        // every control has been placed.
        rows = qMax(rows, p.y() + 1);
        w->setGeometry(
            twips(120 + p.x() * kRightsPitchX + dx, 300 + p.y() * kRightsPitchY + dy, width, height));
    };
    for (const SelectorPlace& s : kSelectorPlaces) {
        place(lblPersonal[size_t(s.right)], s.column, s.row, 0, 60, 1650, 300);
        place(cmbPersonal[size_t(s.right)], s.column, s.row, 1650, 0, 930, 375);
    }
    place(cmdTischColor, 2, 3, 0, 0, 2580, 420);
    // Four rows need 3060 twips; the six rows of the two-column form need 3060 + 2 * 660 = 4380.
    const int groupHeight = 3060 + (rows - 4) * kRightsPitchY;
    // The group as designed, or as wide as the page leaves it (its border
    // after the controls).
    const QRect group =
        twips(kRightsLeft, 60, kRightsGroupWidth - (3 - columns) * kRightsPitchX, groupHeight);
    // The adjustment is negative only where the group would pass the right edge of the page, and
    // then it pulls the edge in; the group never grows beyond its design width.
    fraRechte->setGeometry(group.adjusted(0, 0, std::min(0, width() - 1 - group.right()), 0));
    // Moves down by the same amount as the group grows: 3360 twips with four rows, 4680 with six.
    const int listTop = kListTop + (rows - 4) * kRightsPitchY;
    // The qMax calls keep the size from going negative while the widget is smaller than the
    // margins or the list's top.
    LvPersonal->setGeometry(0, twipsToPixels(listTop), qMax(0, width() - twipsToPixels(kListMargin)),
                            qMax(0, height() - twipsToPixels(listTop + kListMargin)));
}

// Three columns need 3600 + 8145 = 11745 twips. That is measured to the end of the controls, not
// to the group's design width of 8280, so on a page just wide enough placeRights trims the group's
// right border instead of dropping to two columns.
void of_frmPersonal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rights in three columns beside the fields where the page is wide
    // enough, else in two (the third column's entries under them); the list
    // takes the rest of the page below.
    placeRights(width() >= twipsToPixels(kRightsLeft + kRightsControlsWidth) ? 3 : 2);
}
