#pragma once

#include "printing/printercodes.h"

#include <QWidget>

class OfficeHost;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class of_frmBonSettings;

// "Bon / Rechnung" (page code 26): the header and footer texts of the receipt
// and of the hospitality receipt, their alignments and print modes, the
// article preview and the test receipt.  The rules live in
// settings/receiptsetup.h.
class of_frmSettBon : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettBon(OfficeHost* host, QWidget* parent = nullptr);

    // The controls of one document (1 receipt, 2 hospitality receipt).
    struct Document {
        QWidget* frame = nullptr;
        QTextEdit* header = nullptr;
        QPlainTextEdit* preview = nullptr;
        QTextEdit* footer = nullptr;
        QLineEdit* headerFont = nullptr;
        QLineEdit* footerFont = nullptr;
        QPushButton* save = nullptr;
        QPushButton* testPrint = nullptr;
        QPushButton* layoutEditor = nullptr;
        int headerAlignment = 2;
        int footerAlignment = 2;
    };
    Document& document(int n) { return n == 2 ? m_bbeleg : m_bon; }
    int shownDocument() const;

    void loadBonTexts(int document);
    void showBonPreview();
    void setAlignment(int document, bool footer, int alignment);
    void saveDocument(int document); // cmdSaveBonFooter_Click / cmdSaveBBFooter_Click
    void printTest(int document);    // cmdTestPrint_Click / cmdTestPrintBB_Click
    void cmdBonSettings_Click();
    // What the layout editor hands over after a save: its preview.
    void showLayoutPreview(const QString& preview);

    QPushButton* btnBon = nullptr;
    QPushButton* btnBBeleg = nullptr;
    QLineEdit* txtSettingsMode = nullptr;

private:
    void buildDocument(Document& d, int n);
    void showDocument(int n);
    void applyAlignment(QTextEdit* box, int alignment);
    OfficeHost* m_host = nullptr;
    SpecialChars m_specialChars;
    Document m_bon;
    Document m_bbeleg;
};
