#pragma once

#include <QString>

// The five receipt printers of a terminal.
enum PrinterSlot {
    SlotBon = 1,     // receipt printer
    SlotKueche = 2,  // kitchen printer
    SlotTheke = 3,   // counter printer
    SlotKueche2 = 4, // second kitchen printer
    SlotKueche3 = 5, // third kitchen printer
};

// What a document reads of its slot before it prints (section DRUCKER).
struct PrinterSlotSettings {
    int slot = 0;
    QString printerName;
    QString init;
    QString cutter;
    QString drawerCode;
    QString font;
    QString titleFont;
    QString lineFeed;
    QString paper;
    QString logoTop;
    QString logoTopMode;
    QString logoBottom;
    QString logoBottomMode;
    QString drawerFlag; // "" none, "1" through this printer, "2" on its own port
    QString profileName;

    // The slot has a printer (its name is not blank).
    bool hasPrinter() const { return !printerName.trimmed().isEmpty(); }
    // Dashes to the separator width of the paper.
    QString separator() const;
};

// The settings keys of one slot; slots outside 1..5 have none.
struct PrinterSlotKeys {
    QString printerName, init, cutter, drawerCode, font, titleFont, lineFeed, paper, logoTop, logoTopMode,
        logoBottom, logoBottomMode, drawerFlag, profileName;
};
PrinterSlotKeys printerSlotKeys(int slot);

// The slot a routing key names ("RechnungPrint", "KuechenPrint", ...): its
// value as a whole number, 0 when empty or not a number.
int readRoutingSlot(const QString& routingKey);

// The slot's settings, read afresh; a slot outside 1..5 has an empty printer name.
PrinterSlotSettings readPrinterSlot(int slot);
// The slot that a routing key names, read afresh.
PrinterSlotSettings readRoutedSlot(const QString& routingKey);

// Separator width of a paper width: paper / 2 + 4 to the nearest whole number,
// halves to even ("76" -> 42, "80" -> 44, "58" -> 33); 0 when not a number.
int separatorWidth(const QString& paper);
QString separatorLine(const QString& paper);

// data/printers.ini: one section per printer model with the keys Initializes,
// Cutter, CashDraw, Font, TitleFont, Linefeed and Paper.  Every access reads
// the file afresh; a write rewrites it whole.
QString printersIniRead(const QString& profile, const QString& key);
[[nodiscard]] bool printersIniWrite(const QString& profile, const QString& key, const QString& value);
