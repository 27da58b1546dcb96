/*
 * Shows the staff settlement as two lists without headers, a summary and a list by category, in
 * one widget built either as the back-office window or as the administration panel. The window
 * fills itself at the end of its constructor, while the panel stays empty until showPanel() runs.
 * After that the search button and a newly taken period both go through searchStaffBilling(),
 * which collects searchInputs() and hands them to fill(). Only fill() changes the rows, and it
 * sets or empties both lists together. The prints take the rows standing in the lists, so they
 * repeat the last fill and compute nothing.
 */
#include "reports/of_frmBedienerbericht.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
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
#include <QToolButton>

of_frmBedienerbericht::of_frmBedienerbericht(const Options& options, ReportHost host, QWidget* parent)
    : ReportWindowFrame(periodDesign(options.adminPanel, 5700, 7860, QPoint(4800, 600)), std::move(host), parent), m_options(options),
      m_summary(new ReportListView(this)), m_categories(new ReportListView(this)) {
    const bool panel = options.adminPanel;
    setObjectName(panel ? QStringLiteral("pbUserStatistik") : QStringLiteral("of_frmBedienerbericht"));
    m_summary->setObjectName(QStringLiteral("lvUserStat1"));
    m_categories->setObjectName(QStringLiteral("lvUserStat2"));
    for (ReportListView* l : {m_summary, m_categories})
        l->header()->hide();
    if (panel) {
        m_summary->setColumns({{QString(), 3300, Qt::AlignLeft}, {QString(), 1800, Qt::AlignRight}});
        // Category rows carry four cells. The first belongs to a column of width 0, so it is part
        // of the data but takes no room in the list. The window's variant below keeps the same
        // order with narrower columns.
        m_categories->setColumns({{QString(), 0, Qt::AlignLeft},
                                  {QString(), 600, Qt::AlignRight},
                                  {QString(), 3500, Qt::AlignLeft},
                                  {QString(), 1800, Qt::AlignRight}});
    } else {
        m_summary->setColumns({{QString(), 2400, Qt::AlignLeft}, {QString(), 1400, Qt::AlignRight}});
        m_categories->setColumns({{QString(), 0, Qt::AlignLeft},
                                  {QString(), 400, Qt::AlignRight},
                                  {QString(), 2800, Qt::AlignLeft},
                                  {QString(), 1200, Qt::AlignRight}});
    }

    if (panel) {
        // The labels are children of this widget, which deletes them; no pointer is kept because
        // nothing changes them later. The places are given in twips and converted here.
        auto label = [this](const QString& text, QRect place) {
            auto* l = new QLabel(text, this);
            l->setStyleSheet(QStringLiteral("color: white;"));
            l->setGeometry(reportTwipsRect(place));
        };
        label(QStringLiteral("Bediener:"), QRect(240, 240, 1200, 300));
        // This combo and the closing combo are still empty after the constructor in the panel;
        // showPanel() fills them.
        m_staff = new QComboBox(this);
        m_staff->setObjectName(QStringLiteral("cmbPersonalForm2"));
        m_staff->setGeometry(reportTwipsRect(QRect(1440, 180, 3000, 400)));
        label(QStringLiteral("Z-Abschlag:"), QRect(4680, 240, 1200, 300));
        m_closing = new QComboBox(this);
        m_closing->setObjectName(QStringLiteral("ComboZAbschlag2"));
        m_closing->setGeometry(reportTwipsRect(QRect(5880, 180, 1500, 400)));
        label(QStringLiteral("Zeitraum:"), QRect(240, 900, 1200, 300));
        addPanelPeriodFields("txtUserDatumVon3", 1440, "txtUserDatumBis3", 3660, 840);
        auto button = [this](const char* name, const QString& caption, QRect place) {
            return makePanelButton(this, name, caption, place);
        };
        m_search = button("cmdUserStatSuche", QStringLiteral("suchen"), QRect(5880, 780, 1500, 480));
        // Both layouts fill the same four slots, first index the list and second Bon or A4. The
        // connections below and printButton() therefore need no distinction between window and
        // panel.
        m_prints[0][0] = button("cmdUserStatPrint1", QStringLiteral("Bon drucken"), QRect(240, 1260, 1500, 360));
        m_prints[0][1] = button("cmdUserStatPrint12", QStringLiteral("A4 drucken"), QRect(1860, 1260, 1500, 360));
        m_prints[1][0] = button("cmdUserStatPrint2", QStringLiteral("Bon drucken"), QRect(6000, 1260, 1500, 360));
        m_prints[1][1] = button("cmdUserStatPrint22", QStringLiteral("A4 drucken"), QRect(7620, 1260, 1500, 360));
    } else {
        addBarLabel(QStringLiteral("Bediener:"), 120, 200, 940);
        m_staff = new QComboBox(topBar());
        m_staff->setObjectName(QStringLiteral("ComboBediener2"));
        m_staff->setGeometry(reportTwipsRect(QRect(1080, 150, 1300, 330)));
        addBarLabel(QStringLiteral("Z-Abschlag:"), 2460, 200, 1160);
        m_closing = new QComboBox(topBar());
        m_closing->setObjectName(QStringLiteral("ComboZAbschlag2"));
        m_closing->setGeometry(reportTwipsRect(QRect(3640, 150, 1000, 330)));
        m_search = addImageButton(QStringLiteral("imgBBerichtSuche"), QStringLiteral("suchen"),
                                  QStringLiteral("suchen"), 10100, 900);
        auto print = [this](const char* name, const QString& caption) {
            auto* b = new QToolButton(this);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(caption);
            b->setCursor(Qt::PointingHandCursor);
            return b;
        };
        m_prints[0][0] = print("ImageUserStatPrint11", QStringLiteral("Bon"));
        m_prints[0][1] = print("ImageUserStatPrint12", QStringLiteral("A4"));
        m_prints[1][0] = print("ImageUserStatPrint21", QStringLiteral("Bon"));
        m_prints[1][1] = print("ImageUserStatPrint22", QStringLiteral("A4"));
        // Without an A4 form printer the A4 prints are not offered.
        if (readSetting(QStringLiteral("DRUCKER"), QStringLiteral("FormularPrinter")).isEmpty()) {
            // The buttons are hidden and not removed: the slots must stay filled, because the loop
            // below connects all four and printButton() still returns them.
            m_prints[0][1]->hide();
            m_prints[1][1]->hide();
        }
    }
    connect(m_search, &QAbstractButton::clicked, this, &of_frmBedienerbericht::searchStaffBilling);
    // The list number is captured by value, so each button keeps its own: with list 2,
    // m_prints[1][0] calls printBon(2) and m_prints[1][1] calls printA4(2).
    for (int list = 1; list <= 2; ++list) {
        connect(m_prints[list - 1][0], &QAbstractButton::clicked, this, [this, list] {
            (void)printBon(list); // says a failed print itself
        });
        connect(m_prints[list - 1][1], &QAbstractButton::clicked, this, [this, list] { printA4(list); });
    }

    // Only the window computes a settlement while it is being built. Its main window is disabled
    // for that time, so it takes no input until the lists are filled.
    if (!panel) {
        // The constructor's parameter hides the method host() and has already been moved into the
        // base class, so the frame's own host must be asked through this->.
        QWidget* main = this->host().hostWindow();
        if (main) main->setEnabled(false);
        const QString from = defaultPeriodStartText();
        const QString to = defaultPeriodEndText();
        fillComboZAbschlag(*m_closing, 0, from, to);
        periodFrom()->setText(from);
        periodTo()->setText(to);
        fillComboPersonal(*m_staff, 0, 2, getLangText(QStringLiteral("0153")));
        pumpMessages();
        this->host().status(getLangText(QStringLiteral("0154")), QStringLiteral(" "));
        // Staff id "0" settles all staff. The text beside it is read from the combo, which is why
        // the combo has to be filled before this call.
        fill({from, to, QStringLiteral("0"), m_staff->currentText()});
        if (main) main->setEnabled(true);
    }
}

