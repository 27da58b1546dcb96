/*
 * Lets office staff export articles to a CSV file or an SQL script, and import them again. An
 * import runs over two pages that share one handoff object: the import page puts the path of the
 * picked file there and opens the mapping page, which reads the file while it is being built.
 * There the user assigns field numbers to the article data, and the mapped rows go back through
 * the same object. The import page takes them over when it is shown, and stores the ticked ones in
 * a category by button or by drag and drop. The path and the rows must therefore be in the handoff
 * before the other page is opened.
 */
#include "settings/articlepages.h"

#include "core/amountcolumns.h"
#include "backoffice/officehost.h"
#include "backoffice/officepages.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/lookups_master.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/sqldialect.h"
#include "settings/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shown for a category whose name is empty or only blanks, so that its node can still be seen and
// clicked.
const QString kFreeSlot(42, QLatin1Char('.'));

QTreeWidget* categoryTree(QWidget* parent) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QStringLiteral("TvwBestell"));
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    t->setMaximumWidth(220);
    return t;
}

// Adds one top-level node per category. `order` goes into the statement as it stands, so it must
// be a column expression and not a value. When the query fails, the tree simply gets no category
// nodes.
void addCategoryNodes(QTreeWidget* tree, const QString& order) {
    QSqlQuery q(objConn());
    if (!q.exec(QStringLiteral("SELECT ID, Catname FROM tbl_kategorien ORDER BY ") + order)) return;
    while (q.next()) {
        const QString name = q.value(1).toString();
        auto* node = new QTreeWidgetItem(tree, {name.trimmed().isEmpty() ? kFreeSlot : name});
        // The id is kept as text behind a two-character prefix: id 7 becomes "LI7". categoryOf
        // cuts off exactly two characters, so the two must change together.
        node->setData(0, Qt::UserRole, QStringLiteral("LI") + q.value(0).toString());
    }
}

// Builds an empty list from titles and widths. Column 0 is meant for the check box, so callers
// pass an empty title first and their data columns start at 1.
QTreeWidget* checkList(QWidget* parent, const QList<std::pair<QString, int>>& columns) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QStringLiteral("LvArtikel"));
    l->setRootIsDecorated(false);
    QStringList titles;
    for (const auto& c : columns)
        titles << c.first;
    l->setHeaderLabels(titles);
    // Widths are given in twips, 15 to the pixel: 1500 becomes 100 pixels, and 2650 becomes 176
    // because the division drops the rest.
    for (int i = 0; i < columns.size(); ++i)
        l->setColumnWidth(i, columns[i].second / 15);
    widenColumnsToTitles(l);
    return l;
}

// Puts `cells` one column to the right, since column 0 holds the check box: cells[0] is read back
// as text(1).
QTreeWidgetItem* checkRow(QTreeWidget* list, const QStringList& cells) {
    auto* item = new QTreeWidgetItem(list, QStringList{QString()} + cells);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Without an explicit state Qt draws no check box. The item is already in the list here, so
    // setting the state also emits itemChanged; a caller that listens to it must block signals
    // while filling.
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// Each row whose state really changes emits itemChanged, so on the import page this also moves the
// highlight and marks step 2.
void checkAll(QTreeWidget* list, bool on) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// The category id as text, or an empty string without a node. "0" comes from the export page's
// root node, which stands for all categories.
QString categoryOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString().mid(2) : QString();
}

} // namespace

// One object for the whole run of the program, created at the first call, so its contents outlive
// the pages that pass data through it.
ArticleImportHandoff& articleImportHandoff() {
    static ArticleImportHandoff h;
    return h;
}

// --- Export -----------------------------------------------------------------------

