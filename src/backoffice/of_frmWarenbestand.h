#pragma once

#include <QString>
#include <QWidget>

class OfficeHost;
class QToolButton;
class ReportListView;

// "Warenbestand" (page code 36): the articles with price, stock, VAT rate and
// category, sorted by a column click, printed on A4 or saved as a semicolon
// file.  The rules live in backoffice/stocklist.h.
class of_frmWarenbestand : public QWidget {
    Q_OBJECT
public:
    explicit of_frmWarenbestand(OfficeHost* host, QWidget* parent = nullptr);

    void populateWarenbestand(const QString& sortField, const QString& direction);
    void lvWarenBestand_ColumnClick(int column);
    bool cmdWBestandDruck_Click();
    bool cmdWBExportXLS_Click();

    ReportListView* list() const { return lvWarenBestand; }
    QToolButton* printButton() const { return cmdWBestandDruck; }
    QToolButton* exportButton() const { return cmdWBExportXLS; }
    QString direction() const { return m_direction; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    OfficeHost* m_host;
    QString m_direction;
    ReportListView* lvWarenBestand;
    QToolButton* cmdWBestandDruck;
    QToolButton* cmdWBExportXLS;
};
