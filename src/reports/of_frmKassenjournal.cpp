/*
 * Shows the cash journal with its totals, as back-office window or administration panel, and
 * prints or exports it. Searches, clicks on a panel column and the first display go through
 * queryCashJournal(), which has the model read the first rows, paints them and then has the totals
 * summed separately. Further rows follow on scrolling, or all at once through fetchAll() before a
 * print or export. A failed query or read ends in showJournalFailure(), which empties list, totals
 * and footer together. The window queries in its constructor; the panel needs showPanel() first,
 * which also builds its columns.
 */
#include "reports/of_frmKassenjournal.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "reports/reportexport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The window's sort combo names the columns of the panel's order table.
const int kSortComboColumns[9] = {0, 1, 2, 3, 4, 5, 7, 8, 9};

} // namespace

// The comparison rules cover columns 1 to 9; column 0 has none. They serve the window only, where
// a column click sorts the rows in the list. The panel answers a click with a new query instead.
of_frmKassenjournal::of_frmKassenjournal(const Options& options, ReportHost host, QWidget* parent)
    : ReportWindowFrame(periodDesign(options.adminPanel, 3960, 6120, QPoint(1920, 600)), std::move(host), parent), m_options(options),
      m_model(new CashJournalModel(options.adminPanel ? CashJournalPlace::AdminArea : CashJournalPlace::BackOffice,
                                   this)),
      m_list(new ReportListView(this)),
      m_windowSort(QString(), {{1, CompareDate},
                               {2, CompareNatural},
                               {3, CompareNatural},
                               {4, CompareAmount},
                               {5, CompareAmount},
                               {6, CompareNatural},
                               {7, CompareAmount},
                               {8, CompareNatural},
                               {9, CompareNatural}}) {
    setObjectName(options.adminPanel ? QStringLiteral("pbKassenJournal") : QStringLiteral("of_frmKassenjournal"));
    m_list->setObjectName(QStringLiteral("LvKJ"));
    // The list works on the journal's own model, and m_model stays at hand for what a plain list
    // model does not offer, such as fetchAll() and readMoreRows().
    m_list->setReportModel(m_model);

    if (options.adminPanel) {
        addPanelPeriodFields("txtUserDatumVon1", 0, "txtUserDatumBis1", 2220, 180);
        m_staff = new QComboBox(this);
        m_staff->setObjectName(QStringLiteral("cmbPersonalForm"));
        m_staff->setGeometry(reportTwipsRect(QRect(4440, 180, 2700, 375)));
        auto button = [this](const char* name, const QString& caption, int left) {
            return makePanelButton(this, name, caption, QRect(left, 90, 1400, 540));
        };
        m_search = button("cmdKJSearch", QStringLiteral("suchen"), 7320);
        // This button and the export button are not kept in members. resizeEvent() finds them
        // again by these object names, so a new name must be changed there too.
        QPushButton* print = button("cmdKJPrint", QStringLiteral("A4 drucken"), 8820);
        QPushButton* exportButton = button("cmdKJExportXLS", QStringLiteral("Export"), 10320);
        connect(print, &QPushButton::clicked, this, &of_frmKassenjournal::printA4);
        connect(exportButton, &QPushButton::clicked, this, &of_frmKassenjournal::exportCsv);
        // The totals list is created only for the panel, the three total labels and Frame2 only
        // for the window. Code that touches either has to branch on adminPanel first.
        LvKJTotal = new ReportListView(this);
        LvKJTotal->setObjectName(QStringLiteral("LvKJTotal"));
        LvKJTotal->header()->hide();
        LvKJTotal->resize(LvKJTotal->width(), reportTwipsToPixels(600));
        // A header reports sectionClicked only while its sections are clickable.
        m_list->header()->setSectionsClickable(true);
        connect(m_list->header(), &QHeaderView::sectionClicked, this, &of_frmKassenjournal::panelColumnClicked);
    } else {
        addBarLabel(QStringLiteral("Bediener:"), 120, 200, 860);
        m_staff = new QComboBox(topBar());
        m_staff->setObjectName(QStringLiteral("cmbPersonal"));
        m_staff->setGeometry(reportTwipsRect(QRect(1000, 150, 1900, 330)));
        m_sortCombo = new QComboBox(topBar());
        m_sortCombo->setObjectName(QStringLiteral("cmbSortieren"));
        m_sortCombo->setGeometry(reportTwipsRect(QRect(8300, 150, 1200, 330)));
        int k = 0;
        // The position of an entry decides the sort, not its text: searchCashJournal() passes the
        // current index, and kSortComboColumns translates it. A new or moved entry needs the same
        // change in that table and, if the count changes, in the bound used in queryCashJournal().
        for (const char* entry : {"Datum", "ID", "Artikel", "Preis", "Menge", "Steuer", "Bediener", "Bonnummer",
                                  "Zahlungsmethode"})
            m_sortCombo->addItem(QString::fromUtf8(entry), k++);
        m_search = addImageButton(QStringLiteral("cmdKJSearch"), QStringLiteral("suchen"),
                                  QString::fromUtf8("nächster Monat"), 9600, 850);
        QToolButton* print = addImageButton(QStringLiteral("cmdKJPrint"), QStringLiteral("A4"),
                                            QStringLiteral("A4 drucken"), 10500, 600);
        QToolButton* exportButton = addImageButton(QStringLiteral("cmdKJExportXLS"), QStringLiteral("Export"),
                                                   QStringLiteral("Export"), 11150, 850);
        connect(print, &QToolButton::clicked, this, &of_frmKassenjournal::printA4);
        connect(exportButton, &QToolButton::clicked, this, &of_frmKassenjournal::exportCsv);
        m_list->setColumnSort(&m_windowSort);
        Frame2 = new QWidget(this);
        Frame2->setObjectName(QStringLiteral("Frame2"));
        Frame2->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
        lblKJTotal = new QLabel(Frame2);
        lblKJTotal->setObjectName(QStringLiteral("lblKJTotal"));
        QFont bold = lblKJTotal->font();
        bold.setBold(true);
        lblKJTotal->setFont(bold);
        lblKJTax = new QLabel(Frame2);
        lblKJTax->setObjectName(QStringLiteral("lblKJTax"));
        lblKJohneTax = new QLabel(Frame2);
        lblKJohneTax->setObjectName(QStringLiteral("lblKJohneTax"));
        lblKJTotal->setGeometry(reportTwipsRect(QRect(120, 60, 4000, 300)));
        lblKJTax->setGeometry(reportTwipsRect(QRect(4200, 60, 3600, 300)));
        lblKJohneTax->setGeometry(reportTwipsRect(QRect(7900, 60, 3600, 300)));
        // The size is fixed and resizeEvent() only moves the frame. The last label ends at 7900 +
        // 3600 = 11500 twips, within these 11700.
        Frame2->resize(reportTwipsToPixels(11700), reportTwipsToPixels(420));
    }
    connect(m_search, &QAbstractButton::clicked, this, &of_frmKassenjournal::searchCashJournal);
    // More rows as the list reaches its end; when they cannot be read the
    // list is emptied once the scroll is over.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // At the maximum the last row read so far is in view. The second test keeps a completely
        // read list from asking the database again.
        if (value >= m_list->verticalScrollBar()->maximum() && m_model->hasMoreRows()) m_model->readMoreRows();
    });
    // Queued because the signal can come out of the model's own read, during a scroll. A direct
    // call would clear the model while that read is still on the stack.
    connect(m_model, &CashJournalModel::readFailed, this, &of_frmKassenjournal::showJournalFailure,
            Qt::QueuedConnection);

    if (!options.adminPanel) {
        // Only the window loads here, and the fields come first because the query takes its period
        // from them. It starts with all staff and the first sort entry, ascending.
        periodFrom()->setText(defaultPeriodStartText());
        periodTo()->setText(defaultPeriodEndText());
        fillStaff(0);
        queryCashJournal(periodFrom()->text(), periodTo()->text(), 0, 0, QStringLiteral("ASC"));
        this->host().status(getLangText(QStringLiteral("0226")), QStringLiteral(" "));
    }
}

