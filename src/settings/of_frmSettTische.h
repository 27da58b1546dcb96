#pragma once

#include "settings/tablenames.h"

#include <QList>
#include <QMap>
#include <QWidget>

class OfficeHost;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Tischverwaltung" (page code 9): table count, columns, the three table
// colours and the names of the tables, with a preview of the plan.  A name
// is stored as soon as another table of the preview is touched.  The rules
// live in settings/tablenames.h.
class of_frmSettTische : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettTische(OfficeHost* host, QWidget* parent = nullptr);

    // The handlers (controls call them; tests too).
    void tableListsChanged(); // Click of ComboTischmenge or ComboCols
    void lblSTische_Click(int nr);
    void chooseColour(QPushButton* button);
    void takeChosenColor(QPushButton* button, qint64 colour); // -1: cancelled
    void cmdTischSettSave_Click();
    void drawTischPreview(int cols, int rows, int tables);

    int openTisch() const { return m_openTisch; }
    QLabel* previewLabel(int nr) const; // nullptr when table nr is not drawn
    qint64 buttonColour(const QPushButton* button) const;

    QComboBox* ComboTischmenge = nullptr;
    QComboBox* ComboCols = nullptr;
    QLineEdit* txtTischeRows = nullptr;
    QLineEdit* txtTischName = nullptr;
    QPushButton* cmdTischAktBediener = nullptr;
    QPushButton* cmdTischAndereBediener = nullptr;
    QPushButton* cmdTischFree = nullptr;
    QFrame* frmTischOrder = nullptr;
    QPushButton* cmdTischSettSave = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stores the open table's name; false (and says so) when that failed.
    bool storeOpenName();
    void setOpenTisch(int nr, const QString& caption);
    void showColour(QPushButton* button, qint64 colour);
    void redraw();
    int shownTables() const;
    int shownCols() const;

    OfficeHost* m_host;
    int m_openTisch = 0;
    bool m_loading = true;
    QList<QLabel*> m_labels;
    QMap<int, QString> m_names;
};
