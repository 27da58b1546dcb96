#pragma once

#include "billing/customers.h"
#include "reports/reportframe.h"
#include "reports/reportlist.h"

#include <functional>

class OfficeHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The customer editor with the bills of the customer in a period.  One
// widget serves as the back-office page (page code 34, and the editor that
// the customer list opens) and as the detail panel pbKundenDetails of the
// administration area; the options carry the differences.
class of_frmNewKunden : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        // The administration-area panel: no integrity stamp, no audit line,
        // no delete, no status bar; its own period fields that the area's
        // popup fills; the bills listed at once; the total in a list of its own.
        bool adminPanel = false;
    };

    // `host`: the back-office window; nullptr for the panel.
    of_frmNewKunden(const Options& options, OfficeHost* host, QWidget* parent = nullptr);

    // The public id of the customer in the fields as text; empty for a new one.
    QString strOKID;

    // Shows an existing customer (bill controls, period preset, fields) or
    // an empty editor for a new one.
    void showCustomer(qint64 oKID);
    void showNewCustomer();

    void KundenView(qint64 oKID);
    // Stores the fields; true when the row was stored.
    bool saveKunde();
    void clearKundenFields();
    // The birthday selectors as at opening (the panel refills them each
    // time the customer area is shown).
    void fillBirthdaySelectors();
    void setUpKundenDetails();
    // Lists the bills of the period fields; false when nothing was listed.
    bool searchBills();
    void populateKundenDetails(const QString& from, const QString& to, const QString& okid);
    bool printA4();
    [[nodiscard]] bool printBon();

    // What "zurück" does after emptying the editor: show the list.  The
    // standalone page opens the list page.
    void setBackAction(std::function<void()> back) { m_back = std::move(back); }

    // The fields as the rules take them.
    customers::CustomerFields fields() const;
    // Whether the birthday in the selectors exists (false: it is not stored).
    bool birthdayValid() const;

    QLineEdit* numberField() const { return txtKundenNr; }
    QComboBox* salutationField() const { return txtKFirma; }
    QLineEdit* nameField() const { return txtKKontaktperson; }
    QLineEdit* streetField() const { return txtKStrasse; }
    QLineEdit* postcodeField() const { return txtKPLZ; }
    QLineEdit* townField() const { return txtKOrt; }
    QLineEdit* discountField() const { return txtKRabatt; }
    QLineEdit* cardField() const { return txtKKarte; }
    QPlainTextEdit* remarkField() const { return txtKComent; }
    QCheckBox* birthdayBox() const { return CheckGD; }
    QComboBox* daySelector() const { return ComboDay; }
    QComboBox* monthSelector() const { return ComboMonth; }
    QComboBox* yearSelector() const { return ComboYear; }
    QAbstractButton* generatorButton() const { return m_generator; }
    QAbstractButton* saveButton() const { return cmdKSave; }
    QAbstractButton* saveBackButton() const { return cmdKSaveBack; }
    QAbstractButton* backButton() const { return m_backButton; }
    QAbstractButton* newButton() const { return m_newButton; }
    QAbstractButton* deleteButton() const { return imgKundeDelete; } // null on the panel
    QAbstractButton* searchButton() const { return m_search; }
    QAbstractButton* a4Button() const { return m_printA4; }
    QAbstractButton* bonButton() const { return m_printBon; }
    ReportListView* billList() const { return lvKundenDetails; }
    ReportListView* billTotalList() const { return lvKundenDetailsTotal; } // null on the page
    QLabel* totalLabel() const { return lblKDTotal; }                      // null on the panel
    bool billControlsShown() const { return m_billsShown; }

    // &HC0C0FF, the background of a refused number or card field.
    static constexpr qint64 kRefusedColour = 0xC0C0FF;

public slots:
    void cmdKSave_Click();
    void cmdKSaveBack_Click();
    void back_Click();
    void new_Click();
    void delete_Click();
    void generator_Click();

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setBillControlsVisible(bool shown);
    void presetPeriod();
    void markRefused(QLineEdit* field, const QString& text);
    void setFieldColour(QLineEdit* field, qint64 colour);
    void birthdayToggled();
    QString customerPrintName() const;

    Options m_options;
    OfficeHost* m_host;
    std::function<void()> m_back;
    bool m_billsShown = false;
    double m_total = 0;

    QLineEdit* txtKundenNr;
    QComboBox* txtKFirma;
    QLineEdit* txtKKontaktperson;
    QLineEdit* txtKStrasse;
    QLineEdit* txtKPLZ;
    QLineEdit* txtKOrt;
    QCheckBox* CheckGD;
    QComboBox* ComboDay;
    QComboBox* ComboMonth;
    QComboBox* ComboYear;
    QLineEdit* txtKRabatt;
    QLineEdit* txtKKarte;
    QPlainTextEdit* txtKComent;
    QAbstractButton* m_generator;
    QAbstractButton* cmdKSave;
    QAbstractButton* cmdKSaveBack;
    QAbstractButton* m_backButton;
    QAbstractButton* m_newButton;
    QAbstractButton* imgKundeDelete = nullptr;
    QLabel* m_periodCaption;
    QAbstractButton* m_search;
    QAbstractButton* m_printA4;
    QAbstractButton* m_printBon;
    ReportListView* lvKundenDetails;
    ReportListView* lvKundenDetailsTotal = nullptr;
    QLabel* lblKDTotal = nullptr;
    QList<QLabel*> m_labels;
};