void of_frmKassenjournal::fillStaff(qint64 selected) {
    if (m_options.adminPanel)
        fillComboPersonal(*m_staff, int(selected), 1, QStringLiteral("  --  alle  --"));
    else
        fillComboPersonal(*m_staff, int(selected), 1, getLangText(QStringLiteral("0225")));
}

// The id lies one entry before the member's own: position 4 reads entry 3. Position 0 and an empty
// combo, where the index is -1, give 0 for all staff.
qint64 of_frmKassenjournal::chosenStaff() const {
    const int pos = m_staff->currentIndex();
    if (pos <= 0) return 0;
    return m_staff->itemData(pos - 1).toLongLong();
}

void of_frmKassenjournal::buildPanelColumns() {
    const QVariant f = property("journalColumnFactor");
    const double factor = f.isValid() && f.toDouble() > 0 ? f.toDouble() : 1;
    m_list->setColumns(CashJournalModel::columnsOf(CashJournalPlace::AdminArea));
    m_list->setWidthFactor(factor);
    // Seven columns, the first of width 0. The rows set in queryCashJournal() and
    // showJournalFailure() are written for exactly this order: an empty cell, then three pairs of
    // caption and amount.
    LvKJTotal->setColumns({{QString(), 0, Qt::AlignLeft},
                           {QString(), 2450, Qt::AlignRight},
                           {QString(), 2000, Qt::AlignRight},
                           {QString(), 1550, Qt::AlignRight},
                           {QString(), 1550, Qt::AlignRight},
                           {QString(), 1280, Qt::AlignRight},
                           {QString(), 2050, Qt::AlignRight}});
    LvKJTotal->setWidthFactor(factor);
}