of_frmExportArtikel::of_frmExportArtikel(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmExportArtikel"));
    // Held as a function object so that the dialog can be replaced. The click handlers treat an
    // empty function like a cancelled dialog: both give an empty path.
    chooseFile = [this](const QString& preset, const QString& filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Ausgabedatei wählen"),
                                            QDir(programFolder()).filePath(preset), filter);
    };
    auto* layout = new QHBoxLayout(this);
    TvwBestell = categoryTree(this);
    layout->addWidget(TvwBestell);
    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    CheckAlle = new QCheckBox(QStringLiteral("alle Artikel auswählen"), this);
    CheckAlle->setObjectName(QStringLiteral("CheckAlle"));
    auto* csv = namedButton(QStringLiteral("cmdExportAll"), QStringLiteral("als CSV exportieren"), this);
    auto* sqlButton = namedButton(QStringLiteral("cmdExportAllSQL"),
                                  QStringLiteral("alle Daten als SQL exportieren"), this);
    bar->addWidget(CheckAlle);
    bar->addWidget(csv);
    bar->addWidget(sqlButton);
    bar->addStretch();
    right->addLayout(bar);
    // The column order is relied on twice: fillExportList fills the cells in it, and
    // cmdExportAll_Click copies columns 1 to 6 straight into the CSV.
    LvArtikel = checkList(this, {{QString(), 400},
                                 {getLangText(QStringLiteral("0172")), 1500},
                                 {getLangText(QStringLiteral("0173")), 2650},
                                 {getLangText(QStringLiteral("0174")), 800},
                                 {getLangText(QStringLiteral("0175")), 800},
                                 {getLangText(QStringLiteral("0176")), 700},
                                 {getLangText(QStringLiteral("0177")), 1700}});
    right->addWidget(LvArtikel, 1);
    layout->addLayout(right, 1);

    // Connected to clicked and not to toggled, so that clearing the box from code leaves the ticks
    // of the rows alone.
    connect(CheckAlle, &QCheckBox::clicked, this, [this](bool on) { checkAll(LvArtikel, on); });
    connect(csv, &QPushButton::clicked, this, &of_frmExportArtikel::cmdExportAll_Click);
    connect(sqlButton, &QPushButton::clicked, this, &of_frmExportArtikel::cmdExportAllSQL_Click);
    connect(TvwBestell, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        setCursor(Qt::WaitCursor);
        fillExportList(categoryOf(node));
        // The newly filled rows start without ticks, so the box for all articles has to be cleared
        // to match.
        CheckAlle->setChecked(false);
        pumpMessages();
        unsetCursor();
    });

    translateForm(this, QStringLiteral("of_frmExportArtikel"));
    auto* root = new QTreeWidgetItem(TvwBestell, {getLangText(QStringLiteral("0182"))});
    // Id 0 makes fillExportList leave out the category filter.
    root->setData(0, Qt::UserRole, QStringLiteral("LI0"));
    addCategoryNodes(TvwBestell, sql::indexColumn(objConn()));
    fillExportList(QString());
}

// Refills the list with the articles of one category; an empty `category` or "0" gives those of
// all categories. The inner join leaves out articles whose CatID matches no category. When the
// query fails, the list stays empty and the status bar reports 0.
void of_frmExportArtikel::fillExportList(const QString& category) {
    LvArtikel->clear();
    QString statement = QStringLiteral("SELECT tbl_artikel.PLU, tbl_artikel.ProdName, tbl_artikel.Price, "
                                       "tbl_artikel.PriceHH, tbl_artikel.ProdTax, "
                                       "tbl_kategorien.Catname FROM tbl_artikel INNER JOIN tbl_kategorien ON "
                                       "tbl_kategorien.ID = tbl_artikel.CatID");
    QVariantList values;
    if (!category.isEmpty() && category != QLatin1String("0")) {
        statement += QStringLiteral(" WHERE tbl_artikel.CatID = ?");
        values << category.toLongLong();
    }
    // The ID as second key gives articles with the same SortID a fixed order, so repeated exports
    // list them alike.
    statement += QStringLiteral(" ORDER BY ") + sql::nullsSmallest(QStringLiteral("tbl_artikel.SortID")) +
                 QStringLiteral(", tbl_artikel.ID");
    QSqlQuery q(objConn());
    int count = 0;
    if (sql::run(q, statement, values)) {
        while (q.next()) {
            // A Null happy-hour price becomes an empty cell, which keeps it apart from a price of
            // 0; a Null normal price is shown as the amount 0. The VAT rate gets a decimal comma
            // without padding: 7.5 reads "7,5" and 19 reads "19".
            auto* item =
                checkRow(LvArtikel,
                         {q.value(0).toString(), q.value(1).toString(), formatAmount(q.value(2).toDouble()),
                          q.value(3).isNull() ? QString() : formatAmount(q.value(3).toDouble()),
                          QString::number(q.value(4).toDouble()).replace(QLatin1Char('.'), QLatin1Char(',')),
                          q.value(5).toString()});
            for (int c : {3, 4, 5})
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            ++count;
        }
    }
    if (m_host)
        m_host->setStatusPanels(QStringLiteral(" %1 %2 %3")
                                    .arg(getLangText(QStringLiteral("0178")))
                                    .arg(count)
                                    .arg(getLangText(QStringLiteral("0179"))),
                                QStringLiteral(" "));
}

