/*
 * Shows booked bills for reprinting (mode 1 also reactivates them, mode 2 cancels lines or whole
 * bills). A bill is picked from the dated list or found by number, showBon loads it into m_shown,
 * and the key handlers then act on m_selBonId, m_selLine and m_shown. openMode resets this state
 * before each use. Cancelling first asks for a reason, whose callback books the storno, offers its
 * receipt and refreshes the view. Key states are set in steps, with the callers of showBon
 * narrowing what it enabled.
 */
#include "billing/billpanel.h"

#include "billing/billprint.h"
#include "billing/stornoreasonpanel.h"
#include "core/amountcolumns.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/datenames.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "pos/frmmain.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Twips per pixel at 96 dpi: a column of 1400 twips becomes 93 pixels wide.
constexpr int kTwip = 15;
const QString kRefused = QStringLiteral("background-color: #FFC0C0;"); // &HC0C0FF

// The fallback is read as UTF-8, so umlauts in the source text survive. It is used whenever the
// language table yields an empty text.
QString langOr(const char* code, const char* fallback) {
    const QString t = getLangText(QString::fromLatin1(code));
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

struct Column {
    QString title;
    int twips;
    Qt::Alignment align;
};

QTreeWidget* makeList(const char* name, QWidget* parent) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    return l;
}

// `nameColumn` (when given) takes the room the other columns leave.
void setColumns(QTreeWidget* list, const QList<Column>& columns, int nameColumn = -1) {
    // Clearing comes first, so every call also removes the rows. clearShownBill, fillLines and
    // setXabView depend on this and do not empty their lists themselves.
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList titles;
    for (const Column& c : columns)
        titles << c.title;
    list->setHeaderLabels(titles);
    // Every header reads whole ("Rechn.-Nr." in a column set narrower).
    const QFontMetrics fm(list->header()->font());
    for (int i = 0; i < columns.size(); ++i) {
        // A width of 0 hides the column but keeps its index, so hidden cells can still be read
        // from the row.
        list->setColumnHidden(i, columns[i].twips == 0);
        const int header = columns[i].title.isEmpty() ? 0 : fm.horizontalAdvance(columns[i].title) + 10;
        // The wider of the two wins: 950 twips are 63 pixels, but a title that needs 70 with its
        // margin gets 70.
        list->setColumnWidth(i, std::max(columns[i].twips / kTwip, header));
        list->headerItem()->setTextAlignment(i, columns[i].align | Qt::AlignVCenter);
    }
    if (nameColumn >= 0) stretchNameColumn(list, nameColumn);
}

void addRow(QTreeWidget* list, const LineRow& row, const QList<Column>& columns) {
    // Constructing the item with the list as parent appends it and gives the list its ownership.
    // Callers rely on the new row being the last one when they recolour or rewrite it.
    auto* item = new QTreeWidgetItem(list);
    for (int i = 0; i < columns.size(); ++i) {
        item->setText(i, lineCell(row, i));
        item->setTextAlignment(i, columns[i].align | Qt::AlignVCenter);
    }
}

// The order must match the billListCol indexes, because the click handler reads the bill's ID and
// storno state from the item's cells. Untitled columns carry such data without showing it.
QList<Column> billListColumns() {
    return {{QString(), 0, Qt::AlignLeft},
            {langOr("0519", "Rechn.-Nr."), 950, Qt::AlignLeft},
            {langOr("0520", "Datum"), 1400, Qt::AlignHCenter},
            {langOr("0521", "Summe"), 1050, Qt::AlignRight},
            {QString(), 0, Qt::AlignRight},
            {QString(), 0, Qt::AlignRight}};
}

// Thirteen columns, of which only 3, 4 and 5 are visible. The order must match billLineCol, since
// addRow copies each cell to the column with the same index.
QList<Column> billLineColumns() {
    QList<Column> c = {{QString(), 0, Qt::AlignLeft},
                       {QString(), 0, Qt::AlignLeft},
                       {QString(), 0, Qt::AlignLeft},
                       {langOr("0515", "Artikel"), 2600, Qt::AlignLeft},
                       {langOr("0516", "Anz."), 850, Qt::AlignHCenter},
                       {langOr("0517", "Preis"), 1000, Qt::AlignRight}};
    for (int i = 6; i <= 12; ++i)
        c.append({QString(), 0, Qt::AlignHCenter});
    return c;
}

