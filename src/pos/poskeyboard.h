#pragma once

#include "pos/poslayout.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLineEdit;
class TouchButton;

// picBoxKeyboard of the POS screen: the free-article entry (pbDiverse) and the
// German on-screen keyboard under it.  Each key puts the focus on the field
// chosen last (strFocusField) and types its character there; Clear and Back
// work on the three fields of the free-article entry only.  What the fields
// and the save, tax, cancel and exit keys do belongs to the free-article entry.
class PosKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit PosKeyboard(QWidget* parent = nullptr);

    // strFocusField: "txtWare", "txtMenge", "txtPreis" or "txtFreeText".
    void setFocusField(const QString& name) { m_focusField = name; }
    QString focusField() const { return m_focusField; }
    // The free-text field lives in another panel; the screen hands it over.
    void setFreeTextField(QLineEdit* field) { m_txtFreeText = field; }

    // focusKeyboardField: the field of strFocusField, txtWare for any other
    // value; it gets the focus.
    QLineEdit* focusKeyboardField();

    void pressKey(int index); // cmd1all(index)
    void pressSpace();
    void pressMal();
    void pressGeteilt();
    void pressClear();
    void pressBack();
    bool shiftDown() const;
    void setShiftDown(bool down);

    void applyLayout(const KeyboardLayout& layout, int keyFontSize, int buttonFontSize);

    QLineEdit* txtWare() const { return m_txtWare; }
    QLineEdit* txtMenge() const { return m_txtMenge; }
    QLineEdit* txtPreis() const { return m_txtPreis; }
    QWidget* pbDiverse() const { return m_pbDiverse; }
    TouchButton* key(int index) const { return m_keys.value(index); }
    TouchButton* cmdOAWare() const { return m_cmdOAWare; }
    TouchButton* cmdOAMenge() const { return m_cmdOAMenge; }
    TouchButton* cmdOAPreis() const { return m_cmdOAPreis; }
    TouchButton* cmdMwst() const { return m_cmdMwst; }
    TouchButton* cmdOASave() const { return m_cmdOASave; }
    TouchButton* cmdCancel() const { return m_cmdCancel; }
    TouchButton* cmdSonstigeExit() const { return m_cmdSonstigeExit; }

private:
    void type(const QString& text);
    QLineEdit* editableField() const; // the field Clear and Back may change, or none

    QString m_focusField;
    QWidget* m_pbDiverse;
    QLineEdit* m_txtWare;
    QLineEdit* m_txtMenge;
    QLineEdit* m_txtPreis;
    QLineEdit* m_txtFreeText = nullptr;
    TouchButton* m_cmdOAWare;
    TouchButton* m_cmdOAMenge;
    TouchButton* m_cmdOAPreis;
    TouchButton* m_cmdMwst;
    TouchButton* m_cmdOASave;
    QList<TouchButton*> m_keys;
    TouchButton* m_chbShif;
    TouchButton* m_cmdCancel;
    TouchButton* m_cmdSpace;
    TouchButton* m_cmdClear;
    TouchButton* m_cmdBack2;
    TouchButton* m_cmdMal;
    TouchButton* m_cmdGeteilt;
    TouchButton* m_cmdSonstigeExit;
};
