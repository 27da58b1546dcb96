#pragma once

// The sample article lines and the test receipt of the receipt settings
// pages.  They print fixed sample values (not the print engine's bill) so a
// manager sees what a layout, a header text or a printer's command set does
// before the first real bill.

#include "printing/printercodes.h"
#include "printing/rawprint.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One formatted sample column: the field and its suffix with the field words
// replaced by the sample values of kind 1 (one-line layout) or 2 (two-line
// layout), right-aligned to the width ("Artikel" left-aligned after one
// blank); a longer text is not cut.
QString formatPreviewField(const QString& field, const QString& width, const QString& suffix, int kind);

// The sample line of a one-line formula (5 groups, kind 1).
QString previewLineOne(const QString& formulaOne);
// The sample of a two-line formula (10 groups, kind 2): the first line, and
// CR LF and the second line when that is not blank.
QString previewLinesMany(const QString& formulaMany);
// What the receipt texts page shows: one-line sample, CR LF, two-line sample.
QString bonPreviewText(const QString& formulaOne, const QString& formulaMany);

// The command set of the test receipt, picked by DRUCKER/RechnungPrint:
// 1 receipt (BP...), 2 kitchen (KP...), 3 counter (TP...); any other value
// an empty set.
struct TestReceiptCommands {
    QString init, lineFeed, cutter, titleFont;
    QString logoTop, logoTopMode, logoBottom, logoBottomMode;
};
// `hardwareVariant` false reads the top logo of the receipt-texts variant
// (BPLogo/BPLogoModus and twins).
TestReceiptCommands readTestReceiptCommands(const QString& routingValue, bool hardwareVariant);

enum class TestReceiptVariant { Hardware, ReceiptTexts };

// Everything the test receipt prints besides its fixed texts.
struct TestReceiptInput {
    TestReceiptVariant variant = TestReceiptVariant::Hardware;
    TestReceiptCommands commands;
    QString header; // the header file's text; empty when missing
    QString footer;
    QString headerFont = QStringLiteral("33");
    QString bodyFont = QStringLiteral("0");
    QString footerFont = QStringLiteral("8");
    QString headerPosition = QStringLiteral("2");
    QString footerPosition = QStringLiteral("2");
    int width = 42;
    QString currency = QStringLiteral("CHF");
    QString startBonNummer = QStringLiteral("00000");
    QString bodyText; // receipt-texts variant: the article preview of the page
    QDateTime now;
    SpecialChars lists;
    // Language texts of the receipt-texts variant: 0347 title, 0348 total,
    // 0349 VAT heading, 0350 date, 0351 operator line.
    QString titleText, totalText, vatHeading, dateText, operatorText;
};

// Reads the settings of the text kind (1 receipt, 2 hospitality receipt), the
// command set, the header and footer files and the language texts.
TestReceiptInput readTestReceiptInput(TestReceiptVariant variant, int textKind, const SpecialChars& lists);

QByteArray testReceiptBytes(const TestReceiptInput& input);

// Prints the test receipt on the printer named.  A blank name fails with the
// page's "choose a printer" text; a printer that cannot be reached with its
// "not opened" text (language text 0209, or 0346 on the receipt texts page).
PrintResult printTestBon(TestReceiptVariant variant, int textKind, const QString& printerName,
                         const SpecialChars& lists, const QString& bodyText = QString());