// Exports the ticked rows as they are displayed, without reading the database again. Changes made
// to articles since the list was filled are therefore not in the file.
void of_frmExportArtikel::cmdExportAll_Click() {
    QList<QStringList> rows;
    for (int i = 0; i < LvArtikel->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LvArtikel->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        QStringList cells;
        // Starts at 1 to skip the check box column. The six cells must stay in the order PLU,
        // name, price, happy-hour price, VAT, category, because articleCsvBytes writes its header
        // in that order.
        for (int c = 1; c <= 6; ++c)
            cells << item->text(c);
        rows << cells;
    }
    // Checked before the file dialog, so that nobody picks a file name for an export without rows.
    if (rows.isEmpty()) {
        systemMessage(getLangText(QStringLiteral("0565")), QString(), 0, this);
        return;
    }
    const QString path =
        chooseFile ? chooseFile(QStringLiteral("QX_Artikeldaten"), QStringLiteral("csv (*.csv)")) : QString();
    if (path.isEmpty()) return;
    QStringList changed;
    if (const auto error = writeArticleCsv(path, rows, &changed)) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    // The note about replaced characters is added to the success message, since the file has been
    // written all the same.
    const QString note = changedLinesNote(QFileInfo(path).fileName(), changed);
    systemMessage(getLangText(QStringLiteral("0180")) + QStringLiteral(" '") + path + QStringLiteral("' ") +
                      getLangText(QStringLiteral("0181")) +
                      (note.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + note),
                  QString(), 0, this);
}

// Writes the master data of the whole database; the ticks and the chosen category play no part
// here.
void of_frmExportArtikel::cmdExportAllSQL_Click() {
    const QString path = chooseFile
                             ? chooseFile(QStringLiteral("QX_SQL_exportdaten"), QStringLiteral("sql (*.sql)"))
                             : QString();
    if (path.isEmpty()) return;
    setCursor(Qt::WaitCursor);
    const auto error = writeMasterDataScript(path);
    // Ends the wait cursor before either message box opens, for success and failure alike.
    unsetCursor();
    if (error) {
        // The export ends without a file; saying why beats a silent nothing.
        systemMessage(*error, QString(), 3, this);
        return;
    }
    systemMessage(getLangText(QStringLiteral("0180")) + QStringLiteral(" '") + path + QStringLiteral("' ") +
                      getLangText(QStringLiteral("0181")),
                  QString(), 0, this);
}

// --- Import -----------------------------------------------------------------------

namespace {
// The white progress panel of the import pages ("picLoad"), hidden: its
// message on top; the caller adds its lines to the returned layout.
QFrame* loadPanel(QWidget* page, const QString& message, const char* messageName, QVBoxLayout** lines) {
    // The panel is put into no layout of the page: it floats above the other widgets, and
    // showCentred places it. Its own layout comes back through `lines`; Qt deletes both together
    // with the page.
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("picLoad"));
    panel->setFrameShape(QFrame::Box);
    // White over the grey page, whatever the back office's style sheet says.
    panel->setStyleSheet(QStringLiteral("QFrame#picLoad { background-color: white; border: 1px solid gray; }"
                                        " QLabel { color: black; }"));
    *lines = new QVBoxLayout(panel);
    auto* label = new QLabel(message, panel);
    label->setObjectName(QLatin1String(messageName));
    (*lines)->addWidget(label);
    panel->hide();
    return panel;
}

// The percent bar ("PicLoadBar") of such a panel.
QProgressBar* loadBar(QWidget* panel) {
    auto* bar = new QProgressBar(panel);
    bar->setObjectName(QStringLiteral("PicLoadBar"));
    bar->setRange(0, 100);
    // Prints the value itself, which equals the percentage because the range is 0 to 100.
    bar->setFormat(QStringLiteral("%v %"));
    bar->setMinimumWidth(300);
    return bar;
}

// The size must be settled before the position is worked out: a panel 320 wide on a page 800 wide
// goes to x = 240. It is raised because it overlaps widgets of the page's layout. The position is
// worked out once per call and does not follow a later resize.
void showCentred(QWidget* panel) {
    QWidget* page = panel->parentWidget();
    panel->adjustSize();
    panel->move((page->width() - panel->width()) / 2, (page->height() - panel->height()) / 2);
    panel->show();
    panel->raise();
}
} // namespace

