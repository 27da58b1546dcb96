#pragma once

// The article exchange pages of the back office: "Export Artikel" (code 3),
// "Import Artikel" (code 6, kept while the back office runs) and the column
// mapping of a chosen ";" file (code 4), which hands its rows to the import
// page.  The rules live in settings/articleexchange.h.

#include "settings/articleexchange.h"

#include <QWidget>
#include <functional>

class OfficeHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the mapping page hands to the import page: the chosen file and, after
// "importieren", the rows of the import list.
struct ArticleImportHandoff {
    QString file; // strImportFile
    std::optional<QList<ImportRow>> rows;
};
ArticleImportHandoff& articleImportHandoff();

class of_frmExportArtikel : public QWidget {
    Q_OBJECT
public:
    explicit of_frmExportArtikel(OfficeHost* host, QWidget* parent = nullptr);
    void fillExportList(const QString& category);
    void cmdExportAll_Click();
    void cmdExportAllSQL_Click();
    // The save dialogs; tests answer them ("" = cancelled).
    std::function<QString(const QString& preset, const QString& filter)> chooseFile;

    QTreeWidget* TvwBestell = nullptr;
    QTreeWidget* LvArtikel = nullptr;
    QCheckBox* CheckAlle = nullptr;

private:
    OfficeHost* m_host = nullptr;
};

class of_frmImport : public QWidget {
    Q_OBJECT
public:
    explicit of_frmImport(OfficeHost* host, QWidget* parent = nullptr);
    void fillCategoryTree();
    void cmdCVSGroupSearch_Click();
    void cmdSave_Click();
    void saveInto(int category, ImportWay way);
    void cmdImportSQL_Click();
    // The open dialogs; tests answer them ("" = cancelled).
    std::function<QString(const QString& filter)> chooseFile;

    QLineEdit* txtCVS = nullptr;
    QCheckBox* CheckMwst = nullptr;
    QComboBox* ComboTax = nullptr;
    QCheckBox* CheckAlle = nullptr;
    QCheckBox* CheckDuplikate = nullptr;
    QTreeWidget* TvwBestell = nullptr;
    QTreeWidget* LvArtikel = nullptr;
    QString selectedCategory;
    // The progress panel of a save: the total line, the saved count, the
    // percent bar and "Ok", which hides the panel.
    QWidget* picLoad = nullptr;
    QLabel* lblGesamt = nullptr;
    QLabel* lblLoad = nullptr;
    QProgressBar* PicLoadBar = nullptr;
    QPushButton* cmdLoadSave = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeHandedRows();
    void markStep(int step);
    OfficeHost* m_host = nullptr;
    QList<QLabel*> m_steps;
};

class of_frmCSVOrder : public QWidget {
    Q_OBJECT
public:
    explicit of_frmCSVOrder(OfficeHost* host, QWidget* parent = nullptr);
    void loadCsvFile(const QString& path);
    void cmdImport_Click();
    void cmdCancel_Click();

    QComboBox* comboFeld[5] = {};
    QCheckBox* chbKopf = nullptr;
    QLabel* lblResult = nullptr;
    QTreeWidget* ListView1 = nullptr;
    // Shown while the rows go over to the import list.
    QWidget* picLoad = nullptr;
    QProgressBar* PicLoadBar = nullptr;

private:
    OfficeHost* m_host = nullptr;
    CsvImportFile m_file;
};
