#pragma once

#include <QWidget>

class ListColumnSorter;
class OfficeHost;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The side-dish page of the back office (page code 7): the side dishes the
// order screen offers, in their order.  The rules are in ingredients.h.
class of_frmBeilage : public QWidget {
    Q_OBJECT
public:
    explicit of_frmBeilage(OfficeHost* host, QWidget* parent = nullptr);

    // Refills the list and selects row `row` (from 1; 0 none).
    void populateBeilagen(int row);
    void setBeilageView(qint64 id);
    void newBeilage(); // "neue Beilage"

    qint64 heldId() const { return m_id; }
    int heldSortId() const { return m_sortId; }
    QTreeWidget* list() const { return lvBeilage; }
    QLineEdit* nameField() const { return txtBeilage; }
    QToolButton* upButton() const { return cmdBeilageSortOben; }
    QToolButton* downButton() const { return cmdBeilageSortUnten; }
    QPushButton* newButton() const { return cmdNewBeilage; }
    QPushButton* deleteButton() const { return cmdBeilageDelete; }
    QPushButton* saveButton() const { return cmdBeilageSave; }

public slots:
    void lvBeilage_ItemClick(QTreeWidgetItem* item);
    void cmdBeilageSortOben_Click();
    void cmdBeilageSortUnten_Click();
    void cmdBeilageSave_Click();
    void cmdBeilageDelete_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setMoveButtons();
    void move(int step);
    void markName(qint64 colour);
    void afterChange(); // list refilled, nothing held

    OfficeHost* m_host;
    qint64 m_id = 0;
    int m_sortId = 0;
    int m_row = 0;

    QTreeWidget* lvBeilage;
    ListColumnSorter* m_sorter;
    QLineEdit* txtBeilage;
    QToolButton* cmdBeilageSortOben;
    QToolButton* cmdBeilageSortUnten;
    QPushButton* cmdNewBeilage;
    QPushButton* cmdBeilageDelete;
    QPushButton* cmdBeilageSave;
};
