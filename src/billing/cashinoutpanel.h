#pragma once

#include "billing/cashinout.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class TouchButton;

// pbF3 of the POS function screen: a cash deposit or withdrawal with amount,
// VAT rate and subject, typed on its keypad.  The kind follows the caption.
class CashInOutPanel : public QWidget {
    Q_OBJECT
public:
    explicit CashInOutPanel(QWidget* parent = nullptr);

    // Opening for a deposit (cmdEingabe) or a withdrawal (cmdAusgabe), once
    // the operator's right 6 is there: caption, empty fields, the rates.
    void openKind(EinAusKind kind);
    void pressKey(const QString& key); // "0".."9", "00", ","
    void imgEAClear_Click();
    void imgEABack_Click();
    void cmdEinAusSave_Click();

    QLabel* lblEinAusgabe() const { return m_caption; }
    QLineEdit* txtEinAusSum() const { return m_amount; }
    QComboBox* comboTax() const { return m_tax; }
    QLineEdit* txtEinAusBetreff() const { return m_subject; }
    const EinAusSaveResult& lastSave() const { return m_last; }

private:
    QLabel* m_caption = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_tax = nullptr;
    QLineEdit* m_subject = nullptr;
    EinAusSaveResult m_last;
};
