/*
 * Edits the happy-hour rules of one category at a time: a time span for each weekday and a
 * percentage discount. A click in the category tree sets m_catId and loads the stored week into
 * the grid; save and delete then act on that id, with 0 meaning that no category is chosen.
 * showWeek and shownWeek translate between the grid and a HappyHourWeek, so loading, clearing and
 * saving share one form of the data. The tree must be rebuilt together with a reset of m_catId, as
 * showPanel does, since the rebuild loses the marked row.
 */
#include "backoffice/of_frmHH.h"

#include "backoffice/officehost.h"
#include "core/database.h"
#include "core/language.h"
#include "core/lookups_sql.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The position is the day index, with Monday as 0. The check boxes, both sets of time lists and
// HappyHourWeek::days use the same index, so the order here must match theirs.
const char* const kDays[7] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                              "Freitag", "Samstag",  "Sonntag"};
const char kNote[] = "Falls Happy-Hour-Preis nicht existiert (bei Artikel- Verwaltung gespeichert), wird der "
                     "aktuelle Happy-Hour- Preis durch den eingegebenen Prozentsatz berechnet.";
} // namespace

// showPanel runs last because it writes to the controls and reads the categories. The page starts
// with no category chosen and with save and delete disabled.
of_frmHH::of_frmHH(const Options& options, OfficeHost* host, QWidget* parent)
    : QWidget(parent), m_options(options), m_host(host) {
    setObjectName(m_options.adminPanel ? QStringLiteral("pbHH") : QStringLiteral("of_frmHH"));
    buildControls();
    if (!m_options.adminPanel) {
        translateForm(this, QStringLiteral("of_frmHH"));
        if (m_host) m_host->setStatusPanels(getLangText(QStringLiteral("0211")), QString());
    }
    showPanel();
}