frmMain* posScreen() {
    return frmMain::instance();
}

} // namespace

// --- pbF5 ---------------------------------------------------------------------------------

BillPanel::BillPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbF5"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    auto* search = new QGridLayout;
    search->setObjectName(QStringLiteral("frameSearch"));
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("txtBonnr"));
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("txtDatumvon"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("txtDatumbis"));
    for (QLineEdit* e : {m_nr, m_from, m_to}) {
        e->setMinimumHeight(32);
        // textEdited fires for typing only, not for setText. The refusal colour therefore goes
        // away as soon as the user corrects a field, while code that fills a field has to call
        // markField itself.
        connect(e, &QLineEdit::textEdited, e, [e] { e->setStyleSheet(QString()); });
    }
    auto* calFrom = makePanelKey("imgZCalvon", QStringLiteral("…"), this);
    auto* calTo = makePanelKey("imgZCalbis", QStringLiteral("…"), this);
    for (TouchButton* b : {calFrom, calTo})
        b->setFixedWidth(40);
    auto* cmdSearch = makePanelKey("cmdSearch", QStringLiteral("suchen"), this);
    auto* cmdSearchDate = makePanelKey("cmdSearchDate", QStringLiteral("suchen"), this);
    search->addWidget(new QLabel(langOr("0519", "Rechn.-Nr."), this), 0, 0);
    search->addWidget(m_nr, 0, 1, 1, 5);
    search->addWidget(cmdSearch, 0, 6);
    search->addWidget(new QLabel(QStringLiteral("von"), this), 1, 0);
    search->addWidget(m_from, 1, 1);
    search->addWidget(calFrom, 1, 2);
    search->addWidget(new QLabel(QStringLiteral("bis"), this), 1, 3);
    search->addWidget(m_to, 1, 4);
    search->addWidget(calTo, 1, 5);
    search->addWidget(cmdSearchDate, 1, 6);
    search->setColumnStretch(1, 1);
    search->setColumnStretch(4, 1);
    root->addLayout(search);

    auto* middle = new QHBoxLayout;
    m_list = makeList("lvRechList", this);
    setColumns(m_list, billListColumns());
    middle->addWidget(m_list, 4);
    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("frameBonDetails"));
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    m_detail = new QLabel(m_details);
    m_detail->setObjectName(QStringLiteral("lblB1"));
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detail->setWordWrap(true);
    m_detail->setStyleSheet(QStringLiteral("background-color: white; padding: 2px;"));
    details->addWidget(m_detail);
    m_lines = makeList("lvSWare", m_details);
    setColumns(m_lines, billLineColumns(), billLineCol::Name);
    details->addWidget(m_lines, 1);
    m_noStorno = new QLabel(QStringLiteral("Es kann nicht storniert werden."), m_details);
    m_noStorno->setObjectName(QStringLiteral("pbNoStorno"));
    m_noStorno->setStyleSheet(QStringLiteral("background-color: #FFFFC0; color: #C00000; padding: 4px;"));
    m_noStorno->hide();
    details->addWidget(m_noStorno);
    middle->addWidget(m_details, 5);
    root->addLayout(middle, 1);

    auto* keys = new QHBoxLayout;
    const QList<std::pair<const char*, QString>> captions = {
        {"cmdPrint", QStringLiteral("Rechnung")},
        {"cmdBeleg", QStringLiteral("Bewirtung")},
        {"cmdArtikelStorno", QStringLiteral("Artikel stornieren")},
        {"cmdBonStorno", QStringLiteral("Bon stornieren")},
        {"cmdBonreaktivieren", QStringLiteral("reaktivieren")}};
    // The keys are stored under their object names, and the connections further down fetch them
    // with button(). A key must be in m_buttons before the first such lookup.
    for (const auto& [name, caption] : captions) {
        TouchButton* b = makePanelKey(name, caption, this);
        m_buttons.insert(b->objectName(), b);
        keys->addWidget(b);
    }
    root->addLayout(keys);
    m_buttons.insert(cmdSearch->objectName(), cmdSearch);
    m_buttons.insert(cmdSearchDate->objectName(), cmdSearchDate);

    // The calendar box picZCal.
    m_calendarBox = new QWidget(this);
    m_calendarBox->setObjectName(QStringLiteral("picZCal"));
    m_calendarBox->setAutoFillBackground(true);
    auto* cal = new QVBoxLayout(m_calendarBox);
    cal->setContentsMargins(2, 2, 2, 2);
    m_calendar = new QCalendarWidget(m_calendarBox);
    m_calendar->setObjectName(QStringLiteral("MonthView2"));
    m_calendar->setGridVisible(true);
    m_calendar->setLocale(programDateLocale());
    cal->addWidget(m_calendar);
    // The box is in no layout and floats over the panel, so it needs a fixed size here and a
    // position from openCalendar each time it opens.
    m_calendarBox->resize(300, 220);
    m_calendarBox->hide();

    // The reactivation panel pbBonreaktivieren.
    m_reactivate = new QWidget(this);
    m_reactivate->setObjectName(QStringLiteral("pbBonreaktivieren"));
    m_reactivate->setAutoFillBackground(true);
    m_reactivate->setAttribute(Qt::WA_StyledBackground, true);
    m_reactivate->setStyleSheet(QStringLiteral("#pbBonreaktivieren { background-color: #404040; "
                                               "border: 2px solid #a0a0a0; } QLabel { color: white; }"));
    auto* rv = new QVBoxLayout(m_reactivate);
    auto* prompt = new QLabel(QStringLiteral("Wählen Sie Tisch"), m_reactivate);
    prompt->setObjectName(QStringLiteral("lblMsg"));
    QFont pf = prompt->font();
    pf.setPointSize(12);
    pf.setBold(true);
    prompt->setFont(pf);
    rv->addWidget(prompt);
    m_levels = new QComboBox(m_reactivate);
    m_levels->setObjectName(QStringLiteral("ComboEbeneSplitt"));
    m_tables = new QComboBox(m_reactivate);
    m_tables->setObjectName(QStringLiteral("ComboTischSplitt"));
    for (QComboBox* c : {m_levels, m_tables}) {
        c->setMinimumHeight(36);
        rv->addWidget(c);
    }
    auto* rvKeys = new QHBoxLayout;
    auto* doIt = makePanelKey("cmdReaktivieren", QStringLiteral("reaktivieren"), m_reactivate);
    auto* exit = makePanelKey("cmdRExit", QStringLiteral("abbrechen"), m_reactivate);
    rvKeys->addWidget(doIt);
    rvKeys->addWidget(exit);
    rv->addLayout(rvKeys);
    // Like the calendar box this panel lies outside the layouts; placeReactivation centres it
    // using the size set here.
    m_reactivate->resize(400, 220);
    m_reactivate->hide();
    m_buttons.insert(doIt->objectName(), doIt);
    m_buttons.insert(exit->objectName(), exit);

    // The handlers take a row index instead of an item, so the row clicked is converted first. For
    // the bill lines that same index also addresses m_shown.lines.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvRechList_ItemClick(m_list->indexOfTopLevelItem(item)); });
    connect(m_lines, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvSWare_ItemClick(m_lines->indexOfTopLevelItem(item)); });
    connect(cmdSearch, &QPushButton::clicked, this, &BillPanel::cmdSearch_Click);
    connect(cmdSearchDate, &QPushButton::clicked, this, &BillPanel::cmdSearchDate_Click);
    connect(calFrom, &QPushButton::clicked, this, [this] { openCalendar(1); });
    connect(calTo, &QPushButton::clicked, this, [this] { openCalendar(2); });
    connect(m_calendar, &QCalendarWidget::clicked, this, &BillPanel::calendarDateClicked);
    connect(button(QStringLiteral("cmdPrint")), &QPushButton::clicked, this, [this] { cmdPrint_Click(1); });
    connect(button(QStringLiteral("cmdBeleg")), &QPushButton::clicked, this, [this] { cmdPrint_Click(2); });
    connect(button(QStringLiteral("cmdArtikelStorno")), &QPushButton::clicked, this,
            &BillPanel::cmdArtikelStorno_Click);
    connect(button(QStringLiteral("cmdBonStorno")), &QPushButton::clicked, this,
            &BillPanel::cmdBonStorno_Click);
    connect(button(QStringLiteral("cmdBonreaktivieren")), &QPushButton::clicked, this,
            &BillPanel::cmdBonreaktivieren_Click);
    connect(doIt, &QPushButton::clicked, this, &BillPanel::cmdReaktivieren_Click);
    connect(exit, &QPushButton::clicked, this, &BillPanel::cmdRExit_Click);
    // activated fires only when the user chooses an entry, so filling the level box in code does
    // not load any tables. An entry without a positive level ID leaves the table box as it is.
    connect(m_levels, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const qint64 level = m_levels->itemData(index).toLongLong();
        if (level <= 0) return;
        fillComboEbeneDetails(*m_tables, level);
        m_tables->setEnabled(true);
    });
}

