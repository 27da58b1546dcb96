/*
 * Searches customers, lists them and switches between that list and the customer editor. The
 * back-office page creates its own editor on demand and lays it over the list, while the
 * administration panel looks up one that already lives in the same window and asks the window to
 * change panels. In both cases prepareEditor gives the editor a back action that ends in
 * showListAgain, which repeats the search so that changes appear. m_editor is used by the page
 * alone and is null while the list is in front.
 */
#include "backoffice/of_frmKundenliste.h"

#include "backoffice/customerlist.h"
#include "backoffice/of_frmNewKunden.h"
#include "backoffice/officehost.h"
#include "backoffice/officepages.h"
#include "backoffice/reportpages.h"
#include "core/journal.h"
#include "core/language.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kSearchLength = 500;

} // namespace

// The page loads its list here, whereas the panel stays empty until showPanel runs. The panel's
// controls get no position yet; resizeEvent places them.
of_frmKundenliste::of_frmKundenliste(const Options& options, OfficeHost* host, QWidget* parent)
    : ReportWindowFrame(plainDesign(options.adminPanel), host ? officeReportHost(*host) : ReportHost(),
                        parent),
      m_options(options), m_host(host) {
    const bool panel = options.adminPanel;
    setObjectName(panel ? QStringLiteral("pbKunden") : QStringLiteral("of_frmKundenliste"));
    if (panel) {
        auto* label = new QLabel(QStringLiteral("Kunde:"), this);
        m_searchLabel = label;
        txtKKdaten = new QLineEdit(this);
        cmdKSearch = makePanelButton(this, "cmdKSearch", QStringLiteral("suchen..."), QRect());
        cmdNewKunde = makePanelButton(this, "cmdNewKunde", QStringLiteral("neuer Kunde"), QRect());
    } else {
        m_searchLabel = addBarLabel(QStringLiteral("Kunde:"), 120, 200, 700);
        txtKKdaten = new QLineEdit(topBar());
        auto* search = new QPushButton(QStringLiteral("suchen..."), topBar());
        auto* fresh = new QPushButton(QStringLiteral("neuer Kunde"), topBar());
        for (QPushButton* b : {search, fresh})
            b->setCursor(Qt::PointingHandCursor);
        cmdKSearch = search;
        cmdNewKunde = fresh;
        cmdKSearch->setObjectName(QStringLiteral("cmdKSearch"));
        cmdNewKunde->setObjectName(QStringLiteral("cmdNewKunde"));
    }
    txtKKdaten->setObjectName(QStringLiteral("txtKKdaten"));
    txtKKdaten->setMaxLength(kSearchLength);
    // This hidden field serves as a trigger, not as input: writing a text into it makes the list
    // search again.
    txtKundenStart = new QLineEdit(this);
    txtKundenStart->setObjectName(QStringLiteral("txtKundenStart"));
    txtKundenStart->hide();
    LvKunden = new ReportListView(this);
    LvKunden->setObjectName(QStringLiteral("LvKunden"));

    connect(cmdKSearch, &QAbstractButton::clicked, this, &of_frmKundenliste::cmdKSearch_Click);
    connect(txtKKdaten, &QLineEdit::returnPressed, this, &of_frmKundenliste::cmdKSearch_Click);
    connect(cmdNewKunde, &QAbstractButton::clicked, this, &of_frmKundenliste::openNewCustomer);
    connect(LvKunden, &ReportListView::rowClicked, this, &of_frmKundenliste::openCustomer);
    connect(LvKunden, &ReportListView::activated, this,
            [this](const QModelIndex& index) { openCustomer(index.row()); });
    // The editor writes "start" here when it returns: the list searches again.
    connect(txtKundenStart, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Clearing the field below fires this handler a second time with an empty text; this check
        // ends that round.
        if (text.isEmpty()) return;
        populateKunden(txtKKdaten->text());
        // The field must be emptied after use, because setting "start" over "start" would be no
        // change and would emit no signal.
        txtKundenStart->clear();
    });

    if (!panel) {
        translateForm(this, QStringLiteral("of_frmKundenliste"));
        txtKKdaten->clear();
        populateKunden(QString());
        // The constructor's parameter hides the inherited host() method, so it has to be reached
        // through this.
        this->host().status(customerText(QStringLiteral("0231")), QStringLiteral(" "));
    }
}

// The page sets its columns on each fill. The panel gets them from showPanel, which scales them to
// the list's width, so they are left alone here.
void of_frmKundenliste::populateKunden(const QString& search) {
    if (!m_options.adminPanel) LvKunden->setColumns(customerListColumns());
    QString error;
    const ReportRows rows = customerListRows(search, &error);
    LvKunden->reportModel()->setRows(rows);
    // The list reports no failure of its own (an empty list shows it); the log keeps the cause.
    if (!error.isEmpty()) qWarning("Kundenliste nicht gelesen: %s", qPrintable(error));
    // What follows concerns the status bar, which the panel does not have.
    if (m_options.adminPanel) return;
    pumpMessages();
    if (m_host) {
        m_host->setStatusPanel(1, customerCountText(int(rows.size())));
        m_host->setStatusPanel(2, QString());
    }
}

void of_frmKundenliste::listCustomers(const QString& search) {
    populateKunden(search);
}

void of_frmKundenliste::cmdKSearch_Click() {
    // An empty field leaves the present list standing instead of starting a search.
    if (txtKKdaten->text().isEmpty()) return;
    populateKunden(txtKKdaten->text());
}