void of_frmHH::buildControls() {
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral(" Happy - Hour "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    TvwBestell = new QTreeWidget(frame);
    TvwBestell->setObjectName(QStringLiteral("TvwBestell"));
    TvwBestell->setHeaderHidden(true);
    TvwBestell->setRootIsDecorated(false);
    row->addWidget(TvwBestell, 1);

    auto* inner = new QGroupBox(frame);
    inner->setObjectName(QStringLiteral("Frame2"));
    row->addWidget(inner, 2);
    auto* grid = new QGridLayout(inner);
    const QStringList items = happyHourTimeItems(!m_options.adminPanel);
    for (int i = 0; i < 7; ++i) {
        chWoche[size_t(i)] = new QCheckBox(QString::fromLatin1(kDays[i]), inner);
        setControlArrayMember(chWoche[size_t(i)], QStringLiteral("chWoche"), i);
        ComboVon[size_t(i)] = new QComboBox(inner);
        ComboBis[size_t(i)] = new QComboBox(inner);
        setControlArrayMember(ComboVon[size_t(i)], QStringLiteral("ComboVon"), i);
        setControlArrayMember(ComboBis[size_t(i)], QStringLiteral("ComboBis"), i);
        for (QComboBox* list : {ComboVon[size_t(i)], ComboBis[size_t(i)]}) {
            list->addItems(items);
            list->setMaxVisibleItems(16);
            // The lists start disabled to match the unticked box. toggled fires on a change only,
            // so this first state has to be set by hand.
            list->setEnabled(false);
        }
        grid->addWidget(chWoche[size_t(i)], i, 0);
        grid->addWidget(new QLabel(QStringLiteral("von"), inner), i, 1);
        grid->addWidget(ComboVon[size_t(i)], i, 2);
        grid->addWidget(new QLabel(QStringLiteral("bis"), inner), i, 3);
        grid->addWidget(ComboBis[size_t(i)], i, 4);
        // The index is captured by value because the handler outlives the loop. toggled also fires
        // for setChecked, so showWeek gets the lists enabled or disabled without code of its own.
        connect(chWoche[size_t(i)], &QCheckBox::toggled, this, [this, i](bool on) {
            ComboVon[size_t(i)]->setEnabled(on);
            ComboBis[size_t(i)]->setEnabled(on);
        });
    }
    auto* discountRow = new QHBoxLayout;
    chbHHPreis = new QCheckBox(QStringLiteral("Happy-Hour-Preis -"), inner);
    chbHHPreis->setObjectName(QStringLiteral("chbHHPreis"));
    txtHHRabatt = new QLineEdit(inner);
    txtHHRabatt->setObjectName(QStringLiteral("txtHHRabatt"));
    txtHHRabatt->setMaximumWidth(60);
    discountRow->addWidget(chbHHPreis);
    discountRow->addWidget(txtHHRabatt);
    discountRow->addWidget(new QLabel(QStringLiteral("% Rabatt auf alle Artikel"), inner));
    discountRow->addStretch();
    // The seven days fill grid rows 0 to 6, so the discount follows in row 7, across the five
    // columns.
    grid->addLayout(discountRow, 7, 0, 1, 5);
    auto* note = new QLabel(QString::fromUtf8(kNote), inner);
    note->setObjectName(m_options.adminPanel ? QStringLiteral("Label15") : QStringLiteral("lblHinweis"));
    note->setWordWrap(true);
    grid->addWidget(note, 8, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    cmdHHSave = new QPushButton(QStringLiteral("speichern"), inner);
    cmdHHSave->setObjectName(QStringLiteral("cmdHHSave"));
    cmdHHDelete = new QPushButton(QString::fromUtf8("löschen"), inner);
    cmdHHDelete->setObjectName(QStringLiteral("cmdHHDelete"));
    buttons->addStretch();
    buttons->addWidget(cmdHHSave);
    buttons->addWidget(cmdHHDelete);
    grid->addLayout(buttons, 9, 0, 1, 5);
    // The empty row below the buttons takes up spare height, which keeps the day rows close
    // together.
    grid->setRowStretch(10, 1);

    connect(TvwBestell, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node, int) { TvwBestell_NodeClick(node); });
    connect(cmdHHSave, &QPushButton::clicked, this, &of_frmHH::cmdHHSave_Click);
    connect(cmdHHDelete, &QPushButton::clicked, this, &of_frmHH::cmdHHDelete_Click);
}

void of_frmHH::showPanel() {
    clearHappyHour();
    updateTree();
    m_catId = 0;
    cmdHHSave->setEnabled(false);
    cmdHHDelete->setEnabled(false);
}

// Clears by showing a default week, so that showWeek stays the one place that fills the grid. The
// save button and m_catId are not touched; showPanel resets those itself.
void of_frmHH::clearHappyHour() {
    showWeek(HappyHourWeek());
    cmdHHDelete->setEnabled(false);
    lookupsql::pump();
}

void of_frmHH::updateTree() {
    TvwBestell->clear();
    for (const auto& [id, name] : happyHourCategories(objConn())) {
        auto* node = new QTreeWidgetItem(TvwBestell, {name});
        // The key is "LI" followed by the category id, for example "LI12". TvwBestell_NodeClick
        // checks the prefix and cuts it off again.
        node->setData(0, Qt::UserRole, QStringLiteral("LI%1").arg(id));
    }
}

void of_frmHH::selectItem(QComboBox* list, const QString& item) {
    int index = list->findText(item);
    // The panel's lists lack "24:00" and times off the half hour: such a time
    // is added to the list so that it is shown and saved back unchanged.
    if (index < 0 && m_options.adminPanel && !item.isEmpty()) {
        // The added time stays in this one list, so a later findText for it succeeds and no second
        // copy is added.
        list->addItem(item);
        index = list->count() - 1;
    }
    // A text that was not found gives -1, which would leave the box blank; the first entry is
    // shown instead.
    list->setCurrentIndex(std::max(index, 0));
}

void of_frmHH::showWeek(const HappyHourWeek& week) {
    for (int i = 0; i < 7; ++i) {
        const HappyHourDay& day = week.days[size_t(i)];
        chWoche[size_t(i)]->setChecked(day.ticked);
        selectItem(ComboVon[size_t(i)], day.from);
        selectItem(ComboBis[size_t(i)], day.to);
    }
    chbHHPreis->setChecked(week.discountTicked);
    txtHHRabatt->setText(week.discountText);
}

// Takes the times of unticked days too, since a disabled list still has a current entry. The
// discount is handed on as typed, without conversion to a number.
HappyHourWeek of_frmHH::shownWeek() const {
    HappyHourWeek week;
    for (int i = 0; i < 7; ++i) {
        week.days[size_t(i)].ticked = chWoche[size_t(i)]->isChecked();
        week.days[size_t(i)].from = ComboVon[size_t(i)]->currentText();
        week.days[size_t(i)].to = ComboBis[size_t(i)]->currentText();
    }
    week.discountTicked = chbHHPreis->isChecked();
    week.discountText = txtHHRabatt->text();
    return week;
}

void of_frmHH::TvwBestell_NodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    const QColor title = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // The chosen row is marked by its own colours, not by the tree's selection, so each click has
    // to repaint the other rows to remove the earlier mark.
    for (int i = 0; i < TvwBestell->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TvwBestell->topLevelItem(i);
        item->setBackground(0, item == node ? title : QColor(Qt::white));
        item->setForeground(0, item == node ? QColor(Qt::white) : QColor(Qt::black));
    }
    const QString key = node->data(0, Qt::UserRole).toString();
    if (!key.startsWith(QLatin1String("LI"))) return;
    // "LI12" gives 12. The id must be set before save is enabled, because cmdHHSave_Click returns
    // without doing anything while it is 0.
    m_catId = key.mid(2).toInt();
    setHappyHourView(m_catId);
    // Enabled even if the category has no rules yet; otherwise the first ones could not be
    // entered.
    cmdHHSave->setEnabled(true);
}