// Numbers outside 1 and 2 are clamped to the nearer list: 0 gives a summary button, 5 a category
// button.
QAbstractButton* of_frmBedienerbericht::printButton(int list, bool a4) const {
    return m_prints[qBound(1, list, 2) - 1][a4 ? 1 : 0];
}

// Puts the panel back to its starting state: all staff, the default period, no closing passed on.
// The order matters, because the closing combo is filled for the period just written into the
// fields and fill() reads the same fields. A failure is reported by fill() itself, so its result
// is not used here.
void of_frmBedienerbericht::showPanel() {
    fillComboPersonal(*m_staff, 0, 1, QStringLiteral("  -- Alle --  "));
    fromField()->setText(defaultPeriodStartText());
    toField()->setText(defaultPeriodEndText());
    fillComboZAbschlag(*m_closing, 0, fromField()->text(), toField()->text());
    fill({fromField()->text(), toField()->text(), QStringLiteral("0"), QStringLiteral("  -- Alle --  ")});
}

// A chosen closing takes precedence: its two dates then replace the period fields, which are not
// read at all. Without one the field texts are passed on unchecked, and fill() decides whether
// they can be read.
of_frmBedienerbericht::Inputs of_frmBedienerbericht::searchInputs() const {
    Inputs in;
    in.staffText = m_staff->currentText();
    const int pos = m_staff->currentIndex();
    // A member's id is stored one entry before the member's own: with position 3 chosen it is read
    // from entry 2. Position 0, the entry for all staff, and -1, nothing chosen, both give "0".
    const QString staffId = pos > 0 ? m_staff->itemData(pos - 1).toString() : QStringLiteral("0");
    const QString closing = m_closing->currentText();
    // An empty combo counts like "Alle": no closing, so the period fields apply.
    const bool closingChosen = !closing.isEmpty() && closing != QLatin1String("Alle");
    if (closingChosen) {
        // The second argument picks the end of the closing's span, 0 for its start and 1 for its
        // end.
        in.from = getZabDate(closing, 0);
        in.to = getZabDate(closing, 1);
        // The window settles a closing for all staff; the panel for the member chosen.
        in.staffId = m_options.adminPanel ? staffId : QStringLiteral("0");
    } else {
        in.from = fromField()->text();
        in.to = toField()->text();
        in.staffId = staffId;
    }
    return in;
}

