#pragma once

#include "closing/cashcount.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class TouchButton;

// frmZaehlprotokoll: the cash count.  Fifteen fields, one per denomination,
// filled by touch keypad (or keyboard); the total shows as it is typed.
// Opening discards a count saved earlier and not yet closed; "speichern"
// stores the count for the next Z closing and hands its total on
// (saved(total)); "abbrechen" stores nothing.  The dialog is not modal; the
// host sets its counted cash to 0 when it opens it.
class frmZaehlprotokoll : public QDialog {
    Q_OBJECT
public:
    explicit frmZaehlprotokoll(QWidget* parent = nullptr);

    const CashCount& count() const { return m_count; }
    QLineEdit* field(int index) const { return m_fields[index]; }
    QLabel* caption(int index) const { return m_captions[index]; }
    QLineEdit* txtKIst() const { return m_txtKIst; }
    QLabel* lblBestand() const { return m_lblBestand; }
    TouchButton* key(const QString& name) const; // cmd0..cmd9, cmd00, cmdBack, cmdClear, cmdOK, cmdClose

    // "Kassenbestand: " and the expected cash of the closing panel.
    void setBestand(const QString& amountText);

    void chooseField(int index);
    void pressKey(const QString& key);
    void cmdBack_Click();
    void cmdClear_Click();
    void cmdOK_Click();
    void cmdClose_Click();

signals:
    // The count was stored; the counted cash as shown (two decimals).
    void saved(double countedCash);
    // The count could not be stored (the text says why); the dialog stays.
    void saveFailed(const QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount();
    CashCount m_count;
    QLineEdit* m_fields[kCashDenominationCount] = {};
    QLabel* m_captions[kCashDenominationCount] = {};
    QLineEdit* m_txtKIst = nullptr;
    QLabel* m_lblBestand = nullptr;
    bool m_showing = false;
};