// Clears the grid first, so that nothing of the previously shown category remains if this one has
// no rules.
void of_frmHH::setHappyHourView(int catId) {
    clearHappyHour();
    HappyHourWeek week;
    loadHappyHourWeek(objConn(), catId, !m_options.adminPanel, &week);
    bool any = false;
    for (const HappyHourDay& day : week.days)
        any = any || day.ticked;
    // Without a ticked day the cleared grid stays and delete remains disabled. A discount in the
    // loaded week is then not shown either.
    if (!any) return;
    showWeek(week);
    cmdHHDelete->setEnabled(true);
    cmdHHSave->setEnabled(true);
}

// On failure the grid keeps the user's entries, so the save can be tried again. On success it is
// not reloaded; delete is simply enabled.
void of_frmHH::cmdHHSave_Click() {
    if (m_catId <= 0) return;
    QString error;
    if (!saveHappyHourWeek(objConn(), m_catId, shownWeek(), &error)) {
        // The rules stored before stay; the user must know the change is not kept.
        systemMessage(error, getLangText(QStringLiteral("0211")), 3, this);
        return;
    }
    cmdHHDelete->setEnabled(true);
}

void of_frmHH::cmdHHDelete_Click() {
    if (m_catId <= 0) return;
    bool yes = false;
    // A handler set through setDeleteQuestion takes precedence over both message boxes. For these,
    // 1 is the answer that deletes: "ja" on the panel, "OK" on the page.
    if (m_askDelete) {
        yes = m_askDelete(this);
    } else if (m_options.adminPanel) {
        yes = MsgCstm(getLangText(QStringLiteral("0212")), getLangText(QStringLiteral("0213")), 4, 1, false,
                      {QStringLiteral("ja"), QStringLiteral("nein")}) == 1;
    } else {
        yes = msgBoxButtons(this, getLangText(QStringLiteral("0212")), getLangText(QStringLiteral("0213")),
                            QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString()) == 1;
    }
    if (yes) {
        QString error;
        if (!deleteHappyHourRules(objConn(), m_catId, &error))
            systemMessage(error, getLangText(QStringLiteral("0213")), 3, this);
    }
    // Runs after a refusal or a failed delete as well. The grid goes back to the stored rules, so
    // changes not yet saved are dropped, and delete is enabled again only if a ticked day is
    // found.
    setHappyHourView(m_catId);
}