void of_frmKundenliste::showPanel() {
    // The columns follow the list's width (design width 9000 twips).
    const double factor = LvKunden->width() * 15.0 / 9000.0;
    // Pixels times 15 are twips: a list 600 pixels wide gives 9000 / 9000 = 1.0, one of 900 pixels
    // gives 1.5. A width of 0 would shrink the columns to nothing, so 1.0 is used then.
    LvKunden->setColumns(customerListColumns(factor > 0 ? factor : 1.0));
    txtKKdaten->clear();
    listCustomers(QString());
    if (of_frmNewKunden* details = editor()) details->fillBirthdaySelectors();
}

// May return null: on the page until an editor has been opened, on the panel if the window holds
// no widget of that name. Callers have to check.
of_frmNewKunden* of_frmKundenliste::editor() const {
    if (!m_options.adminPanel) return m_editor;
    return window()->findChild<of_frmNewKunden*>(QStringLiteral("pbKundenDetails"));
}

of_frmNewKunden* of_frmKundenliste::prepareEditor() {
    if (m_options.adminPanel) {
        of_frmNewKunden* details = editor();
        if (details) details->setBackAction([this] { showListAgain(); });
        return details;
    }
    if (!m_editor) {
        // The page's editor covers the list; its "zurück" brings the list back.
        m_editor = new of_frmNewKunden(of_frmNewKunden::Options(), m_host, this);
        m_editor->setBackAction([this] { showListAgain(); });
    }
    // Fits the editor to the page on each opening; while it is open, resizeEvent keeps it fitted.
    m_editor->setGeometry(rect());
    return m_editor;
}

// Used by the page only. The search field and the buttons are children of the top bar, so they
// disappear and return with it.
void of_frmKundenliste::setListControlsVisible(bool shown) {
    for (QWidget* w : {topBar(), static_cast<QWidget*>(LvKunden)})
        w->setVisible(shown);
}

void of_frmKundenliste::openCustomer(int row) {
    // Column 0 holds the customer's id as text. An empty cell means there is no customer to open.
    const QString okid = LvKunden->reportModel()->cell(row, 0);
    if (okid.isEmpty()) return;
    of_frmNewKunden* details = prepareEditor();
    if (!details) return;
    // The data is loaded before the editor comes to the front, so the customer shown before does
    // not flash up.
    details->showCustomer(okid.toLongLong());
    if (m_options.adminPanel) {
        // The window's method is called by name, so its class need not be known here. The name and
        // the QString argument must match a slot or invokable method there, or the call does
        // nothing but warn.
        QMetaObject::invokeMethod(window(), "showAdminPanel",
                                  Q_ARG(QString, QStringLiteral("pbKundenDetails")));
        details->raise();
    } else {
        setListControlsVisible(false);
        details->show();
        details->raise();
    }
}

void of_frmKundenliste::openNewCustomer() {
    of_frmNewKunden* details = prepareEditor();
    if (!details) return;
    details->showNewCustomer();
    if (m_options.adminPanel) {
        QMetaObject::invokeMethod(window(), "showAdminPanel",
                                  Q_ARG(QString, QStringLiteral("pbKundenDetails")));
    } else {
        setListControlsVisible(false);
        details->show();
        details->raise();
    }
}

// Reached through the editor's back action. The panel repeats the search with the text still in
// the field and then switches panels; the page removes its editor first.
void of_frmKundenliste::showListAgain() {
    if (m_options.adminPanel) {
        listCustomers(txtKKdaten->text());
        QMetaObject::invokeMethod(window(), "showAdminPanel", Q_ARG(QString, QStringLiteral("pbKunden")));
        return;
    }
    // The editor page is unloaded; the list is the open page again.
    if (m_editor) {
        m_editor->hide();
        // The editor's own code is still running when its back action leads here, so it must not
        // be deleted at once. Setting m_editor to null makes the next opening build a fresh one
        // and lets showEvent focus the search field again.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    setListControlsVisible(true);
    if (m_host) m_host->setStatusPanels(customerText(QStringLiteral("0231")), QStringLiteral(" "));
    // Starts the new search through the handler connected to the hidden field, using the search
    // text the user left.
    txtKundenStart->setText(QStringLiteral("start"));
    txtKKdaten->setFocus();
}

void of_frmKundenliste::showEvent(QShowEvent* e) {
    ReportWindowFrame::showEvent(e);
    // While the editor covers the list, the focus must not jump to the hidden search field.
    if (!m_editor) txtKKdaten->setFocus();
}

void of_frmKundenliste::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    auto px = [](int twips) { return reportTwipsToPixels(twips); };
    if (m_editor) m_editor->setGeometry(rect());
    if (m_options.adminPanel) {
        // The area places the list; the search row stands above it.
        m_searchLabel->setGeometry(px(120), px(240), px(700), px(300));
        txtKKdaten->setGeometry(px(840), px(180), px(3600), px(375));
        cmdKSearch->setGeometry(px(4560), px(120), px(1500), px(500));
        cmdNewKunde->setGeometry(px(6180), px(120), px(1700), px(500));
        return;
    }
    txtKKdaten->setGeometry(px(840), px(150), px(3600), px(330));
    cmdKSearch->setGeometry(px(4560), px(105), px(1300), px(420));
    cmdNewKunde->setGeometry(px(5980), px(105), px(1500), px(420));
    // The list begins 120 twips below the bar, with 90 twips free on each side and 240 at the
    // bottom. qMax keeps a very small window from giving negative sizes.
    const int top = barHeight() + px(120);
    LvKunden->setGeometry(px(90), top, qMax(0, width() - px(180)), qMax(0, height() - top - px(240)));
}