of_frmImport::of_frmImport(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmImport"));
    chooseFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), programFolder(), filter);
    };
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* importSql = namedButton(QStringLiteral("cmdImportSQL"), QStringLiteral("Import SQL-Datei"), this);
    left->addWidget(importSql);
    TvwBestell = categoryTree(this);
    left->addWidget(TvwBestell, 1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* steps = new QGridLayout;
    const char* const captions[] = {"Schritt 1", "Schritt 2", "Schritt 3", "Schritt 4"};
    // Labels are appended in order, so step n is found at m_steps[n - 1]; markStep depends on
    // this.
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(captions[i]), this);
        l->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        steps->addWidget(l, i, 0);
        m_steps << l;
    }
    auto* step1 = new QHBoxLayout;
    step1->addWidget(new QLabel(QStringLiteral("CSV-Datei:"), this));
    txtCVS = new QLineEdit(this);
    txtCVS->setObjectName(QStringLiteral("txtCVS"));
    // Read-only because saveInto requires this text to name an existing file.
    // cmdCVSGroupSearch_Click fills or clears it.
    txtCVS->setReadOnly(true);
    step1->addWidget(txtCVS, 1);
    auto* search = namedButton(QStringLiteral("cmdCVSGroupSearch"), QStringLiteral("suchen"), this);
    step1->addWidget(search);
    steps->addLayout(step1, 0, 1);
    steps->addWidget(new QLabel(QStringLiteral("Artikel markieren"), this), 1, 1);
    auto* step3 = new QHBoxLayout;
    CheckMwst = new QCheckBox(QStringLiteral("MwSt. übernehmen    oder    auswählen"), this);
    CheckMwst->setObjectName(QStringLiteral("CheckMwst"));
    CheckMwst->setChecked(true);
    ComboTax = new QComboBox(this);
    ComboTax->setObjectName(QStringLiteral("ComboTax"));
    // Matches the ticked box above: a rate can be picked from the list only when the rates of the
    // file are not used. The click handler of CheckMwst keeps the two opposite.
    ComboTax->setEnabled(false);
    step3->addWidget(CheckMwst);
    step3->addWidget(ComboTax);
    step3->addStretch();
    steps->addLayout(step3, 2, 1);
    auto* step4 = new QHBoxLayout;
    step4->addWidget(new QLabel(
        QStringLiteral("Warengruppe markieren. Verschieben Sie die Artikel in diese oder drucken Sie"),
        this));
    auto* save = namedButton(QStringLiteral("cmdSave"), QStringLiteral("speichern"), this);
    step4->addWidget(save);
    step4->addStretch();
    steps->addLayout(step4, 3, 1);
    steps->setColumnStretch(1, 1);
    right->addLayout(steps);
    auto* checks = new QHBoxLayout;
    CheckAlle = new QCheckBox(QStringLiteral("alle Artikel auswählen"), this);
    CheckAlle->setObjectName(QStringLiteral("CheckAlle"));
    // Stays disabled until takeHandedRows has put rows into the list.
    CheckAlle->setEnabled(false);
    CheckDuplikate = new QCheckBox(QStringLiteral("Duplikate erlauben"), this);
    CheckDuplikate->setObjectName(QStringLiteral("CheckDuplikate"));
    CheckDuplikate->setChecked(true);
    checks->addWidget(CheckAlle);
    checks->addWidget(CheckDuplikate);
    checks->addStretch();
    right->addLayout(checks);
    // saveInto reads columns 1 to 5 by number into PLU, name, price, happy-hour price and VAT, so
    // a change of order here must be made there too.
    LvArtikel = checkList(this, {{QString(), 450},
                                 {getLangText(QStringLiteral("0164")), 1800},
                                 {getLangText(QStringLiteral("0165")), 2900},
                                 {getLangText(QStringLiteral("0166")), 1100},
                                 {getLangText(QStringLiteral("0167")), 1100},
                                 {getLangText(QStringLiteral("0168")), 900}});
    // Rows are dragged to a new place in the list or onto a category node.
    enableDragReorder(LvArtikel);
    // The selection only serves dragging. What gets stored is decided by the ticks, also when rows
    // are dropped on a category.
    LvArtikel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* sorter = new ListColumnSorter(LvArtikel, {{0, CompareNatural},
                                                    {1, CompareNatural},
                                                    {2, CompareNatural},
                                                    {3, CompareNatural},
                                                    {4, CompareNatural},
                                                    {5, CompareNatural}});
    // The first click on a column sorts descending.
    sorter->setDirection(QStringLiteral("ASC"));
    right->addWidget(LvArtikel, 1);
    layout->addLayout(right, 1);

    QVBoxLayout* panel = nullptr;
    picLoad = loadPanel(this, QStringLiteral("Die Artikel werden übertragen. Bitte warten..."), "Label4", &panel);
    lblGesamt = new QLabel(picLoad);
    lblGesamt->setObjectName(QStringLiteral("lblGesamt"));
    auto* countRow = new QHBoxLayout;
    auto* savedLabel = new QLabel(QStringLiteral("gespeichert:"), picLoad);
    savedLabel->setObjectName(QStringLiteral("Label1"));
    lblLoad = new QLabel(picLoad);
    lblLoad->setObjectName(QStringLiteral("lblLoad"));
    countRow->addWidget(savedLabel);
    countRow->addWidget(lblLoad, 1);
    PicLoadBar = loadBar(picLoad);
    cmdLoadSave = namedButton(QStringLiteral("cmdLoadSave"), QStringLiteral("Ok"), picLoad);
    panel->addWidget(lblGesamt);
    panel->addLayout(countRow);
    panel->addWidget(PicLoadBar);
    panel->addWidget(cmdLoadSave, 0, Qt::AlignHCenter);
    // The Ok button appears only when a save has ended, so the panel cannot be dismissed with it
    // while rows are still being stored.
    cmdLoadSave->hide();
    connect(cmdLoadSave, &QPushButton::clicked, picLoad, &QWidget::hide);

    connect(search, &QPushButton::clicked, this, &of_frmImport::cmdCVSGroupSearch_Click);
    connect(save, &QPushButton::clicked, this, &of_frmImport::cmdSave_Click);
    connect(importSql, &QPushButton::clicked, this, &of_frmImport::cmdImportSQL_Click);
    connect(CheckAlle, &QCheckBox::clicked, this, [this](bool on) { checkAll(LvArtikel, on); });
    connect(CheckMwst, &QCheckBox::clicked, this, [this] {
        ComboTax->setEnabled(!CheckMwst->isChecked());
        markStep(3);
    });
    connect(ComboTax, &QComboBox::activated, this, [this] { markStep(3); });
    // Only column 0 matters, as it carries the check box; changes to the other cells are ignored.
    connect(LvArtikel, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0) return;
        // The row just ticked or cleared stands out.
        setDropHighlight(LvArtikel, item);
        markStep(2);
    });
    connect(TvwBestell, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        selectedCategory = categoryOf(node);
        markDropNode(TvwBestell, nullptr);
    });
    // A drop stores into the node it lands on. That category becomes the one for the save button
    // only if none was chosen before, so a drop does not override an earlier click.
    acceptRowDrops(TvwBestell, LvArtikel, {}, [this](QTreeWidgetItem* node) {
        if (selectedCategory.isEmpty()) selectedCategory = categoryOf(node);
        saveInto(categoryOf(node).toInt(), ImportWay::Drop);
        markDropNode(TvwBestell, nullptr);
    });

    translateForm(this, QStringLiteral("of_frmImport"));
    setTax(*ComboTax, QStringLiteral("0"));
    fillCategoryTree();
    if (host) host->setStatusPanels(getLangText(QStringLiteral("0223")), QStringLiteral(" "));
}