// Gives null for a name that was never inserted. The callers use the result without a check, so a
// new key has to be entered in m_buttons by the constructor.
TouchButton* BillPanel::button(const QString& name) const {
    return m_buttons.value(name);
}

// Read anew on every call, so that a booking goes to the operator signed on at that moment and not
// to the one who opened the panel.
QString BillPanel::operatorId() const {
    return strKellnerID;
}

// The text is kept in m_lastMessage even when it is empty, but only a text with content opens the
// message box.
void BillPanel::tell(const QString& message) {
    m_lastMessage = message;
    if (!message.isEmpty()) MsgCstm(message, QStringLiteral("Hinweis"), 1, 1, false, {QStringLiteral("Ok")});
}

void BillPanel::markField(QLineEdit* field, bool refused) {
    field->setStyleSheet(refused ? kRefused : QString());
}

void BillPanel::openMode(int mode) {
    // Every value other than 2 counts as mode 1, so the later tests need to know just these two.
    m_mode = mode == 2 ? 2 : 1;
    m_lastMessage.clear();
    m_reactivate->hide();
    m_calendarBox->hide();
    m_details->hide();
    m_list->hide();
    clearShownBill();
    // Must follow the hiding and clearing above, because setXabView fills the bill list and makes
    // it and the details visible again. The opening range runs from today to tomorrow.
    setXabView(QDate::currentDate(), QDate::currentDate().addDays(1));
    button(QStringLiteral("cmdPrint"))->setEnabled(false);
    button(QStringLiteral("cmdBeleg"))->setEnabled(false);
    // The storno keys exist for mode 2 only and the reactivation key for mode 1 only. All of them
    // start disabled until a bill is selected.
    button(QStringLiteral("cmdArtikelStorno"))->setVisible(m_mode == 2);
    button(QStringLiteral("cmdBonStorno"))->setVisible(m_mode == 2);
    button(QStringLiteral("cmdArtikelStorno"))->setEnabled(false);
    button(QStringLiteral("cmdBonStorno"))->setEnabled(false);
    button(QStringLiteral("cmdBonreaktivieren"))->setVisible(m_mode == 1);
    button(QStringLiteral("cmdBonreaktivieren"))->setEnabled(false);
    for (QLineEdit* e : {m_nr, m_from, m_to}) {
        e->clear();
        markField(e, false);
    }
}

