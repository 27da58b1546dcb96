#pragma once

#include "settings/gdpdu.h"

#include <QWidget>
#include <functional>

class OfficeHost;
class ReportPeriodPopup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// "GDPdU-Tools" (page code 11): the tax-audit data medium in three steps
// (supplier, medium, progress), or the copy of the database file.  The rules
// live in settings/gdpdu.h.
class of_frmGDPdU : public QWidget {
    Q_OBJECT
public:
    explicit of_frmGDPdU(OfficeHost* host, QWidget* parent = nullptr);

    void cmdCSV_Click();
    void cmdCSVSave1_Click();
    void cmdCSVSave2_Click();
    void cmdAccess_Click();

    // The folder browser; tests put their own answer here ("" = cancelled).
    std::function<QString()> chooseFolder;

    QLineEdit *txtFirma, *txtInhaber, *txtStrasse, *txtPLZ, *txtOrt, *txtTelefon, *txtFax, *txtEmail,
        *txtUStID, *txtSteuernr;
    QLineEdit *txtUserDatumVon1, *txtUserDatumBis1, *txtSavePath, *txtNameMedien, *txtZipPass, *txtZipPass2;
    QCheckBox *CheckArchiv, *CheckKey;
    QWidget *pbInfo, *FrameCSV1, *FrameCSV2, *FrameCSV3;
    QTreeWidget* lvVorgang;
    QLabel* lblExit;
    QPushButton* cmdOrdnerOpen;
    ReportPeriodPopup* pbCalendUser2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(int step);
    void markField(QLineEdit* field, bool refused);
    OfficeHost* m_host = nullptr;
    GdpduSupplier m_supplier;
    QString m_targetFolder;
};