// Clears first, so a repeated call does not double the nodes.
void of_frmImport::fillCategoryTree() {
    TvwBestell->clear();
    addCategoryNodes(TvwBestell, QStringLiteral("ID"));
}

// `step` counts from 1 and must not exceed the number of step labels, as the index is not checked.
// The label keeps its colour afterwards, so finished steps stay marked.
void of_frmImport::markStep(int step) {
    m_steps[step - 1]->setStyleSheet(QStringLiteral("color: #00FF00;"));
}

void of_frmImport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page kept hidden fills the status bar again when it comes back.
    if (m_host) m_host->setStatusPanels(getLangText(QStringLiteral("0223")), QStringLiteral(" "));
    // Done on showing and not in the constructor, because a page that was kept hidden is not built
    // again when the mapping page returns to it.
    takeHandedRows();
}

// Moves the mapped rows into the list once. Without handed rows the list stays as it was, so
// coming back after a cancelled mapping keeps rows and ticks. An empty list that was handed over
// still clears the old rows.
void of_frmImport::takeHandedRows() {
    auto& handoff = articleImportHandoff();
    if (!handoff.rows) return;
    // Copied before the reset, which destroys the handed list. The reset itself keeps the next
    // showing of the page from filling the list again and losing the ticks.
    const QList<ImportRow> rows = *handoff.rows;
    handoff.rows.reset();
    {
        // Filling the list ticks nothing: step 2 and the highlight wait for
        // the user.
        const QSignalBlocker block(LvArtikel);
        LvArtikel->clear();
        for (const ImportRow& r : rows)
            checkRow(LvArtikel, {r.plu, r.name, r.price, r.priceHH, r.tax});
    }
    markStep(1);
    CheckAlle->setEnabled(true);
    CheckAlle->setChecked(false);
}

// Opening the file is a test: an unreadable file is treated like a cancelled dialog. Both clear
// the path, and without a path saveInto stores nothing.
void of_frmImport::cmdCVSGroupSearch_Click() {
    cmdLoadSave->hide();
    const QString path = chooseFile ? chooseFile(QStringLiteral("CSV (*.csv);;Alle Dateien (*)")) : QString();
    QFile test(path);
    if (path.isEmpty() || !test.open(QIODevice::ReadOnly)) {
        txtCVS->clear();
        return;
    }
    txtCVS->setText(path);
    // Must be set before the mapping page is opened, because that page reads the path in its
    // constructor.
    articleImportHandoff().file = path;
    pumpMessages();
    if (m_host) m_host->openOfficePage(OfficePage::CsvOrder);
}

