#pragma once

#include <QWidget>
#include <functional>

class OfficeHost;
class ReportPeriodPopup;
class QLineEdit;
class QTreeWidget;

// "Fiskal Prüfung" (page code 40): checks the bills, sold lines and audit-log
// lines of a period of at most 31 days against their stamps and lists the
// result; the list is also kept in postemp/Checksum.csv.  The rules live in
// settings/fiskalcheck.h.  The page keeps its German captions.
class of_frmFiskalCheck : public QWidget {
    Q_OBJECT
public:
    explicit of_frmFiskalCheck(OfficeHost* host, QWidget* parent = nullptr);

    void cmdSuchen_Click();
    void cmdDetailsBericht_Click();

    // The folder browser; tests put their own answer here ("" = cancelled).
    std::function<QString()> chooseFolder;

    QLineEdit* txtUserDatumVon1 = nullptr;
    QLineEdit* txtUserDatumBis1 = nullptr;
    QTreeWidget* LvTB = nullptr;
    ReportPeriodPopup* pbCalendUser2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OfficeHost* m_host = nullptr;
};