// Forgets the selected bill completely. With m_selBonId and m_shown empty, the guards in
// cmdPrint_Click and confirmStorno refuse to act on a bill no longer on screen. The bill list and
// the storno and reactivation keys are not touched here; callers set those keys themselves.
void BillPanel::clearShownBill() {
    m_selBonId.clear();
    m_selCashmode.clear();
    m_bonStorniert = false;
    m_selLine = -1;
    m_shown = BillDetail();
    m_detail->clear();
    setColumns(m_lines, billLineColumns(), billLineCol::Name);
    m_noStorno->hide();
    button(QStringLiteral("cmdPrint"))->setEnabled(false);
    button(QStringLiteral("cmdBeleg"))->setEnabled(false);
}

void BillPanel::setXabView(const QDate& from, const QDate& to) {
    // The list is filtered by the staff number without its till prefix, whereas loading and
    // booking receive the full operator ID. An ID that is not a number turns into 0.
    const qint64 staffId = stripKassenPrefix(operatorId().trimmed().toLongLong()).toLongLong();
    const QList<Column> columns = billListColumns();
    setColumns(m_list, columns);
    for (const LineRow& row : billListRows(from, to, staffId)) {
        addRow(m_list, row, columns);
        // "Keine " and "Daten" read as one line in the wide date column, not
        // split over the number and the date.
        if (isPlaceholderRow(row)) {
            // The placeholder is the row addRow has just appended, hence the last index.
            QTreeWidgetItem* item = m_list->topLevelItem(m_list->topLevelItemCount() - 1);
            item->setText(billListCol::Datum,
                          (lineCell(row, billListCol::Nr) + lineCell(row, billListCol::Datum)).trimmed());
            item->setText(billListCol::Nr, QString());
        }
    }
    pumpMessages();
    m_list->show();
    m_details->show();
}