void of_frmKassenjournal::showPanel() {
    fromField()->setText(defaultPeriodStartText());
    toField()->setText(defaultPeriodEndText());
    // The columns must exist before the query puts rows into the list.
    buildPanelColumns();
    queryCashJournal(fromField()->text(), toField()->text(), 0, 0, QStringLiteral("ASC"));
}

// Runs as a chain in which each step needs the one before: readable period, first rows, totals.
// `error` holds the text of the step that failed. Whatever the outcome, cursor and main window are
// restored before anything is reported, and only a complete success writes totals and footer.
bool of_frmKassenjournal::queryCashJournal(const QString& fromText, const QString& toText, qint64 staffId,
                                           int sortColumn, const QString& sortOrder) {
    const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    QWidget* disable = m_options.adminPanel ? nullptr : host().hostWindow();
    if (disable) disable->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReportPeriod period = readReportPeriod(fromText, toText);
    QString error;
    bool ok = period.status != ReportPeriod::NotADate;
    if (!ok) error = QStringLiteral("Der Zeitraum ist kein Datum.");
    // The window orders by booking time unless its sort combo names a column.
    const int column = m_options.adminPanel ? sortColumn : kSortComboColumns[qBound(0, sortColumn, 8)];
    if (ok) ok = m_model->query(period.from, period.to, staffId, column, sortOrder, &error);
    CashJournalTotals totals;
    if (ok) {
        // The first screen of rows shows while the totals are summed; the
        // totals of the list before are gone by then.
        if (m_options.adminPanel) {
            LvKJTotal->reportModel()->clearRows();
        } else {
            lblKJTotal->clear();
            lblKJTax->clear();
            lblKJohneTax->clear();
        }
        // Painted at once, without running other events meanwhile.
        repaint();
        // Takes the same period and staff as the list, so the sums cover all lines of the journal
        // and not just the rows read so far. The sort order is left out because it cannot change a
        // sum.
        totals = cashJournalTotals(objConn(), period.from, period.to, staffId);
    }
    if (ok && !totals.ok()) {
        ok = false;
        error = totals.error;
    }
    pumpMessages();
    // Must come before the failure branch: the message shown there would otherwise appear under a
    // wait cursor with the main window disabled.
    QApplication::restoreOverrideCursor();
    if (disable) disable->setEnabled(true);
    if (!ok) {
        showJournalFailure(error);
        return false;
    }
    const QString c = QLatin1Char(' ') + currency;
    // The net is gross minus VAT, taken before formatting. A single line of 119 at a rate of 19
    // has 119 - 100 * 119 / 119 = 19 VAT, which leaves 100 net.
    const QString g = formatAmount(totals.gross) + c;
    const QString t = formatAmount(totals.vat) + c;
    const QString n = formatAmount(totals.net()) + c;
    if (m_options.adminPanel) {
        LvKJTotal->reportModel()->setRows({{QString(), QStringLiteral("Gesamt: "), g, QStringLiteral("inkl. Mwst: "),
                                            t, QStringLiteral("ohne MwSt.: "), n}});
    } else {
        lblKJTotal->setText(QStringLiteral("Gesamt: ") + g);
        lblKJTax->setText(QStringLiteral("inkl. Mwst ") + t);
        lblKJohneTax->setText(QStringLiteral("ohne MwSt.: ") + n);
    }
    // Set only here, from the same totals as the display, and kept for printA4().
    m_footer = cashJournalFooter(totals, currency);
    // The panel's staff combo is not filled in the constructor; this fills it after each
    // successful query and passes on the member just queried, so the choice is not lost.
    if (m_options.adminPanel) fillStaff(staffId);
    return true;
}

// Also reached long after a successful query, when reading on during a scroll fails. The totals
// are then taken away as well, although they were summed correctly, because there is no longer a
// list they belong to.
void of_frmKassenjournal::showJournalFailure(const QString& error) {
    // Never a partial list that reads as complete.
    m_model->clear();
    m_footer.clear();
    const QString failed = QStringLiteral("Kassenjournal nicht erstellt");
    if (m_options.adminPanel)
        LvKJTotal->reportModel()->setRows({{QString(), failed, QString(), QString(), QString(), QString(), QString()}});
    else {
        lblKJTotal->setText(failed);
        lblKJTax->clear();
        lblKJohneTax->clear();
    }
    systemMessage(failed + QStringLiteral(": ") + error, QString(), 3, this);
}

