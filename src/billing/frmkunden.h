#pragma once

#include "pos/customerlink.h"

#include <QWidget>

class QCheckBox;
class frmOrderSplitt2;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TouchButton;

// The customer box: finds a customer by number, card, company or name (or
// lists all), shows its details, lets staff with the right to manage
// customers create one on the spot, and on "übernehmen" links the customer
// and its discount to the order on screen (intKundenMode 1), to the bill of
// the payment dialog (intZahlMode 2), or hands only its name to the
// reservation panel (intKundenMode 3).  A topmost window, not modal; the
// screen that opened it is given back when it closes.  The rules live in
// pos/customerlink.h and billing/customers.h.
class frmKunden : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int intKundenMode MEMBER intKundenMode)
    Q_PROPERTY(int intZahlMode MEMBER intZahlMode)
public:
    explicit frmKunden(QWidget* parent = nullptr);

    int intKundenMode = 0; // 1 link to the order, 2 link for the bill, 3 pick for a reservation
    int intZahlMode = 0;   // 2: opened from the payment dialog

    void searchKunden(const QString& text);
    void showKunde(qint64 oKID);
    void linkKundeToOrder(); // "übernehmen"
    void saveNewKunde();     // "speichern" of the quick creation
    qint64 chosenKunde() const { return m_chosen; }

    // Search panel.
    QWidget* pbKundenDetails = nullptr;
    QLineEdit* txtKundenKarte = nullptr;
    QList<TouchButton*> cmdZ; // "0" .. "9"
    TouchButton* cmdZClear = nullptr;
    TouchButton* cmdZStern = nullptr;
    QTreeWidget* lvKundenDetails = nullptr;
    QLabel* lblKundenMessage = nullptr;
    QGroupBox* FrameKDetails = nullptr;
    QLabel* lblKNr = nullptr;
    QLabel* lblKAdresse = nullptr;
    QLabel* lblKInfo = nullptr;
    QLabel* lblComment = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtKARabatt = nullptr;
    TouchButton* CheckRabatt = nullptr;
    TouchButton* cmdBarOK = nullptr;
    TouchButton* cmdKundenAbrechen = nullptr;
    TouchButton* cmdNeuKunde = nullptr;

    // Quick creation.
    QWidget* pbNeueKunde = nullptr;
    QLineEdit* txtKundenNr = nullptr;
    QLineEdit* txtKFirma = nullptr;
    QLineEdit* txtKKontaktperson = nullptr;
    QLineEdit* txtKStrasse = nullptr;
    QLineEdit* txtKPLZ = nullptr;
    QLineEdit* txtKOrt = nullptr;
    QLineEdit* txtKKarte = nullptr;
    QLineEdit* txtKRabatt = nullptr;
    QLineEdit* txtKComent = nullptr;
    QCheckBox* CheckGD = nullptr;
    QComboBox* ComboDay = nullptr;
    QComboBox* ComboMonth = nullptr;
    QComboBox* ComboYear = nullptr;
    TouchButton* cmdKNrGenerator = nullptr;
    TouchButton* cmdKSave = nullptr;
    TouchButton* cmdAbbrechen = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSearchPanel();
    void buildCreationPanel();
    void layOut();
    void setToggle(bool on);
    void clearCreationFields();
    void showCreation(bool show);
    void markField(QLineEdit* field, const QString& text = QString());
    void giveBackCaller();
    void linkForPayment(const KundenDetails& k, double rabatt);
    // The payment dialog that opened this box (intZahlMode 2), nullptr when
    // gone or opened otherwise.
    frmOrderSplitt2* paymentDialog() const;
    void linkForOrder(const KundenDetails& k, double rabatt);

    qint64 m_chosen = 0;
    std::optional<KundenDetails> m_details;
    bool m_callerGivenBack = false;
    bool m_mayCreate = false; // right 8, and not an order terminal
    QList<QLabel*> m_creationLabels;
    QLabel* m_lblSearch = nullptr;
};