// The button needs a category that was clicked before, or one taken over from a first drop;
// saveInto does all further checks.
void of_frmImport::cmdSave_Click() {
    if (selectedCategory.isEmpty()) {
        systemMessage(getLangText(QStringLiteral("0214")), QString(), 0, this);
        return;
    }
    saveInto(selectedCategory.toInt(), ImportWay::SaveButton);
}

// Stores the ticked rows in `category`, for the button and for a drop alike: it collects the list,
// asks for confirmation, saves with progress shown, then takes finished rows off and colours the
// refused ones. It returns silently without an existing CSV file or without a ticked row.
void of_frmImport::saveInto(int category, ImportWay way) {
    if (txtCVS->text().isEmpty() || !QFileInfo::exists(txtCVS->text())) return;
    // toInt gives 0 for an empty or unreadable id, so such a node ends up here as well.
    if (category <= 0) {
        systemMessage(getLangText(QStringLiteral("0219")), QString(), 0, this);
        return;
    }
    QList<ImportRow> rows;
    QList<bool> checked;
    int count = 0;
    // The two lists run in parallel, and their index is the row's place in the list; the outcome
    // refers to rows by the same numbers. Rows are taken in the order shown, so sorting or
    // dragging beforehand decides the order in which they are handed on.
    for (int i = 0; i < LvArtikel->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LvArtikel->topLevelItem(i);
        rows << ImportRow{item->text(1), item->text(2), item->text(3), item->text(4), item->text(5)};
        checked << (item->checkState(0) == Qt::Checked);
        count += checked.last() ? 1 : 0;
    }
    if (count == 0) return;
    QString name;
    for (int i = 0; i < TvwBestell->topLevelItemCount(); ++i)
        if (categoryOf(TvwBestell->topLevelItem(i)) == QString::number(category))
            name = TvwBestell->topLevelItem(i)->text(0);
    // The last arg call fills %2 and %3 in one pass, so a percent sign followed by a digit in the
    // language text is not mistaken for a place marker.
    const QString question =
        QStringLiteral("%1 %2 \"%3\"")
            .arg(count)
            .arg(getLangText(way == ImportWay::Drop ? QStringLiteral("0224") : QStringLiteral("0215")), name);
    // Only the first button, OK, goes on. Nothing has been changed up to here.
    if (msgBoxButtons(this, question, getLangText(QStringLiteral("0216")), QStringLiteral("OK"),
                      QStringLiteral("Abbrechen"), QString()) != 1)
        return;
    QWidget* window = m_host ? m_host->hostWindow() : nullptr;
    // Messages are pumped after each row, so input could otherwise alter the list while its row
    // numbers are in use. Any return added between here and the re-enabling must also release the
    // window and the cursor.
    if (window) window->setEnabled(false);
    setCursor(Qt::WaitCursor);
    const QString rowCount = QString::number(LvArtikel->topLevelItemCount());
    lblGesamt->setText(way == ImportWay::Drop
                           ? QStringLiteral("Insgesamt: ") + rowCount + QStringLiteral(" Artikel")
                           : getLangText(QStringLiteral("0217")) + QLatin1Char(' ') + rowCount +
                                 QLatin1Char(' ') + getLangText(QStringLiteral("0218")));
    lblLoad->setText(QStringLiteral("0"));
    PicLoadBar->setValue(0);
    PicLoadBar->show();
    cmdLoadSave->hide();
    showCentred(picLoad);
    // Sized by all list rows, not just the ticked ones, while the callback passes the number
    // saved. With 400 rows the step is 4, so 100 saved rows bring the bar to 25 percent; it is
    // hidden at the end instead of being filled up.
    ListProgress progress(LvArtikel->topLevelItemCount());
    // With the box cleared and no entry chosen, the rate stays empty and its id 0, which means no
    // VAT choice at all.
    ImportTaxChoice tax;
    tax.fromFile = CheckMwst->isChecked();
    if (!tax.fromFile && ComboTax->currentIndex() >= 0) {
        tax.rate = ComboTax->currentText();
        tax.rateId = ComboTax->currentData().toLongLong();
    }
    const ImportSaveOutcome out =
        saveImportRows(rows, checked, category, tax, CheckDuplikate->isChecked(), way, [&](int saved) {
            lblLoad->setText(QString::number(saved));
            if (const std::optional<int> percent = progress.afterRow(saved)) PicLoadBar->setValue(*percent);
            pumpMessages();
        });
    // Goes from the last index to the first, so that the numbers still to come stay valid: with 1
    // and 3 to remove, taking row 3 leaves row 1 in place. This needs `removed` in ascending
    // order. takeTopLevelItem passes ownership to the caller, hence the delete.
    for (int i = int(out.removed.size()) - 1; i >= 0; --i)
        delete LvArtikel->takeTopLevelItem(out.removed[i]);
    for (int r : out.refused) {
        // Refused rows stay checked and red: a price that is no number.
        int shift = 0;
        // The refused numbers date from before the removal, so each removed row above moves them
        // up by one. With rows 1 and 3 gone, the refused row 4 is now row 2.
        for (int removed : out.removed)
            if (removed < r) ++shift;
        if (QTreeWidgetItem* item = LvArtikel->topLevelItem(r - shift))
            for (int c = 0; c < LvArtikel->columnCount(); ++c)
                item->setBackground(c, QColor(0xFF, 0xC0, 0xC0));
    }
    lblLoad->setText(QString::number(out.saved.size()));
    PicLoadBar->hide();
    cmdLoadSave->show();
    // Clears only the box itself; the refused and failed rows keep their ticks for another try.
    CheckAlle->setChecked(false);
    pumpMessages();
    unsetCursor();
    if (window) window->setEnabled(true);
    if (!out.failed.isEmpty())
        systemMessage(QStringLiteral("Nicht gespeichert:\r\n") + out.failed.join(QStringLiteral("\r\n")),
                      QString(), 3, this);
}

