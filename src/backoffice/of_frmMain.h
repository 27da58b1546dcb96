#pragma once

#include "backoffice/articleeditor.h"
#include "backoffice/articlelist.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ListColumnSorter;
class OfficeHost;

// The back-office page "Artikelverwaltung" (page code 1): the category slots
// of the kitchen and counter modes, the article editor and the article list
// of the working category or the search results.  The rules live in
// articleeditor.h, articlelist.h and categoryslots.h; this form moves field
// contents and shows results.
class of_frmMain : public QWidget {
    Q_OBJECT
public:
    // `host`: the back-office window whose status bar the page fills (none
    // in tests, which read the statusText signal).
    explicit of_frmMain(OfficeHost* host = nullptr, QWidget* parent = nullptr);

    // The page's state (names as the page keeps them).
    int intKatMode = 1;
    QString strKatID = QStringLiteral("1");
    QString strOID;
    int lngArtIndex = 0; // selected row, from 1
    bool blnClickSelect = true;
    int intSearchMode = 0; // 0 article list, 1 PLU search, 2 name search
    QString strSearchText;

    // The working category ("" while search results are shown).
    QString workingCategory() const;

    void populateKategorieTree(int highlightID);
    void setKategorieView(int id);
    void populateArtikel(int catID);
    void searchListView(const QString& text, int mode);
    void newArtikel();
    void setArtikelView(const QString& oID);
    void clearFields();
    void setTax(QComboBox* combo, const QString& rate);

    // Replaces the colour dialog (tests): the chosen colour number or -1.
    void setColourChooser(std::function<qint64(QWidget*)> chooser) { m_chooseColour = std::move(chooser); }

    // Controls (tests).
    QLineEdit* nameField() const { return txtArtName; }
    QLineEdit* pluField() const { return txtPLU; }
    QLineEdit* priceField() const { return txtPrice; }
    QLineEdit* happyHourField() const { return txtPreisHH; }
    QLineEdit* stockField() const { return txtBestand; }
    QLineEdit* searchField() const { return txtEANSearch; }
    QLineEdit* categoryNameField() const { return txtWGName; }
    QComboBox* taxList() const { return cmbTax; }
    QComboBox* takeawayTaxList() const { return cmbTax2; }
    QTreeWidget* categoryTree() const { return TvwBestell; }
    QTreeWidget* articleList() const { return LvArtikel; }
    QTreeWidget* searchList() const { return LvArtikelSuche; }
    QPushButton* modeButton(int mode) const { return mode == 2 ? cmbCatMode2 : cmbCatMode1; }
    QComboBox* targetList() const { return ComboWG; }
    QPushButton* copySaveButton() const { return cmdInsertNewArtikel; }
    QPushButton* copyToTargetButton() const { return cmdInsertNewArtikelCat; }
    QPushButton* moveToTargetButton() const { return imgVerschWG; }
    QPushButton* deleteArticlesButton() const { return imgDeleteArtikel; }
    QPushButton* deleteAllButton() const { return imgDeleteAlleArtikel; }

signals:
    // Panel 1 or 2 of the back-office window's status bar.
    void statusText(int panel, const QString& text);

public slots:
    void cmdSave_Click();
    void imgSaveGW_Click();
    void imgDeleteGW_Click();
    void imgFarbe_Click();
    void cmdProdColor_Click();
    void imgEANgenerieren_Click();
    void imgNeuartikel_Click() { newArtikel(); }
    void imgPLUsuche_Click() { startSearch(articles::SearchPLU); }
    void imgTextsuche_Click() { startSearch(articles::SearchName); }
    void imgSortOben_Click() { moveSelected(-1); }
    void imgSortUnten_Click() { moveSelected(1); }
    void modePressed(int mode, bool pressed);
    // After a row of the article list was dragged to a new place: the list
    // order becomes the SortID order.
    void articlesReordered();
    void TvwBestell_NodeClick(QTreeWidgetItem* item);
    // Copy, move and delete of the selected articles.
    void cmdInsertNewArtikel_Click();
    void cmdInsertNewArtikelCat_Click() { copyOrMoveToTarget(false); }
    void imgVerschWG_Click() { copyOrMoveToTarget(true); }
    // Rows of the article list dropped on a node of the category tree.
    void TvwBestell_Drop(QTreeWidgetItem* node);
    void imgDeleteArtikel_Click();
    void imgDeleteAlleArtikel_Click();

private:
    void buildControls();
    void loadPage();
    void startSearch(int mode);
    void moveSelected(int delta);
    void renumberSortID();
    void fillTargetList();
    void showCopyControls(bool on);
    void copyOrMoveToTarget(bool move);
    // Copies (or moves) the selected rows of the article list into `target`
    // with one journal line each; stops at the first failure when
    // `stopAtError`.  The number of rows done; the last error in `error`.
    int transferSelected(int target, bool move, const QString& moveAction, bool stopAtError,
                         QString* error);
    void afterTransfer(bool move);
    QList<QTreeWidgetItem*> selectedRows(QTreeWidget* list) const;
    // The tree node of the working category (none while search results show).
    QTreeWidgetItem* workingNode() const;
    void resetKategorieNodes();
    // The OK/Cancel box of the deletes: "Achtung!", a blank line, `text`;
    // true for OK.
    bool confirmDelete(const QString& text, const QString& titleCode);
    void articleSelected(QTreeWidget* list);
    void refillShownList();
    void setWorkingCategory(const QString& id);
    // The slot that "Warengruppe speichern" and "Waren gruppe" act on; 0 while
    // search results are shown.
    int slotCategory() const;
    void setFieldColour(QWidget* w, qint64 colour);
    void setButtonColour(QPushButton* b, qint64 colour);
    void fillArticleRows(QTreeWidget* list, bool search, const QList<articles::ArticleListRow>& rows);
    qint64 chooseColour();
    void showStatus(int panel, const QString& text);