// A period that is not usable only marks both fields; the list and totals of the last query stay
// as they are.
void of_frmKassenjournal::searchCashJournal() {
    const qint64 staff = chosenStaff();
    QLineEdit* from = fromField();
    QLineEdit* to = toField();
    const ReportPeriod period = readReportPeriod(from->text(), to->text());
    if (!period.ok()) {
        setPeriodFieldMarked(from, true);
        setPeriodFieldMarked(to, true);
        return;
    }
    // The panel keeps to the column last clicked, the window uses the position in its sort combo.
    // A search runs ascending in both and leaves m_panelSortOrder alone.
    const int sort = m_options.adminPanel ? m_panelSortColumn : m_sortCombo->currentIndex();
    queryCashJournal(from->text(), to->text(), staff, sort, QStringLiteral("ASC"));
}

// Sorts by querying again, so the order covers the whole journal and not only the rows already
// read. The direction flips at every click, even when the click goes to another column, and it
// flips before the query that uses it.
void of_frmKassenjournal::panelColumnClicked(int column) {
    m_panelSortColumn = column;
    toggleSortDirection(m_panelSortOrder);
    queryCashJournal(fromField()->text(), toField()->text(), chosenStaff(), m_panelSortColumn, m_panelSortOrder);
}

void of_frmKassenjournal::periodTaken() {
    pumpMessages();
    pumpMessages();
    // Goes through the normal search, so the chosen staff member and sort column also apply to the
    // new period.
    searchCashJournal();
}

QStringList of_frmKassenjournal::totalTexts() const {
    // value(0) gives an empty list when there is no totals row, where an index would be out of
    // range.
    if (m_options.adminPanel) return LvKJTotal->reportModel()->rows().value(0);
    return {lblKJTotal->text(), lblKJTax->text(), lblKJohneTax->text()};
}

bool of_frmKassenjournal::printA4() {
    QString error;
    // The model may hold only the first rows. Without this the paper would end early while its
    // footer gives the totals of the whole journal.
    if (!m_model->fetchAll(&error)) {
        showJournalFailure(error);
        return false;
    }
    const QString from = fromField()->text();
    const QString to = toField()->text();
    QString title;
    double left;
    QWidget* disable;
    if (m_options.adminPanel) {
        title = QStringLiteral("Kassenjournal von ") + from + QStringLiteral(" bis ") + to;
        left = 500;
        disable = window();
    } else {
        title = getLangText(QStringLiteral("0227")) + QLatin1Char(' ') + from + QLatin1Char(' ') +
                getLangText(QStringLiteral("0228")) + QLatin1Char(' ') + to;
        left = 1400;
        disable = host().hostWindow();
    }
    const bool printed = printReportListA4(this, disable, m_model->headers(), m_model->rows(), title, m_footer, left);
    // The footer is used up by a successful print; a further print passes an empty one until the
    // next query sets it. A failed print keeps it for another try.
    if (printed) m_footer.clear();
    return printed;
}

bool of_frmKassenjournal::exportCsv() {
    const bool panel = m_options.adminPanel;
    QString readError;
    // The remaining rows are read before runListExport() starts, so a failed read ends here and
    // the writing callback below is never reached. Of the two callbacks, the first writes the file
    // and the second words the success message for its path.
    if (!m_model->fetchAll(&readError)) {
        showJournalFailure(readError);
        return false;
    }
    return runListExport(
        this, QStringLiteral("Kassenjournal"),
        [this, panel](const QString& path, QString* error, QStringList* changedLines) {
            return exportListViewCsv(path, *m_model, panel ? 1 : 0, nullptr, error, changedLines);
        },
        [panel](const QString& path) {
            if (panel)
                return QStringLiteral("Ihre Daten wurden erfolgreich in der '") + path + QStringLiteral("' exportiert.");
            return getLangText(QStringLiteral("0229")) + QStringLiteral(" '") + path + QStringLiteral("' ") +
                   getLangText(QStringLiteral("0230"));
        });
}

void of_frmKassenjournal::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    if (m_options.adminPanel) {
        // The administration area places LvKJ and LvKJTotal.
        layoutPanelRow(this, {fromField(), toField(), m_staff, m_search,
                              findChild<QWidget*>(QStringLiteral("cmdKJPrint")),
                              findChild<QWidget*>(QStringLiteral("cmdKJExportXLS"))});
        return;
    }
    const int bar = barHeight();
    // With 15 twips to a pixel, a height of 800 and a bar of 60, the list gets 800 - 84 - 28 - 60
    // = 628 pixels; the 28 is the height of Frame2. The totals then follow 50 twips below the
    // list.
    const int listHeight = qMax(0, height() - reportTwipsToPixels(1260) - Frame2->height() - bar);
    m_list->setGeometry(reportTwipsToPixels(120), bar, width() - reportTwipsToPixels(240), listHeight);
    Frame2->move(reportTwipsToPixels(120), bar + listHeight + reportTwipsToPixels(50));
}