// Runs a master-data script instead of a CSV import, so it needs neither a category nor ticked
// rows. The script takes effect as a whole or not at all; on failure the message carries the
// reason given in `error`.
void of_frmImport::cmdImportSQL_Click() {
    const QString path =
        chooseFile ? chooseFile(QStringLiteral("SQL-Datei (*.sql);;Textdatei (*.txt);;Alle Dateien (*)"))
                   : QString();
    if (path.isEmpty()) return;
    articleImportHandoff().file = path;
    pumpMessages();
    QString error;
    if (importMasterDataScript(path, &error))
        systemMessage(QStringLiteral("Artikeldaten wurden erfolgreich importiert."), QString(), 0, this);
    else
        systemMessage(QStringLiteral("Beim Import ist ein Fehler aufgetreten.\r\n") + error, QString(), 3,
                      this);
}

// --- Column mapping ----------------------------------------------------------------

of_frmCSVOrder::of_frmCSVOrder(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmCSVOrder"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    grid->addWidget(
        new QLabel(QStringLiteral(" Wählen Sie die Feldernummer, die folgenden Daten entspricht  "), frame),
        0, 0, 1, 4);
    // The order is that of CsvFieldChoice. cmdImport_Click copies the boxes by index, so a label
    // moved here would send its field to the wrong value.
    const char* const labels[] = {"PLU:", "Artikelname:", "VK-Preis:", "HH-Preis:", "MwSt.: "};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), frame), 1 + i, 0);
        comboFeld[i] = new QComboBox(frame);
        comboFeld[i]->setObjectName(QStringLiteral("comboFeld%1").arg(i));
        grid->addWidget(comboFeld[i], 1 + i, 1);
    }
    chbKopf = new QCheckBox(QStringLiteral("Keine Kopfzeile"), frame);
    chbKopf->setObjectName(QStringLiteral("chbKopf"));
    // While ticked, the first row is left out of the import: cmdImport_Click passes the opposite
    // of this box as firstRowToo.
    chbKopf->setChecked(true);
    lblResult = new QLabel(frame);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    auto* import = namedButton(QStringLiteral("cmdImport"), QStringLiteral("importieren"), frame);
    auto* cancel = namedButton(QStringLiteral("cmdCancel"), QStringLiteral("abbrechen"), frame);
    grid->addWidget(chbKopf, 1, 2);
    grid->addWidget(lblResult, 2, 2, 3, 1);
    grid->addWidget(import, 1, 3);
    grid->addWidget(cancel, 2, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(frame);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    layout->addWidget(ListView1, 1);
    QVBoxLayout* panel = nullptr;
    picLoad = loadPanel(this, QStringLiteral("Die Daten werden übertragen. Bitte warten..."), "Label3", &panel);
    PicLoadBar = loadBar(picLoad);
    panel->addWidget(PicLoadBar);
    connect(import, &QPushButton::clicked, this, &of_frmCSVOrder::cmdImport_Click);
    connect(cancel, &QPushButton::clicked, this, &of_frmCSVOrder::cmdCancel_Click);

    translateForm(this, QStringLiteral("of_frmCSVOrder"));
    // Has to come before the boxes are filled, since the field count of the file decides how many
    // numbers they offer.
    loadCsvFile(articleImportHandoff().file);
    for (int i = 0; i < 5; ++i) {
        comboFeld[i]->addItem(QStringLiteral(" ---- "), 0);
        for (int n = 1; n <= m_file.fieldCount; ++n)
            comboFeld[i]->addItem(QString::number(n), n);
        // Suggests the fields in file order. Entry 0 is the dashes, so the entry index equals the
        // field number. With three fields the first three boxes show 1, 2 and 3, and the last two
        // stay blank.
        comboFeld[i]->setCurrentIndex(i + 1 <= m_file.fieldCount ? i + 1 : -1);
    }
}

