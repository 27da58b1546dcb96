#pragma once

#include "printing/printercodes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The byte string of one receipt-printer or display document, built step by
// step.  A step whose command string or special-character lists are broken is
// left out whole (its fixed prefix too) and noted; the document goes on with
// its next step.
class RawDocument {
public:
    explicit RawDocument(SpecialChars lists = SpecialChars::fromSettings()) : m_lists(std::move(lists)) {}

    // The bytes of a command string.
    RawDocument& codes(const QString& commandString) { return codes(QByteArray(), commandString); }
    // A fixed sequence followed by a command string, as one step (ESC "!" and the font codes).
    RawDocument& codes(const QByteArray& prefix, const QString& commandString);
    // A text through the special-character mapping.
    RawDocument& text(const QString& text);
    // A text as Windows-1252 without the mapping.
    RawDocument& plainText(const QString& text);
    RawDocument& bytes(const QByteArray& bytes);
    // A mapped text followed by the line-feed command string.
    RawDocument& line(const QString& text, const QString& lineFeedCodes);
    // A stored logo (FS "p" number mode) when the number is a whole number of
    // 1 or more; nothing for "0" or a text that is not a number.
    RawDocument& logo(const QString& number, const QString& mode);

    // Notes a step the caller left out.
    RawDocument& skip(const QString& reason) {
        m_skipped << reason;
        return *this;
    }

    const QByteArray& data() const { return m_data; }
    // The steps that were left out, for the log.
    const QStringList& skippedSteps() const { return m_skipped; }
    const SpecialChars& lists() const { return m_lists; }

private:
    SpecialChars m_lists;
    QByteArray m_data;
    QStringList m_skipped;
};