// Adds one row per entry of the bill, in the same order and without sorting. lvSWare_ItemClick
// relies on this when it uses the row clicked as an index into m_shown.lines.
void BillPanel::fillLines(const BillDetail& d) {
    const QList<Column> columns = billLineColumns();
    setColumns(m_lines, columns, billLineCol::Name);
    for (const LineRow& row : d.lines) {
        addRow(m_lines, row, columns);
        // Lines cancelled before stand out in grey.
        if (lineCell(row, billLineCol::Storno) == QLatin1String("True"))
            for (int c = 0; c < columns.size(); ++c)
                m_lines->topLevelItem(m_lines->topLevelItemCount() - 1)
                    ->setForeground(c, QColor(0x90, 0x90, 0x90));
    }
}

// Loads a bill by ID, or by receipt number when byNumber is set, and makes it the shown one.
// m_selBonId is not set here, so the caller has to keep it in step with the key it passes. The
// keys are only ever enabled, never disabled; a caller that knows the bill is cancelled must
// switch them off afterwards.
void BillPanel::showBon(const QString& key, bool byNumber) {
    if (key.trimmed().isEmpty()) return;
    m_shown = loadBillDetail(key, byNumber, operatorId());
    fillLines(m_shown);
    m_selCashmode = m_shown.cashmode;
    m_detail->setText(m_shown.label);
    // For a bill that was not found the label and the empty or partial lines are still shown, but
    // no key is enabled.
    if (!m_shown.found) return;
    m_details->show();
    button(QStringLiteral("cmdPrint"))->setEnabled(true);
    button(QStringLiteral("cmdBeleg"))->setEnabled(true);
    if (m_mode == 1)
        button(QStringLiteral("cmdBonreaktivieren"))->setEnabled(true);
    else
        button(QStringLiteral("cmdBonStorno"))->setEnabled(true);
}

void BillPanel::lvRechList_ItemClick(int row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // topLevelItem gives null for an index outside the list, such as -1. Rows without an ID stand
    // for no bill and are ignored as well, leaving the current selection in place.
    if (!item || item->text(billListCol::Id).isEmpty()) return;
    m_selBonId = item->text(billListCol::Id);
    m_selLine = -1;
    // Has to run before the key states below, since it enables keys without looking at the storno
    // state of the row.
    showBon(m_selBonId, false);
    TouchButton* line = button(QStringLiteral("cmdArtikelStorno"));
    TouchButton* bill = button(QStringLiteral("cmdBonStorno"));
    TouchButton* reactivate = button(QStringLiteral("cmdBonreaktivieren"));
    // A bill marked as cancelled can still be printed, but it can be neither cancelled again nor
    // reactivated.
    if (item->text(billListCol::StornoState) == QLatin1String("1")) {
        line->setEnabled(false);
        bill->setEnabled(false);
        reactivate->setEnabled(false);
        m_bonStorniert = true;
    } else {
        m_bonStorniert = false;
        // Cancelling a line needs a line first: the key stays off until lvSWare_ItemClick accepts
        // one.
        line->setEnabled(false);
        bill->setEnabled(true);
        reactivate->setEnabled(true);
        // A bill whose lines were cancelled one by one has nothing left to cancel, even though the
        // bill itself does not carry the mark.
        if (m_shown.allLinesCancelled()) bill->setEnabled(false);
    }
    m_noStorno->hide();
}