void of_frmCSVOrder::loadCsvFile(const QString& path) {
    ListView1->clear();
    // The leading colons call the free function that reads the file; inside the class the member
    // of the same name hides it.
    m_file = ::loadCsvFile(path);
    // An empty first title, hidden below, makes column n show field n.
    QStringList titles{QString()};
    for (int n = 1; n <= m_file.fieldCount; ++n)
        titles << QString::number(n);
    ListView1->setColumnCount(int(titles.size()));
    ListView1->setHeaderLabels(titles);
    ListView1->setColumnHidden(0, true);
    // The width comes in twips and is turned into pixels: four fields give 11400 / 5 = 2280 twips,
    // or 152 pixels each.
    for (int n = 1; n <= m_file.fieldCount; ++n)
        ListView1->setColumnWidth(n, csvColumnWidthTwips(m_file.fieldCount) / 15);
    // Fields beyond the count of the first line are cut off for display only; m_file keeps the
    // full rows for the mapping. Shorter rows leave their last cells blank.
    for (const QStringList& row : m_file.rows)
        new QTreeWidgetItem(ListView1, QStringList{QString()} + row.mid(0, m_file.fieldCount));
    lblResult->setText(QStringLiteral("%1 \r\n%2 %3\r\n%4 %5")
                           .arg(getLangText(QStringLiteral("0169")))
                           .arg(m_file.fieldCount)
                           .arg(getLangText(QStringLiteral("0170")))
                           .arg(m_file.lineCount)
                           .arg(getLangText(QStringLiteral("0171"))));
    if (m_host)
        m_host->setStatusPanels(QStringLiteral("%1 %2   %3 %4")
                                    .arg(m_file.fieldCount)
                                    .arg(getLangText(QStringLiteral("0170")))
                                    .arg(m_file.lineCount)
                                    .arg(getLangText(QStringLiteral("0171"))),
                                QStringLiteral(" "));
}

// Maps the rows by the chosen field numbers, hands them over, reports refused lines in one message
// and returns to the import page.
void of_frmCSVOrder::cmdImport_Click() {
    CsvFieldChoice fields{};
    // A blank box counts as 0, the same as the dashes: that value is not taken from the file.
    for (int i = 0; i < 5; ++i)
        fields[i] = comboFeld[i]->currentIndex() < 0 ? 0 : comboFeld[i]->currentData().toInt();
    PicLoadBar->setValue(0);
    showCentred(picLoad);
    pumpMessages();
    ListProgress progress(ListView1->topLevelItemCount());
    QList<int> refused;
    QList<int> badPrices;
    QStringList badTexts;
    // Assigned even when no row could be copied, so the import page then shows an empty list and
    // not the rows of an earlier file. This has to happen before that page is opened.
    articleImportHandoff().rows = mapCsvRows(
        m_file, fields, !chbKopf->isChecked(),
        [&](int copied) {
            if (const std::optional<int> percent = progress.afterRow(copied)) PicLoadBar->setValue(*percent);
        },
        &refused, &badPrices, &badTexts);
    pumpMessages();
    QStringList messages;
    // Each text is empty when its kind of refusal did not occur, so only real problems are joined,
    // one below the other.
    for (const QString& text : {refusedCsvLinesText(refused), refusedCsvPriceLinesText(badPrices),
                                refusedCsvTextLinesText(badTexts)})
        if (!text.isEmpty()) messages << text;
    if (!messages.isEmpty()) systemMessage(messages.join(QStringLiteral("\r\n")), QString(), 3, this);
    if (m_host) m_host->openOfficePage(OfficePage::ImportArticles);
}

// Leaves the handed rows untouched, so the import page finds nothing new and keeps its present
// list.
void of_frmCSVOrder::cmdCancel_Click() {
    if (m_host) m_host->openOfficePage(OfficePage::ImportArticles);
}
