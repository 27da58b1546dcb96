#pragma once

#include "settings/receiptsetup.h"

#include <QWidget>

class OfficeHost;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "Firmendaten" (page code 21): the business's name and address in section
// FIRMA, and the marked lines as the header of receipts and reports.
class of_frmSettFirmendaten : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettFirmendaten(OfficeHost* host, QWidget* parent = nullptr);

    CompanyData shownData() const;
    void cmdAddressSave_Click();
    void chbAdressesave_Click();

    QLineEdit* txtFirma = nullptr;
    QLineEdit* txtInhaber = nullptr;
    QLineEdit* txtStrasse = nullptr;
    QLineEdit* txtPLZ = nullptr;
    QLineEdit* txtOrt = nullptr;
    QLineEdit* txtTelefon = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtUStID = nullptr;
    QLineEdit* txtSteuernr = nullptr;
    QPlainTextEdit* txtSonstig = nullptr;
    QCheckBox* Check[kCompanyLines] = {}; // Check1 .. Check10
    QCheckBox* chbAdressesave = nullptr;
    QCheckBox* chbKopfsave = nullptr;
};
