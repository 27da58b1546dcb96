/*
 * Lists the article report for a closing or a period and prints it on A4. The constructor builds
 * the controls, fills them and runs the first report; later runs come from the search button or a
 * newly taken period, both through imgBBerichtSuche_Click(), which puts the busy state around
 * buildArticleReport(). That method turns the controls into a filter with selection(), keeps the
 * result in m_report and shows its rows. On failure report and list are emptied together, so the
 * two agree after each run.
 */
#include "reports/of_frmBerichtartikel.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "reports/reportexport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Only what differs is set here; the rest keeps the defaults of Design.
ReportWindowFrame::Design articleDesign() {
    ReportWindowFrame::Design d;
    d.fromLeft = 6420;
    d.toLeft = 8025;
    d.periodCaption = QString(); // placed with the other captions
    d.popupPlace = QPoint(4920, 600);
    d.popup = reportPeriodPopupDesign(false, true);
    return d;
}

} // namespace

// The sort rules are keyed by column index: the first two columns compare naturally, 2 to 6 as
// amounts. They have to follow the order of articleReportHeaders().
of_frmBerichtartikel::of_frmBerichtartikel(ReportHost host, QWidget* parent)
    : ReportWindowFrame(articleDesign(), std::move(host), parent), m_list(new ReportListView(this)),
      m_sort(QStringLiteral("ASC"), {{0, CompareNatural},
                                     {1, CompareNatural},
                                     {2, CompareAmount},
                                     {3, CompareAmount},
                                     {4, CompareAmount},
                                     {5, CompareAmount},
                                     {6, CompareAmount}}) {
    setObjectName(QStringLiteral("of_frmBerichtartikel"));
    m_list->setObjectName(QStringLiteral("lvArtikelName"));
    m_list->setColumnSort(&m_sort);
    const QStringList titles = articleReportHeaders();
    QList<ReportColumnDef> columns;
    // The number of columns comes from the titles, but width and alignment hang on the index:
    // column 1 is the wide one, and columns 0 and 1 are left-aligned while the amounts stand on
    // the right. A column moved in the titles must be moved here and in m_sort as well.
    for (int i = 0; i < titles.size(); ++i)
        columns.append({titles[i], i == 1 ? 3300 : 1000, i < 2 ? Qt::AlignLeft : Qt::AlignRight});
    m_list->setColumns(columns);

    m_staffLabel = addBarLabel(QStringLiteral("Bediener:"), 120, 200, 940);
    m_staff = new QComboBox(topBar());
    m_staff->setObjectName(QStringLiteral("ComboBediener2"));
    m_staff->setGeometry(reportTwipsRect(QRect(1080, 150, 1500, 330)));
    m_closingLabel = addBarLabel(QStringLiteral("Z-Abschlag:"), 2660, 200, 1160);
    m_closing = new QComboBox(topBar());
    m_closing->setObjectName(QStringLiteral("ComboZAbschlag2"));
    m_closing->setGeometry(reportTwipsRect(QRect(3840, 150, 1000, 330)));
    m_periodLabel = addBarLabel(QStringLiteral("Zeitraum:"), 5400, 200, 950);
    m_search = addImageButton(QStringLiteral("imgBBerichtSuche"), QStringLiteral("suchen"), QStringLiteral("suchen"),
                              9700, 700);
    m_print = addImageButton(QStringLiteral("imgPrint"), QStringLiteral("A4"), QStringLiteral("drucken"), 10500, 450);
    connect(m_search, &QToolButton::clicked, this, &of_frmBerichtartikel::imgBBerichtSuche_Click);
    connect(m_print, &QToolButton::clicked, this, &of_frmBerichtartikel::imgPrint_Click);
    // Widgets created later lie above their earlier siblings, so the popup is lifted over the list
    // made after it.
    periodPopup()->raise();

    translateForm(this);
    // Without an A4 form printer there is nothing to print on (read once).
    if (readSetting(QStringLiteral("DRUCKER"), QStringLiteral("FormularPrinterStandard")).isEmpty())
        m_print->setEnabled(false);
    QWidget* main = this->host().hostWindow();
    if (main) main->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString from = defaultPeriodStartText();
    const QString to = defaultPeriodEndText();
    fillComboZAbschlag(*m_closing, 0, from, to);
    periodFrom()->setText(from);
    periodTo()->setText(to);
    fillComboPersonal(*m_staff, 0, 1, getLangText(QStringLiteral("0188")));
    // Has to come after the combos and period fields are filled, because selection() reads the
    // report's filter from them.
    buildArticleReport();
    this->host().status(getLangText(QStringLiteral("0189")), QStringLiteral(" "));
    QApplication::restoreOverrideCursor();
    if (main) main->setEnabled(true);
}