void BillPanel::lvSWare_ItemClick(int row) {
    m_noStorno->hide();
    if (row < 0 || row >= m_shown.lines.size()) return;
    m_selLine = row;
    // Only the exact text "False" counts as open; an empty or unknown cell is treated like a
    // cancelled line.
    const bool open = lineCell(m_shown.lines[row], billLineCol::Storno) == QLatin1String("False");
    const bool allowed = !m_bonStorniert && open;
    button(QStringLiteral("cmdArtikelStorno"))->setEnabled(allowed);
    // The notice explains the disabled key, so it appears only in mode 2, where that key is
    // visible.
    if (!allowed && m_mode == 2) m_noStorno->show();
}

void BillPanel::cmdSearch_Click() {
    m_bonStorniert = false;
    TouchButton* bill = button(QStringLiteral("cmdBonStorno"));
    button(QStringLiteral("cmdArtikelStorno"))->setEnabled(false);
    m_noStorno->hide();
    const QString typed = m_nr->text().trimmed();
    // An empty number marks the field and leaves the shown bill on screen, though its cancel key
    // is switched off.
    if (typed.isEmpty()) {
        markField(m_nr, true);
        bill->setEnabled(false);
        return;
    }
    // Zero or a negative ID means that no bill has this number. The old bill is then cleared
    // before the message goes into the label, because clearShownBill would wipe the label too.
    const qint64 id = getBonIdByRechnungsnr(typed);
    if (id <= 0) {
        clearShownBill();
        button(QStringLiteral("cmdPrint"))->setEnabled(false);
        button(QStringLiteral("cmdBeleg"))->setEnabled(false);
        button(QStringLiteral("cmdBonreaktivieren"))->setEnabled(false);
        m_detail->setText(billNotFoundText(typed));
        m_details->show();
        bill->setEnabled(false);
        return;
    }
    // The number search replaces the dated list: its rows go, while its columns and headers
    // remain.
    m_list->clear();
    m_detail->clear();
    m_selBonId = QString::number(id);
    m_selLine = -1;
    // Shown by the ID found, so that what is shown is what is acted on.
    showBon(m_selBonId, false);
    // Corrects the state showBon has just set: a true result means that the bill is cancelled
    // already, and the key goes off.
    bill->setEnabled(!setStornoBon(m_selBonId));
}

void BillPanel::cmdSearchDate_Click() {
    m_noStorno->hide();
    const BillSearchRange r = billSearchRange(m_from->text(), m_to->text());
    // The two dates are judged together as one range, so both fields are marked even if only one
    // of them was mistyped. The list keeps its earlier rows.
    if (!r.ok) {
        markField(m_from, true);
        markField(m_to, true);
        return;
    }
    markField(m_from, false);
    markField(m_to, false);
    setXabView(r.from, r.to);
}

// Reloads the list after a booking. Unlike the search key it marks nothing when the fields give no
// valid range; the list then simply stays as it was.
void BillPanel::rebuildFromFields() {
    const BillSearchRange r = billSearchRange(m_from->text(), m_to->text());
    if (r.ok) setXabView(r.from, r.to);
}

// The variant is 1 for the plain bill and 2 for the entertainment receipt. Lines as shown on
// screen are handed to the printer, so nothing happens without a loaded bill. Only a failed print
// is reported.
void BillPanel::cmdPrint_Click(int variant) {
    m_lastMessage.clear();
    if (m_shown.lines.isEmpty() || m_selBonId.isEmpty()) return;
    const PrintResult p = reprintShownBill(m_selBonId, m_shown.lines, variant);
    if (p.failed()) tell(billNotPrintedMessage(m_shown.rechnungsnr, p));
}

void BillPanel::cmdArtikelStorno_Click() {
    if (m_selLine < 0 || m_selLine >= m_shown.lines.size()) return;
    // The reason arrives through a callback, so the selection is checked again in confirmStorno
    // and not only here.
    StornoReasonPanel::of(window())->ask(1, [this](const StornoReason& r) { confirmStorno(1, r); });
}

void BillPanel::cmdBonStorno_Click() {
    StornoReasonPanel::of(window())->ask(2, [this](const StornoReason& r) { confirmStorno(2, r); });
}

