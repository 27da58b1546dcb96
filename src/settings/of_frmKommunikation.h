#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class OfficeHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Kommunikation" (page code 38): this terminal's role, numbers and address,
// the devices a main till knows, and "Stammdaten aktualisieren" on an order
// terminal.  A page of the back office, and on an order terminal the window
// the POS screen's office button opens (then without a host, with a
// "schliessen" key of its own).  The rules live in settings/terminalsettings.h.
class of_frmKommunikation : public QWidget {
    Q_OBJECT
public:
    explicit of_frmKommunikation(OfficeHost* host, QWidget* parent = nullptr);
    ~of_frmKommunikation() override;

    // The role shown (-1 none).
    int chosenRole() const;
    void OptionKasse_Click(int index);
    void cmdSave_Click();
    void setZCView();
    void editTerminalRow(int row, int col); // grid rows as shown, 0 = the titles
    void cmdZNew_Click();
    void cmdZSave_Click();
    void cmdZDelete_Click();
    void cmdUpdate_Click();
    // Waiting for the main till's answer to "Stammdaten aktualisieren".
    bool waitingForMasterData() const { return m_waitTimer.isActive(); }
    qint64 openTid() const { return m_openTid; }

    QRadioButton* OptionKasse[3] = {};
    QLineEdit* txtKassenID = nullptr;
    QLineEdit* txtHKasseID = nullptr;
    QLineEdit* txtKassePort = nullptr;
    QLineEdit* txtKasseIP = nullptr;
    QLabel* lblKassenID = nullptr;
    QCheckBox* CheckNetzwerk = nullptr;
    QTableWidget* lvZeichen = nullptr;
    QPushButton* cmdZNew = nullptr;
    QPushButton* cmdZDelete = nullptr;
    QPushButton* cmdZSave = nullptr;
    QLineEdit* txtNewZ = nullptr;
    QLineEdit* txtNewZC = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdSave = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showBoxStates(int role);
    void placeEntryBoxes(int row);
    void masterDataAnswered(const QByteArray& chunk);
    void endMasterDataWait();

    OfficeHost* m_host = nullptr;
    QWidget* m_deviceFrame = nullptr;
    qint64 m_openTid = 0;
    QTimer m_waitTimer;
    QMetaObject::Connection m_linkConnection;
    quint64 m_request = 0; // the master-data request waited for
    bool m_cursorSet = false;
};