// An empty result means that no closing is chosen and the period counts; "Alle" and an empty combo
// both lead there.
QString of_frmBerichtartikel::chosenClosing() const {
    const QString text = m_closing->currentText();
    return text == QLatin1String("Alle") ? QString() : text;
}

// A closing wins over the period. The period fields are then not read, so `ok` stays true whatever
// they contain, and the filter's from and to keep their initial values.
ArticleReportFilter of_frmBerichtartikel::selection(bool* ok) const {
    ArticleReportFilter f;
    *ok = true;
    f.closing = chosenClosing();
    if (f.closing.isEmpty()) {
        const ReportPeriod period = readReportPeriod(periodFrom()->text(), periodTo()->text());
        *ok = period.status != ReportPeriod::NotADate;
        f.from = period.from;
        f.to = period.to;
    }
    // fillComboPersonal keeps a member's id one entry before its own.
    const int pos = m_staff->currentIndex();
    // With position 2 chosen the id is read from entry 1. Position 0 and -1, nothing chosen, both
    // give 0 for all staff.
    f.staffId = pos <= 0 ? 0 : m_staff->itemData(pos - 1).toLongLong();
    return f;
}

bool of_frmBerichtartikel::buildArticleReport() {
    bool ok = false;
    const ArticleReportFilter f = selection(&ok);
    // Runs on every build, so a period that can be read again also removes the marks of an earlier
    // attempt.
    markPeriodFields(!ok);
    // The leading :: is needed: inside the class the plain name means this method, which takes no
    // arguments, and not the free function that runs the query. With an unreadable period no query
    // is run.
    if (ok) m_report = ::buildArticleReport(objConn(), f);
    pumpMessages();
    if (!ok || !m_report.ok) {
        // Never a part of the list that reads as the whole report.
        m_report = ArticleReport();
        m_list->reportModel()->clearRows();
        if (ok)
            systemMessage(QStringLiteral("Der Artikelbericht konnte nicht erstellt werden: ") + m_report.error,
                          QString(), 3, this);
        return false;
    }
    m_list->reportModel()->setRows(m_report.rows);
    return true;
}

// Cursor and main window are restored before returning, whether the build succeeded or not. The
// button ignores the result; it serves direct callers.
bool of_frmBerichtartikel::imgBBerichtSuche_Click() {
    QWidget* main = host().hostWindow();
    if (main) main->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool built = buildArticleReport();
    QApplication::restoreOverrideCursor();
    if (main) main->setEnabled(true);
    return built;
}

bool of_frmBerichtartikel::imgPrint_Click() {
    // A disabled button cannot be clicked, but this method is public, so a direct call is stopped
    // here too when no form printer is set.
    if (!m_print->isEnabled()) return false;
    const QString title = articleReportPrintTitle(chosenClosing(), periodFrom()->text(), periodTo()->text());
    return printReportListA4(this, host().hostWindow(), m_list->reportModel()->headers(),
                             m_list->reportModel()->rows(), title, QString(), 1400, false);
}

void of_frmBerichtartikel::periodTaken() {
    pumpMessages();
    // The closings belong to the new period and must be in place before the search, since
    // selection() looks at this combo first.
    fillComboZAbschlag(*m_closing, 0, periodFrom()->text(), periodTo()->text());
    periodPopup()->hide();
    imgBBerichtSuche_Click();
}

void of_frmBerichtartikel::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    const int bar = barHeight();
    // The list takes the space between the bar and the status area, with height 0 when the window
    // is too low for any.
    m_list->setGeometry(0, bar, width(), qMax(0, height() - bar - host().statusHeight()));
}
