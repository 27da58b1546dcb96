#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

// The cash count ("Zählprotokoll"): how many notes and coins of each of the
// 15 denominations lie in the drawer.  The rules of the dialog's fields and
// keypad live here; the dialog only shows them.

inline constexpr int kCashDenominationCount = 15;
// Columns of TBL_ZPROTOKOLL and captions of the denominations, largest first.
extern const char* const kCashCountColumns[kCashDenominationCount];
extern const char* const kCashCountCaptions[kCashDenominationCount];

class CashCount {
public:
    CashCount();

    // The text of each field (index 0..14); every field starts with "0".
    const QString& text(int index) const { return m_texts.at(std::size_t(index)); }
    void setText(int index, const QString& text);
    // The field the keypad writes into (intZaehlIndex − 1).
    int current() const { return m_current; }

    // Opening: the first field is current and shows empty instead of "0".
    void open();
    // Choosing a field: the field left shows "0" again when empty; the chosen
    // field is emptied when it shows "0".
    void choose(int index);
    // The keypad: on a field showing "0" (blanks trimmed) the key's text
    // replaces it, otherwise it is appended.  Keys "0".."9" and "00".
    void enterDigit(const QString& key);
    // "<<": the last character goes; a field of one character becomes "0".
    void back();
    // "C": the field becomes "0".
    void clear();

    // The counted total: each field read as a whole number (0 when it is
    // empty or none) times its denomination.
    double total() const;
    // Why the counts cannot be stored: the first field whose text is not
    // empty and no whole number from 0 by the rule of every typed number
    // ("1.000" is ambiguous, "2,5" no count), named by its denomination;
    // "" when every field holds a count.
    QString refusal() const;
    // The total as the dialog shows it ("#,##0.00;") and as it is handed on:
    // that text read back (two decimals).
    QString totalText() const;
    double totalAsShown() const;
    // The counts stored: each field as a whole number, 0 when it is empty
    // (stored only when refusal() is empty).
    std::array<qint64, kCashDenominationCount> storedCounts() const;

private:
    std::array<QString, kCashDenominationCount> m_texts;
    int m_current = 0;
};

// The pending count: the row with the placeholder closing number 9999999
// that the next Z closing adopts.  Opening the dialog discards one saved
// earlier; saving adds one.  false with the error text when the database
// fails.
bool discardPendingCashCount(QString* error = nullptr);
bool savePendingCashCount(const std::array<qint64, kCashDenominationCount>& counts, QString* error = nullptr);
// The counts stored under a closing number (9999999 for the pending one);
// false when there is none (several rows: the last one read).
bool readCashCount(qint64 closingNumber, std::array<qint64, kCashDenominationCount>* counts);
