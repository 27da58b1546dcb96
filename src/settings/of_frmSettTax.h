/*
 * Declares a settings page that joins two lists, one of tax rates and one of payment methods, with
 * entry fields and buttons for both. Handlers and control pointers are public, so code outside the
 * class can call and read them directly, while the row bookkeeping stays private.
 */
#pragma once

#include "settings/pagewidgets.h"

#include <QWidget>

class OfficeHost;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// "Steuer und Zahlungen": the VAT rates, the standard rate and the payment
// methods (page code 23).  The rules live in settings/taxpayments.h.
class of_frmSettTax : public QWidget {
    Q_OBJECT
public:
    // Explicit, because with the defaulted parent a bare OfficeHost pointer would otherwise
    // convert silently into a page.
    explicit of_frmSettTax(OfficeHost* host, QWidget* parent = nullptr);

    void setTaxView();
    void loadTaxRow(const QString& id);
    void fillZahlungList();
    // Payment methods are addressed by number, tax rows by text, so the two loaders take different
    // key types.
    void loadZahlungRow(qint64 zmid);

    void cmdStTaxSave_Click();
    void cmdTaxNew_Click();
    void cmdTaxSave_Click();
    void cmdTaxDelete_Click();
    void cmdZahlNeu_Click();
    void cmdZahlAktiv_Click();
    void cmdZahlSave_Click();
    void cmdZahlClose_Click();
    void lvZahlung_ItemClick(int row);

    QTreeWidget* lvTax = nullptr;
    QTreeWidget* lvZahlung = nullptr;
    QLineEdit* txtStandardTax = nullptr;
    QLineEdit* txtNewTax = nullptr;
    QLineEdit* txtNewTaxBez = nullptr;
    QLineEdit* txtNewTaxDescr = nullptr;
    QLineEdit* txtTaxID = nullptr;
    QLineEdit* txtHiddenZahlName = nullptr;
    QPlainTextEdit* txtZahlComment = nullptr;
    QCheckBox* CheckDrawer = nullptr;
    QCheckBox* CheckMessage = nullptr;
    QPushButton* cmdZahlAktiv = nullptr;
    QPushButton* cmdTaxNew = nullptr;
    QPushButton* cmdTaxSave = nullptr;
    QPushButton* cmdTaxDelete = nullptr;
    QPushButton* cmdZahlNeu = nullptr;
    QPushButton* cmdZahlSave = nullptr;
    QWidget* frameTaxHidden = nullptr;
    QWidget* frameZahlHidden = nullptr;

private:
    void placeTaxEntryRow(int rows);
    // Held by value, so its full type must be known here; a forward declaration as for the
    // controls would not do.
    ListEntryKeys m_taxKeys;
    OfficeHost* m_host = nullptr;
    qint64 m_openMethod = 0;
    int m_pickedStatus = 1;
};
