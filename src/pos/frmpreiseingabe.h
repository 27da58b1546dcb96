#pragma once

// frmPreisEingabe: the price of an article whose master price is 0, typed on
// a keypad when it is sold.  "OK" with a number hands the text to the POS
// screen (priceConfirmed) and closes; "X" closes without booking.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class TouchButton;

// The entry after a key of the keypad: a digit or "," replaces a lone "0";
// "-" ("negativ") goes in front; "C" empties it.
QString calculatorAfterKey(const QString& entry, const QString& key);

class frmPreisEingabe : public QDialog {
    Q_OBJECT
public:
    explicit frmPreisEingabe(QWidget* owner = nullptr);

    QLineEdit* txtCalculator() const { return m_txtCalculator; }
    TouchButton* key(const QString& name) const; // cmd0..cmd9, cmd00, cmdMinus, cmdClear, cmdOK, imgCancel

    void pressKey(const QString& key);
    void cmdOK_Click();
    void imgCancel_Click();
    void reject() override;

signals:
    // The confirmed price text (a number).
    void priceConfirmed(const QString& text);
    // The dialog went without a price.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TouchButton* makeKey(const QString& name, const QString& caption, const QRect& twips, qint64 back,
                         qint64 fore);
    QLineEdit* m_txtCalculator;
    bool m_done = false;
};