    OfficeHost* m_host = nullptr;
    std::function<qint64(QWidget*)> m_chooseColour;
    qint64 m_slotColour = 0;
    qint64 m_articleColour = 0;

    QWidget* pbLeiste1;
    QPushButton* imgDeleteGW;
    QPushButton* imgDeleteAlleArtikel;
    QPushButton* imgDeleteArtikel;
    QPushButton* imgNeuartikel;
    QPushButton* imgTextsuche;
    QPushButton* imgPLUsuche;
    QLineEdit* txtEANSearch;
    QLineEdit* txtWGName;
    QToolButton* imgSortUnten;
    QToolButton* imgSortOben;
    QToolButton* imgSaveGW;
    QToolButton* imgFarbe;
    QLabel* lblFarbe;
    QPushButton* cmbCatMode1;
    QPushButton* cmbCatMode2;
    QTreeWidget* TvwBestell;
    QTreeWidget* LvArtikel;
    QTreeWidget* LvArtikelSuche;
    QGroupBox* frameArtikel;
    QLineEdit* txtArtName;
    QLineEdit* txtPLU;
    QToolButton* imgEANgenerieren;
    QLineEdit* txtPrice;
    QLineEdit* txtPreisHH;
    QComboBox* cmbTax;
    QComboBox* cmbTax2;
    QLineEdit* txtBestand;
    QCheckBox* chbBeilage;
    QPushButton* cmdProdColor;
    QWidget* Frame1;
    QComboBox* ComboWG;
    QPushButton* cmdInsertNewArtikelCat;
    QPushButton* imgVerschWG;
    QPushButton* cmdInsertNewArtikel;
    QPushButton* cmdSave;
    QLineEdit* txtHiddenKatID;
    ListColumnSorter* m_articleSorter = nullptr;
    ListColumnSorter* m_searchSorter = nullptr;
};
