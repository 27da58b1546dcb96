#pragma once

#include "billing/paymentsession.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class frmMain;

// The payment context of the order the POS screen shows.
PaymentContext paymentContextOf(frmMain& screen);

// The payment dialog: the open order one row per unit, the keypad with cash,
// tip and change, the payment methods, house mode, customer, delivery
// address, guest count and the print buttons that settle the marked units.
// The rules live in PaymentSession; this form shows its state and forwards
// the presses.
class frmOrderSplitt2 : public QWidget {
    Q_OBJECT
public:
    // `area` is where the POS screen shows its order (frameM2), in pixels;
    // the dialog takes its place.
    explicit frmOrderSplitt2(const PaymentContext& context, const QRect& area = QRect(0, 0, 800, 600),
                             QWidget* parent = nullptr);

    PaymentSession& session() { return *m_session; }
    bool loaded() const { return m_loaded; }

    // The customer dialog linked a customer (intZahlMode 2): the grid is
    // refilled with every unit marked and the discount row.
    void linkCustomer(const CustomerLink& link);
    // The customer dialog ended without a choice.
    void customerDialogClosed();

    // Presses as the buttons make them (also used by tests).
    void pressKeypad(const QString& key);
    void settle(int printMode);
    void leave();

    QTableWidget* MSFlexDefault = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblRest = nullptr;
    QLineEdit* txtBar = nullptr;
    QLineEdit* txtTrinkgeld = nullptr;
    QPushButton* cmdSitzNr = nullptr;
    QPushButton* cmdAllSelect = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdExit3 = nullptr;
    QPushButton* chbImHaus = nullptr;
    QPushButton* chbAusserHaus = nullptr;
    QPushButton* chLieferAdress = nullptr;
    QPushButton* cmdKunden = nullptr;
    QPushButton* cmdBonPrint = nullptr;
    QPushButton* cmdBBonPrint = nullptr;
    QPushButton* cmdNoPrint = nullptr;
    QPushButton* cmdGetrenntPrint1 = nullptr; // "Speisen - Talon"
    QPushButton* cmdGetrenntPrint = nullptr;  // "Theke - Talon"
    QList<QPushButton*> cmd1all;              // keypad 7 8 9 4 5 6 1 2 3 0 ,
    QPushButton* cmd1allClear = nullptr;
    QList<QPushButton*> cmdZahlungsmethode;
    QWidget* pbZahlungsmethode = nullptr;
    QWidget* pbAdresse = nullptr;
    QPlainTextEdit* txtAdress = nullptr;
    QWidget* pbGast = nullptr;
    QLineEdit* txtGast = nullptr;
    QLabel* lblTischSplitten = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void layOut(const QRect& area);
    void createZahlungButtons();
    void showGrid();
    void showFields();
    void showMethods();
    void showHausMode();
    void afterSettle(const SettleOutcome& out);
    void closeWithCommand(const QString& word);
    void printTalons(int kind);
    void openCustomerDialog();
    void saveGuests();

    // Runs a step of the session that may wait (a print, a box); false when
    // the dialog went meanwhile, and then nothing of it may be touched.
    bool runSessionStep(const std::function<void(PaymentSession&)>& step);

    std::shared_ptr<PaymentSession> m_session;
    int m_runningSteps = 0; // steps of runSessionStep not yet ended
    bool m_loaded = false;
    bool m_closing = false;
    double m_factor = 1.0;
    int m_methodsRoom = 0;     // pixels from the payment methods' top to the print keys
    QVector<int> m_gridWidths; // the grid's column widths as laid out
};
