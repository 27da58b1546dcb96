#pragma once

#include "backoffice/adminarealayout.h"

#include <QHash>
#include <QSize>
#include <QWidget>
#include <functional>

class AdminPeriodPopup;
class QLineEdit;
class QPushButton;

// Makes the widget of one panel of the administration area.  A panel:
//  - is given its name as objectName and its place by the area;
//  - may have a slot or Q_INVOKABLE `showPanel()`, run every time its area
//    button shows it (the dashboard also at the area's load);
//  - names its period fields as the area expects (txtUserDatumVon1 ..
//    txtUserDatumBis4): a click into one opens the period popup, which writes
//    the chosen period into both; in the journal panel the popup then clicks
//    its search button cmdKJSearch;
//  - finds what the area offers it as properties: journalColumnFactor,
//    closingColumnFactor, tableMode, specialChars, specialCharCodes, fontStep.
using AdminPanelFactory = std::function<QWidget*(QWidget* parent)>;

// Installs the factory of a panel ("pbKassenJournal"); panels without one
// show a placeholder.  Adding a panel touches only this table.
void setAdminPanelFactory(const QString& panel, AdminPanelFactory factory);
bool hasAdminPanelFactory(const QString& panel);

// The administration area: a full-screen window with the navigation column
// and one of nine panels, opened by the office button of the POS screen.
class frmAdminOffice : public QWidget {
    Q_OBJECT
public:
    // `screenPixels`: the screen to cover; empty for the primary screen.
    explicit frmAdminOffice(QWidget* parent = nullptr, QSize screenPixels = QSize());

    const AdminAreaScale& scale() const { return m_scale; }
    const AdminAreaLayout& areaLayout() const { return m_layout; }
    QPushButton* button(const QString& control) const { return m_buttons.value(control); }
    QWidget* panel(const QString& name) const { return m_panels.value(name); }
    QString visiblePanel() const;
    QString chosenButton() const { return m_chosen; }
    AdminPeriodPopup* periodPopup() const { return m_popup; }

    // What the area read at load for its panels.
    int tableMode() const { return m_tableMode; }

    void layoutAdminOffice();
    void resetAdminButtonColors();
    // An area button: colours, the panel shown, the panel's own loading.
    void areaButtonClicked(const QString& control);
    // Shows a panel without a button (the customer list opens the details).
    Q_INVOKABLE void showAdminPanel(const QString& name);
    // Opens the period popup under the panel of a period field.
    void openPeriodPopup(QLineEdit* field);

public slots:
    void cmdKasse_Click();
    void cmdVerwaltung_Click();
    void cmdSettings_Click();
    void cmdExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QWidget* makePanel(const QString& name);
    void colourButton(QPushButton* button, qint64 back, qint64 hoverBack);
    void takePeriod(int mode, const QString& from, const QString& to);
    void placeNamedControls();

    QSize m_screenTwips;
    AdminAreaScale m_scale;
    AdminAreaLayout m_layout;
    int m_tableMode = 0;
    QString m_specialChars;
    QString m_specialCharCodes;
    QString m_chosen;
    QWidget* picCommandBtn = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QWidget*> m_panels;
    AdminPeriodPopup* m_popup = nullptr;
};