// Wraps fill() in the busy state, which only the window shows. Qt stacks override cursors, so the
// set and the restore must stay paired under the same condition; an early return between them
// would leave the wait cursor standing.
bool of_frmBedienerbericht::searchStaffBilling() {
    QWidget* main = m_options.adminPanel ? nullptr : host().hostWindow();
    if (main) main->setEnabled(false);
    if (!m_options.adminPanel) QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = fill(searchInputs());
    if (!m_options.adminPanel) QApplication::restoreOverrideCursor();
    if (main) main->setEnabled(true);
    return ok;
}

// The period is parsed here only to reject texts that are no date. The calculation receives the
// original texts, not the parsed values. Both ways of failing meet in `problem`, so there is a
// single place that empties the lists and reports.
bool of_frmBedienerbericht::fill(const Inputs& in) {
    QString problem;
    const ReportPeriod period = readReportPeriod(in.from, in.to);
    StaffBillingView view;
    if (period.status == ReportPeriod::NotADate) {
        problem = QStringLiteral("Der Zeitraum ist kein Datum.");
    } else {
        view = buildStaffBillingView(in.from, in.to, in.staffId, in.staffText,
                                     m_options.adminPanel ? StaffBillingPlace::AdminArea
                                                          : StaffBillingPlace::BackOffice);
        if (!view.ok()) problem = view.error;
    }
    if (!problem.isEmpty()) {
        // Never a settlement that reads as complete when it is not.
        m_summary->reportModel()->clearRows();
        m_categories->reportModel()->clearRows();
        // Comes after the clearing, so the rows of an earlier selection are already gone when the
        // message appears.
        systemMessage(QStringLiteral("Bedienerabrechnung nicht erstellt: ") + problem, QString(), 3, this);
        return false;
    }
    // Both lists are set from one view, so the summary and the categories belong to the same
    // period and staff.
    m_summary->reportModel()->setRows(view.summary);
    m_categories->reportModel()->setRows(view.categories);
    if (m_options.adminPanel) {
        m_summary->clearSelection();
        m_staff->setFocus();
    }
    return true;
}

