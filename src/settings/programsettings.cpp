/*
 * Moves the display settings between the settings file and one plain struct, with a rule check
 * before anything is stored. Loading replaces colour and choice values the page could not show by
 * defaults, but leaves key counts and font sizes as raw text. Saving runs the check and goes on
 * when nothing was refused: it writes key after key, rereads several of them into the program's
 * global variables, applies the colour scheme and ends with a journal line. The result carries
 * either the refusal or the keys written.
 */
#include "settings/programsettings.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QRegularExpression>

namespace {

const QString G = QStringLiteral("GLOBAL");
const QString P = QStringLiteral("PROGRAMM");
constexpr qint64 kDefaultBackground = 12632256;

// A stored colour number: a whole number from 0 to &HFFFFFF.
std::optional<qint64> colourNumber(const QString& text) {
    // `ok` turns false for text that is no number, an empty setting included, and the caller's
    // value_or then supplies the default. 16777215 is the highest value accepted.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
    return v;
}

} // namespace

QStringList screenResolutionEntries() {
    return {QStringLiteral("automatisch, abhängig von Bildschirmauflösung"),
            QStringLiteral("Bildschirmauflösung - 800 x 600   (12 Zoll)"),
            QStringLiteral("Bildschirmauflösung - 1024 x 768 (ab 15 Zoll)")};
}

ProgramDisplaySettings loadProgramDisplaySettings() {
    ProgramDisplaySettings s;
    const QString background = readSetting(G, QStringLiteral("Background"));
    s.background = colourNumber(background).value_or(kDefaultBackground);
    const int resolution = readSettingInt(P, QStringLiteral("screenresolution"), 0);
    s.screenResolution = resolution >= 0 && resolution <= 2 ? resolution : 0;
    // The POS reads a table mode that is no number as 0; the page shows the same.
    s.tischFunktion = readSettingInt(G, QStringLiteral("TischFunktion"), 0) == 0 ? 0 : 1;
    // Counts and font sizes stay text, so a bad stored value appears in its box unchanged and is
    // judged when the user saves.
    s.wgCols = readSetting(P, QStringLiteral("WGTasteSpalten"));
    s.wgRows = readSetting(P, QStringLiteral("WGTasteZeilen"));
    s.artCols = readSetting(P, QStringLiteral("ArtTasteSpalten"));
    s.artRows = readSetting(P, QStringLiteral("ArtTasteZeilen"));
    s.fontTaste = readSetting(P, QStringLiteral("KassenBtnFont"));
    s.fontListe = readSetting(P, QStringLiteral("KassenTextFont"));
    s.fontForm = readSetting(P, QStringLiteral("KassenFormFont"));
    s.artikelPosition = readSettingInt(G, QStringLiteral("ArtikelPosition"), 0) != 0;
    s.farbschema = readSettingInt(G, QStringLiteral("Farbschema"), 1) == 0 ? 0 : 1;
    return s;
}

int wholeFontSize(const QString& text) {
    // Five digits at most keep toInt from overflowing; the range test sorts out the rest: "99999"
    // and "0" match the pattern but give -1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return -1;
    const int v = t.toInt();
    return v >= 1 && v <= 32767 ? v : -1;
}

