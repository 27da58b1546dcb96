#pragma once

#include <QWidget>

class OfficeHost;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Sondernzeichen" (page code 25): the characters that receipt printers and
// the customer display get as another byte, and the printer's code table to
// find that byte.  The rules live in settings/receiptsetup.h.
class of_frmSettSondernzeichen : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettSondernzeichen(OfficeHost* host, QWidget* parent = nullptr);

    void setZCView();
    void lvZeichen_ItemClick(int row);
    void cmdZNew_Click();
    void cmdZSave_Click();
    void cmdZDelete_Click();
    void cmdPrint_Click();

    QTreeWidget* lvZeichen = nullptr;
    QPushButton* cmdZDelete = nullptr;
    QPushButton* cmdZSave = nullptr;
    QPushButton* cmdZNew = nullptr;
    QLineEdit* txtZIndex = nullptr;
    QLineEdit* txtNewZ = nullptr;
    QLineEdit* txtNewZC = nullptr;
    QPushButton* cmdPrint = nullptr;

private:
    OfficeHost* m_host = nullptr;
};