void of_frmBedienerbericht::periodTaken() {
    pumpMessages();
    // The closings offered depend on the period, so they are refilled before the search, which
    // reads this combo first.
    fillComboZAbschlag(*m_closing, 0, periodFrom()->text(), periodTo()->text());
    pumpMessages();
    searchStaffBilling();
}

// Every number other than 1 is titled as the category list. The panel has fixed German titles, the
// window takes its own from the language table.
QString of_frmBedienerbericht::printTitle(int list) const {
    if (m_options.adminPanel)
        return list == 1 ? QStringLiteral("Gesamt-Abrechnung") : QStringLiteral("WG-Abrechnung");
    return getLangText(list == 1 ? QStringLiteral("0155") : QStringLiteral("0156"));
}

// The summary goes out in the plain list form, the categories with a column layout of their own.
// That layout has three parts although a category row has four cells, so a change to the list's
// columns has to be checked against it.
bool of_frmBedienerbericht::printBon(int list) {
    if (list == 1)
        return sayReportBonPrint(printListViewBon(printTitle(1), m_summary->reportModel()->rows(), 0, 0));
    return sayReportBonPrint(printListViewBonLayout(printTitle(2), m_categories->reportModel()->rows(),
                                                    QStringLiteral("BerichtPrint"),
                                                    QStringLiteral("3l|24l|12r"), 1));
}

bool of_frmBedienerbericht::printA4(int list) {
    ReportListModel* model = (list == 1 ? m_summary : m_categories)->reportModel();
    // The widget passed for disabling is the top-level window around the panel, or the host's main
    // window for the back office.
    QWidget* disable = m_options.adminPanel ? window() : host().hostWindow();
    return printReportListA4(this, disable, model->headers(), model->rows(), printTitle(list), QString(), 1400);
}

void of_frmBedienerbericht::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    if (m_options.adminPanel) return; // the administration area places both lists
    const int bar = barHeight();
    const int top = bar + reportTwipsToPixels(120);
    // A very low window would give a negative height, so it stops at 0.
    const int h = qMax(0, height() - top - host().statusHeight() - reportTwipsToPixels(300));
    const int gap = reportTwipsToPixels(120);
    const int buttonWidth = reportTwipsToPixels(600);
    // With a gap of 8 pixels, buttons 40 wide and a width of 1000, each list gets (1000 - 32 - 80)
    // / 2 - 8 = 436. The first list then starts at 8 with its buttons at 448, the second at 496
    // with its buttons at 936, ending at 976. In a narrow window the lists keep at least 3000
    // twips.
    const int listWidth = qMax(reportTwipsToPixels(3000), (width() - 4 * gap - 2 * buttonWidth) / 2 - gap);
    int x = gap;
    for (int list = 0; list < 2; ++list) {
        ReportListView* view = list == 0 ? m_summary : m_categories;
        view->setGeometry(x, top, listWidth, h);
        x += listWidth + gap / 2;
        m_prints[list][0]->setGeometry(x, top, buttonWidth, reportTwipsToPixels(450));
        m_prints[list][1]->setGeometry(x, top + reportTwipsToPixels(540), buttonWidth, reportTwipsToPixels(450));
        x += buttonWidth + gap;
    }
}