ProgramDisplaySaveResult checkProgramDisplaySettings(const ProgramDisplaySettings& s) {
    ProgramDisplaySaveResult r;
    // Each count must be a number the POS can read as a whole number; the
    // article rows must not come out as 0.
    for (const QString* box : {&s.wgCols, &s.wgRows, &s.artCols, &s.artRows}) {
        // The rule of every typed number: "1.000" is ambiguous, "2,5" no count.
        if (!parseTypedWholeNumber(*box, 0, 32767)) {
            r.refusal = ProgramDisplayRefusal::KeyCounts;
            r.message = keyCountsRefusedText();
            return r;
        }
    }
    // The loop above has let through numbers from 0 to 32767, which the dereferences here and
    // below rely on.
    if (*vbCInt(s.artRows) == 0) {
        r.refusal = ProgramDisplayRefusal::KeyCounts;
        r.message = keyCountsRefusedText();
        return r;
    }
    // 5 x 5 = 25 is refused, 4 x 6 = 24 passes. Even 32767 x 32767 = 1073676289 fits a 32-bit int.
    if (*vbCInt(s.wgCols) * *vbCInt(s.wgRows) >= 25) {
        r.refusal = ProgramDisplayRefusal::CategoryKeys;
        r.message = categoryKeysRefusedText();
        return r;
    }
    // The running program keeps the font sizes as whole numbers; one it
    // cannot read back is refused like a bad key count.
    const std::pair<const QString*, const char*> fonts[] = {
        {&s.fontTaste, "txtFontTaste"}, {&s.fontListe, "txtFontListe"}, {&s.fontForm, "txtFontForm"}};
    // Goes through the three boxes without stopping at the first bad one, so that the page can
    // mark each of them.
    for (const auto& [text, box] : fonts)
        if (wholeFontSize(*text) < 0) r.badFontBoxes << QString::fromLatin1(box);
    if (!r.badFontBoxes.isEmpty()) {
        r.refusal = ProgramDisplayRefusal::FontSizes;
        r.message = keyCountsRefusedText();
    }
    return r;
}

ProgramDisplaySaveResult saveProgramDisplaySettings(const ProgramDisplaySettings& s) {
    ProgramDisplaySaveResult r = checkProgramDisplaySettings(s);
    if (!r.saved()) return r;
    bool allWritten = true;
    auto write = [&r, &allWritten](const QString& section, const char* key, const QString& value) {
        // writeSetting stands left of && so that it runs even after an earlier write failed; the
        // other way round, one failure would skip the remaining keys.
        allWritten = writeSetting(section, QString::fromLatin1(key), value) && allWritten;
        r.written.append({section + QLatin1Char('/') + QString::fromLatin1(key), value});
    };
    const QString background = QString::number(s.background);
    write(G, "Background", background);
    varBackground = background;
    write(G, "ArtikelPosition", s.artikelPosition ? QStringLiteral("1") : QStringLiteral("0"));
    write(P, "ArtTasteSpalten", s.artCols);
    write(P, "ArtTasteZeilen", s.artRows);
    write(P, "WGTasteSpalten", s.wgCols);
    write(P, "WGTasteZeilen", s.wgRows);
    write(P, "screenresolution", QString::number(s.screenResolution));
    write(G, "TischFunktion", s.tischFunktion == 0 ? QStringLiteral("0") : QStringLiteral("1"));

    write(P, "KassenBtnFont", s.fontTaste);
    write(P, "KassenTextFont", s.fontListe);
    write(P, "KassenFormFont", s.fontForm);
    pumpMessages();
    // The current value is passed as the default, so a key that yields no number leaves the
    // running program as it was.
    intKassenBtnFont = readSettingInt(P, QStringLiteral("KassenBtnFont"), intKassenBtnFont);
    intKassenTextFont = readSettingInt(P, QStringLiteral("KassenTextFont"), intKassenTextFont);
    intKassenFormFont = readSettingInt(P, QStringLiteral("KassenFormFont"), intKassenFormFont);
    // This save writes neither KassenID nor KassenStatus; rereading them takes over what the
    // settings file holds now.
    intKassenID = readSettingInt(G, QStringLiteral("KassenID"), intKassenID);
    intKassenStatus = readSettingInt(G, QStringLiteral("KassenStatus"), intKassenStatus);
    intArtikelPosition = readSettingInt(G, QStringLiteral("ArtikelPosition"), intArtikelPosition);

    write(G, "Farbschema", s.farbschema == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    applyColorScheme(s.farbschema == 0 ? 0 : 1);
    // saved() looks at the refusal alone and stays true here, so a caller has to test writeFailed
    // as well. The journal line is skipped.
    if (!allWritten) {
        // The running program has the new values; the file does not.
        r.writeFailed = true;
        r.message = QStringLiteral("Die Einstellungen konnten nicht in data\\config.ini gespeichert werden.");
        return r;
    }
    writeJournal(getLangText(QStringLiteral("0376")));
    return r;
}
