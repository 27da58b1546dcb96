/*
 * Builds a document by appending one step after the other in the order of the calls. Each step is
 * parsed or converted completely before its bytes are added, so a broken one leaves a note in
 * m_skipped and no partial bytes.
 */
#include "printing/rawdocument.h"

#include "core/convert.h"

RawDocument& RawDocument::codes(const QByteArray& prefix, const QString& commandString) {
    const auto parsed = parsePrinterCode(commandString);
    if (!parsed) {
        m_skipped << QStringLiteral("ungültige Steuerzeichen „%1“").arg(commandString);
        return *this;
    }
    // The prefix waits for the parse: sent alone, ESC "!" would swallow the next byte of the
    // document as its parameter.
    m_data += prefix;
    m_data += *parsed;
    return *this;
}

RawDocument& RawDocument::text(const QString& text) {
    const auto bytes = printerText(text, m_lists);
    if (!bytes) {
        m_skipped << QStringLiteral("ungültige Sonderzeichen-Listen (BON/Sondernzeichen, BON/SZCharcode)");
        return *this;
    }
    m_data += *bytes;
    return *this;
}

RawDocument& RawDocument::plainText(const QString& text) {
    m_data += toPrinterBytes(text);
    return *this;
}

RawDocument& RawDocument::bytes(const QByteArray& bytes) {
    m_data += bytes;
    return *this;
}

RawDocument& RawDocument::line(const QString& text, const QString& lineFeedCodes) {
    // The line feed follows even when the text was left out.
    this->text(text);
    return codes(lineFeedCodes);
}

RawDocument& RawDocument::logo(const QString& number, const QString& mode) {
    const auto n = vbCInt(number);
    // "0" or an empty setting means no logo and is not noted, whereas "300" is noted below because
    // it does not fit one byte.
    if (!n || *n < 1) return *this;
    const auto m = vbCInt(mode);
    if (*n > 255 || !m || *m < 0 || *m > 255) {
        m_skipped << QStringLiteral("ungültiges Logo „%1“, Modus „%2“").arg(number, mode);
        return *this;
    }
    return bytes(printseq::logo(*n, *m));
}