// Books the cancellation, with art 1 for the selected line and any other value for the whole bill.
// Booking, receipt and refresh follow in this order, and the refresh also runs after a failure or
// refusal so that the screen shows what is stored.
void BillPanel::confirmStorno(int art, const StornoReason& reason) {
    m_lastMessage.clear();
    StornoOutcome outcome;
    QString cashmode;
    if (art == 1) {
        if (m_selLine < 0 || m_selLine >= m_shown.lines.size()) return;
        const LineRow line = m_shown.lines[m_selLine];
        // A single line is cancelled with its own payment mode from its hidden cell, a whole bill
        // with the mode loaded for the bill.
        cashmode = lineCell(line, billLineCol::Cashmode);
        outcome = stornoBonLine(line, reason, operatorId());
    } else {
        if (m_selBonId.isEmpty()) return;
        cashmode = m_selCashmode;
        outcome = stornoBon(m_selBonId, cashmode, !m_shown.lines.isEmpty(), reason, operatorId());
    }
    if (outcome.status == StornoOutcome::Failed)
        tell(QStringLiteral("Die Stornierung wurde nicht gebucht; es wurde nichts geändert.\n%1")
                 .arg(outcome.error));
    if (outcome.booked()) {
        // The booking stands whether or not the receipt prints. That is why a print failure gets a
        // message of its own that names the storno number and says it is booked.
        const PrintResult p = offerStornoReceipt(outcome, cashmode, operatorId(), 1, reason.text);
        if (p.failed())
            tell(QStringLiteral("Der Storno-Bon %1 ist gebucht, aber nicht gedruckt:\n%2")
                     .arg(outcome.booking.rechnungsnr, p.error));
    }
    if (art == 1) {
        // After a line storno the same bill stays open and is loaded again, which turns the
        // cancelled line grey. For a bill of three lines with two already cancelled, cancelling
        // the third makes allLinesCancelled true and switches the bill key off.
        const QString bill = m_selBonId;
        rebuildFromFields();
        showBon(bill, false);
        m_selBonId = bill;
        m_bonStorniert = setStornoBon(bill);
        // The old index referred to the rows before the reload. Resetting it makes the user choose
        // a line again before the next storno.
        m_selLine = -1;
        button(QStringLiteral("cmdArtikelStorno"))->setEnabled(false);
        button(QStringLiteral("cmdBonStorno"))->setEnabled(!m_shown.allLinesCancelled());
        return;
    }
    // The result is remembered because the notice can only be shown at the very end:
    // clearShownBill hides it.
    const bool refused = outcome.status == StornoOutcome::AlreadyCancelled;
    clearShownBill();
    button(QStringLiteral("cmdBonStorno"))->setEnabled(false);
    button(QStringLiteral("cmdArtikelStorno"))->setEnabled(false);
    rebuildFromFields();
    if (refused) m_noStorno->show();
}

void BillPanel::cmdBonreaktivieren_Click() {
    const std::optional<int> allowed = readUserRight(operatorId().trimmed().toLongLong(), 1);
    // An empty optional means that the right could not be read, which is reported as a database
    // failure and not treated as a refusal. A value other than 1 leads to the admin gate instead.
    if (!allowed) {
        sayDatabaseFailure(kRightsUnreadable, sql::connectionLostText(), this);
        return;
    }
    if (*allowed == 1) {
        openReactivation();
        return;
    }
    // Stays off while the gate is asked; openReactivation enables it again when it runs.
    button(QStringLiteral("cmdBonreaktivieren"))->setEnabled(false);
    if (frmMain* s = posScreen()) s->openAdminGate(11);
}

void BillPanel::placeReactivation() {
    // Centres by halving the free space: a panel 800 wide leaves 400 beside the box of 400, so it
    // starts at x 200.
    m_reactivate->move((width() - m_reactivate->width()) / 2, (height() - m_reactivate->height()) / 2);
}

void BillPanel::openReactivation() {
    button(QStringLiteral("cmdBonreaktivieren"))->setEnabled(true);
    placeReactivation();
    m_reactivate->raise();
    m_reactivate->show();
    // With table levels in use the table box stays empty and locked until a level is chosen, which
    // fills it through the activated handler. Without levels the tables are loaded at once with
    // level 0.
    const bool levels = intTischFunktion != 0;
    m_levels->setVisible(levels);
    if (levels) {
        fillComboEbene(*m_levels);
        m_tables->clear();
        m_tables->setEnabled(false);
    } else {
        fillComboTische(*m_tables, 0);
        m_tables->setEnabled(true);
    }
}

// Reactivates the selected bill onto a chosen table. The panel stays open until a table is chosen;
// after that it closes whatever the booking brings, and only a booked outcome leads on to the
// receipt and the table plan.
void BillPanel::cmdReaktivieren_Click() {
    m_lastMessage.clear();
    ReactivationTarget target;
    // Without table levels ebeneId keeps its default, as the hidden level box may hold no current
    // entry.
    if (intTischFunktion != 0) target.ebeneId = m_levels->currentData().toLongLong();
    target.tischNr = m_tables->currentData().toLongLong();
    // An empty table box has no current data, which converts to 0 and so counts as no choice.
    if (target.tischNr == 0) {
        MsgCstm(QStringLiteral("Tisch auswählen!"), QStringLiteral("Tisch auswählen..."), 3, 1, false,
                {QStringLiteral("Ok")});
        return;
    }
    if (m_selBonId.isEmpty()) return;
    const QString cashmode = m_selCashmode;
    const StornoOutcome outcome = reactivateBon(m_selBonId, !m_shown.lines.isEmpty(), target, operatorId());
    m_reactivate->hide();
    // On a refusal or failure the method ends before clearShownBill, so the bill remains on screen
    // and selected.
    if (outcome.status == StornoOutcome::AlreadyCancelled) {
        m_noStorno->show();
        return;
    }
    if (outcome.status == StornoOutcome::Failed) {
        tell(QStringLiteral("Die Rechnung wurde nicht reaktiviert; es wurde nichts geändert.\n%1")
                 .arg(outcome.error));
        return;
    }
    const PrintResult p =
        offerStornoReceipt(outcome, cashmode, operatorId(), 0, QStringLiteral("Bon reaktivieren"));
    if (p.failed())
        tell(QStringLiteral("Der Storno-Bon %1 ist gebucht, aber nicht gedruckt:\n%2")
                 .arg(outcome.booking.rechnungsnr, p.error));
    // The storno has been booked, so the bill must not be acted on a second time. Its state goes
    // and both keys are switched off before the view changes to the tables.
    clearShownBill();
    button(QStringLiteral("cmdBonStorno"))->setEnabled(false);
    button(QStringLiteral("cmdBonreaktivieren"))->setEnabled(false);
    if (frmMain* s = posScreen()) s->showTischplan();
}

void BillPanel::cmdRExit_Click() {
    m_reactivate->hide();
}

void BillPanel::openCalendar(int target) {
    // Remembers which field the date clicked belongs to; anything but 2 means the from field.
    m_calendarTarget = target == 2 ? 2 : 1;
    m_calendar->setSelectedDate(QDate::currentDate());
    QLineEdit* field = m_calendarTarget == 1 ? m_from : m_to;
    const QPoint below = field->mapTo(this, QPoint(0, field->height() + 2));
    // Opens below the field but is pushed left or up to stay inside the panel. With a width of 800
    // and a box of 300, a field at x 600 gives x 500; in a panel narrower than the box, x is 0.
    m_calendarBox->move(qMin(below.x(), qMax(0, width() - m_calendarBox->width())),
                        qMin(below.y(), qMax(0, height() - m_calendarBox->height())));
    m_calendarBox->raise();
    m_calendarBox->show();
}

void BillPanel::calendarDateClicked(const QDate& date) {
    QLineEdit* field = m_calendarTarget == 1 ? m_from : m_to;
    field->setText(formatDateText(date));
    // setText does not trigger the handler that removes the refusal colour, so it is removed here.
    markField(field, false);
    m_calendarBox->hide();
}

void BillPanel::keyPressEvent(QKeyEvent* event) {
    // Enter always starts the search by number, even when the key comes up from a date field.
    // Returning without the base call keeps the key from travelling on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdSearch_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BillPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The centred position depends on the panel's size, so it is worked out again here, also while
    // the box is hidden.
    placeReactivation();
}
