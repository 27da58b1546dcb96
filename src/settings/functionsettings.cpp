/*
 * Describes the controls of a settings page in one table and runs the page's state from it. The
 * table ties a control name to its tab, section, key, kind and default. load() walks it to fill
 * the values and the set of locked controls, the setters look a control up in it before they
 * change anything, and save() walks it again for the current tab. Values are held as strings under
 * the control name; a combo box holds its list position there and is turned into the stored number
 * on saving. load() has to run before the values mean anything, and the order of the table matters
 * to both loops.
 */
#include "settings/functionsettings.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/settings.h"

#include <QSet>

namespace {

// Builds the list of a printer combo box, with the numbers from 0 or 1 up to `last`. The array has
// six names, so `last` may be 5 at most. Without the "nicht drucken" entry, position and number
// differ by one: slotEntries(3, false) has the numbers 1, 2, 3 at the positions 0, 1, 2, while
// slotEntries(5, true) has number 0 at position 0.
QList<FunctionComboEntry> slotEntries(int last, bool withNone) {
    // The index in this array is the number written to the settings, so reordering the names would
    // give stored numbers another printer.
    static const char* const names[] = {"nicht drucken",    "Standard Bondrucker", "Küchen Bondrucker",
                                        "Theke Bondrucker", "Küchen Bondrucker2",  "Küchen Bondrucker3"};
    QList<FunctionComboEntry> out;
    for (int n = withNone ? 0 : 1; n <= last; ++n)
        out.append({QString::fromUtf8(names[n]), n});
    return out;
}

QList<FunctionSettingEntry> buildEntries() {
    QList<FunctionSettingEntry> t;
    const QString g = QStringLiteral("GLOBAL");
    auto check = [&t](int tab, const char* control, const char* caption, const QString& section,
                      const char* key, const char* def) {
        t.append({tab,
                  QString::fromLatin1(control),
                  QString::fromUtf8(caption),
                  section,
                  QString::fromLatin1(key),
                  FunctionControlKind::Check,
                  QString::fromLatin1(def),
                  {}});
    };
    // These entries are fixed to tab 1 and GLOBAL. The default goes through fromUtf8 here, unlike
    // in the other two helpers, because "Diverse Getränke" has an umlaut.
    auto text = [&t](const char* control, const char* caption, const char* key, const char* def) {
        t.append({1,
                  QString::fromLatin1(control),
                  QString::fromUtf8(caption),
                  QStringLiteral("GLOBAL"),
                  QString::fromLatin1(key),
                  FunctionControlKind::Text,
                  QString::fromUtf8(def),
                  {}});
    };
    auto combo = [&t](int tab, const char* control, const char* caption, const QString& section,
                      const char* key, const char* def, QList<FunctionComboEntry> entries) {
        t.append({tab, QString::fromLatin1(control), QString::fromUtf8(caption), section,
                  QString::fromLatin1(key), FunctionControlKind::Combo, QString::fromLatin1(def),
                  std::move(entries)});
    };

    // The default is an entry's number, not its position: "1" selects the first line, at position
    // 0.
    combo(1, "comboStartProgram", "Programm starten im", g, "ProgramStart", "1",
          {{QStringLiteral("Tisch-Modus (im Haus)"), 1},
           {QStringLiteral("Theke-Modus (im Haus)"), 2},
           {QStringLiteral("Außer Haus Modus"), 3}});
    check(1, "chbEinzenbetrieb", "Einmannbetrieb (nur ein Bediener ist möglich)", g, "Operationstatus", "0");
    check(1, "chblogin", "Anmeldung mit Passwort ist notwendig", g, "Operationlogin", "1");
    check(1, "chMonatsUmsatzKellner", "Monatsumsatz - Taste im Kassenmodus aktivieren", g,
          "MonatsUmsatzKellner", "0");
    check(1, "chXUmsatzKellner", " X-Abschlag - Taste im Kassenmodus aktivieren", g, "XUmsatzKellner", "0");
    check(1, "CheckImhaus", "\"Im Haus\" - Funktion aktivieren", g, "AktImHaus", "1");
    check(1, "CheckTalon", "Taste Talon einblenden", g, "TalonVisible", "1");
    check(1, "CheckGang", "Gangnummern einblenden", g, "GangVisible", "1");
    check(1, "CheckSitz", "Sitznummern einblenden", g, "SitzVisible", "1");
    check(1, "ChecKGast", "Kundenanzahl aktivieren", g, "Gastprotokoll", "0");
    text("txtDiverse1", "Sonstige Speisen - Text:", "DiverseText1", "Diverse Speisen");
    text("txtDiverse2", "Sonstige Getränke - Text:", "DiverseText2", "Diverse Getränke");
    text("txtCurrency", "Währung:", "Currency", "CHF");
    text("txtSmCurrency", "Abkürzung: ", "smCurrency", "CHF");

    check(2, "CheckSaldoPreis", "Preis auf dem Bestellbon drucken ", g, "SaldoPreis", "0");
    check(2, "chbAbmeldenNachBestell", "Abmeldung nach Druck von Bestellung (Saldo)", g, "LogoffAfterOrder",
          "0");
    check(2, "chbAbmeldenNachVorbon", "Abmeldung nach Druck von Zwieschenrechnung", g, "LogoffAfterVorbon",
          "0");
    check(2, "chbAbmeldenNachRechnung", "Abmeldung nach Druck von Rechnung", g, "LogoffAfterBon", "0");
    check(2, "CheckZutaten", "Zutaten und Beilagen auf dem Bon drucken", g, "ZutatenPrint", "1");
    check(2, "chbRechnungZF", "gleiche Artikel auf der Rechnung zusammenfassen", g, "CombineRechnung", "1");
    check(2, "chbZWRechnungZF", "gleiche Artikel auf der Zwischenrechnung zusammenfassen", g,
          "CombineZwischenrechnung", "1");
    check(2, "chbBestellungZF", "gleiche Artikel auf dem Bestellbon zusammenfassen", g, "CombineOrder", "1");
    check(2, "ChBedienerName", "Bedienernamen (Login) auf dem Bon anzeigen", g, "BedienerName", "1");
    // Must stay below the three "zusammenfassen" boxes. load() applies the seat rule on reaching
    // this entry, and a combine box further down would then overwrite the forced "0" with its
    // stored value.
    check(2, "CheckSitzClose", "Sitznummer auf dem Bon drucken", g, "PrintSitznr", "0");
    check(2, "CheckSaldoBestellung", "Saldo - Bestellbon drucken", g, "SaldoBon", "1");
    check(2, "CheckSaldoTalon", "Saldo - Talon drucken", g, "SaldoTalon", "0");

    const QString d = QStringLiteral("DRUCKER");
    combo(3, "ComboDrucker(0)", "Rechnungen drucken über:", d, "RechnungPrint", "1", slotEntries(3, false));
    combo(3, "ComboDrucker(1)", "Küchen-Bestellungen drucken über:", d, "KuechenPrint", "1",
          slotEntries(3, false));
    combo(3, "ComboDrucker(2)", "Theke-Bestellungen drucken über:", d, "ThekePrint", "1",
          slotEntries(3, false));
    combo(3, "ComboDrucker(3)", "Berichte drucken über:", d, "BerichtPrint", "1", slotEntries(3, false));
    combo(3, "CopyComboDrucker(0)", "kopie", d, "CopyRechnungPrint", "0", slotEntries(5, true));
    combo(3, "CopyComboDrucker(1)", "kopie", d, "CopyKuechenPrint", "0", slotEntries(5, true));
    // The number in the control name follows neither the table order nor the key, so (4) stands
    // between (1) and (2). Look these controls up by their full name.
    combo(3, "CopyComboDrucker(4)", "kopie", d, "CopyKuechenPrint2", "0", slotEntries(5, true));
    combo(3, "CopyComboDrucker(2)", "kopie", d, "CopyThekePrint", "0", slotEntries(5, true));
    combo(3, "CopyComboDrucker(3)", "kopie", d, "CopyBerichtPrint", "0", slotEntries(3, true));

    const QString z = QStringLiteral("ZABSCHLAG");
    check(4, "CheckWG", "Warengruppenabrechnung", z, "CheckWG", "1");
    check(4, "CheckZahlungen", "Zahlungsabrechnung", z, "CheckZahlungen", "1");
    check(4, "CheckOTische", "Offene Tische", z, "CheckOTische", "1");
    check(4, "CheckStornoProtokol0", "sofort Storno", z, "CheckStornoProtokol0", "1");
    check(4, "CheckStornoProtokol1", "Storno nach Bestellung (Saldo)", z, "CheckStornoProtokol1", "1");
    check(4, "CheckStornoProtokol2", "Storno (Rückgabe)", z, "CheckStornoProtokol2", "1");
    check(4, "CheckSpeiseTheke", "Hauptsparten (Speisen/Theke)", z, "CheckSpeiseTheke", "1");
    check(4, "CheckZprot", "Zählprotokoll", z, "CheckZprot", "1");
    // Control name and key differ here: the model's methods take "CheckBonnr", the settings hold
    // "CheckSaldoBonnr".
    check(4, "CheckBonnr", "Saldo-Bonnummer nach Z-Abschlag zurücksetzen", z, "CheckSaldoBonnr", "1");
    return t;
}

// The boxes that the seat rule clears and locks. The names must match the control names in the
// table, or the rule would set values that no entry saves.
const QStringList& combineBoxes() {
    static const QStringList boxes{QStringLiteral("chbRechnungZF"), QStringLiteral("chbZWRechnungZF"),
                                   QStringLiteral("chbBestellungZF")};
    return boxes;
}

} // namespace

const QList<FunctionSettingEntry>& functionSettingEntries() {
    // Built on the first call and kept until the program ends, so the pointers
    // functionSettingEntry() hands out stay valid.
    static const QList<FunctionSettingEntry> entries = buildEntries();
    return entries;
}

// Compares exactly, including case, and gives nullptr for an unknown name; the setters rely on
// that to ignore it.
const FunctionSettingEntry* functionSettingEntry(const QString& control) {
    for (const FunctionSettingEntry& e : functionSettingEntries())
        if (e.control == control) return &e;
    return nullptr;
}

// The caption at position n belongs to tab n + 1, as tabs count from 1.
QStringList functionTabCaptions() {
    return {QStringLiteral("Programm"), QStringLiteral("Funktionen"), QStringLiteral("Drucker"),
            QStringLiteral("Z-Abschlag")};
}

// Turns a list position into the number to store: position 2 of "comboStartProgram" gives "3".
QString comboValueAt(const FunctionSettingEntry& entry, int index) {
    if (index < 0 || index >= entry.entries.size()) return QString();
    return QString::number(entry.entries[index].number);
}

// The way back from comboValueAt(): a stored "3" for "comboStartProgram" gives position 2. For
// "ComboDrucker(0)", whose numbers end at 3, a stored "5" gives -1.
int comboIndexOf(const FunctionSettingEntry& entry, const QString& stored) {
    const auto n = vbCInt(stored);
    if (!n) return -1;
    for (int i = 0; i < entry.entries.size(); ++i)
        if (entry.entries[i].number == *n) return i;
    return -1;
}

void FunctionSettingsModel::load() {
    // Starts from nothing, so a second load() drops unsaved edits and old locks and returns to tab
    // 1.
    m_values.clear();
    m_disabled.clear();
    m_tab = 1;
    for (const FunctionSettingEntry& e : functionSettingEntries()) {
        QString stored = readSetting(e.section, e.key);
        // Texts show as stored (an emptied text stays empty); switches and
        // lists without a value show their default.
        if (stored.isEmpty() && e.kind != FunctionControlKind::Text) stored = e.defaultValue;
        switch (e.kind) {
        case FunctionControlKind::Check:
            // A check box takes the number: anything but 0 (or no number) ticks it.
            m_values[e.control] =
                parseNumber(stored).value_or(0) != 0 ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case FunctionControlKind::Combo:
            // The default replaces an empty value only. A stored number outside the list leaves
            // the box without a selection.
            m_values[e.control] = QString::number(comboIndexOf(e, stored));
            break;
        case FunctionControlKind::Text:
            m_values[e.control] = stored;
            break;
        }
        // The rules read the value through checked(), so they come after the switch has stored it.
        // This one just locks the password box and keeps its loaded value; a click on
        // "chbEinzenbetrieb" also sets it to "1".
        if (e.control == QLatin1String("chbEinzenbetrieb") && !checked(e.control))
            m_disabled.insert(QStringLiteral("chblogin"));
        if (e.control == QLatin1String("CheckSitzClose") && checked(e.control)) applySeatRule();
    }
    // This key has no entry in the table, so it is read separately and save() does not write it. A
    // missing or unreadable number counts as 0 and leaves the start mode open.
    if (parseNumber(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"))).value_or(0) == 1)
        m_disabled.insert(QStringLiteral("comboStartProgram"));
}

void FunctionSettingsModel::applySingleOperatorRule() {
    if (checked(QStringLiteral("chbEinzenbetrieb")))
        m_disabled.remove(QStringLiteral("chblogin"));
    else
        m_disabled.insert(QStringLiteral("chblogin"));
    // Set in both directions: the password box is ticked again whether it has just been locked or
    // released.
    m_values[QStringLiteral("chblogin")] = QStringLiteral("1");
}

void FunctionSettingsModel::applySeatRule() {
    const bool seat = checked(QStringLiteral("CheckSitzClose"));
    for (const QString& box : combineBoxes()) {
        if (seat) {
            // Written directly, because setChecked() refuses a locked box. The earlier tick is not
            // remembered: once the seat box is cleared, the three boxes can be used again but stay
            // at "0".
            m_values[box] = QStringLiteral("0");
            m_disabled.insert(box);
        } else {
            m_disabled.remove(box);
        }
    }
}

void FunctionSettingsModel::setChecked(const QString& control, bool on) {
    const FunctionSettingEntry* e = functionSettingEntry(control);
    // An unknown name, a control of another kind or a locked box is ignored without a message.
    if (!e || e->kind != FunctionControlKind::Check || !enabled(control)) return;
    // Stored before the rules run, since they read the new state back through checked().
    m_values[control] = on ? QStringLiteral("1") : QStringLiteral("0");
    if (control == QLatin1String("chbEinzenbetrieb")) applySingleOperatorRule();
    if (control == QLatin1String("CheckSitzClose")) applySeatRule();
}

void FunctionSettingsModel::setText(const QString& control, const QString& text) {
    const FunctionSettingEntry* e = functionSettingEntry(control);
    if (e && e->kind == FunctionControlKind::Text) m_values[control] = text;
}

void FunctionSettingsModel::setComboIndex(const QString& control, int index) {
    const FunctionSettingEntry* e = functionSettingEntry(control);
    if (!e || e->kind != FunctionControlKind::Combo || !enabled(control)) return;
    // A position outside the list becomes -1, no selection, instead of being refused.
    m_values[control] = QString::number(index >= 0 && index < e->entries.size() ? index : -1);
}

int FunctionSettingsModel::comboIndex(const QString& control) const {
    return m_values.value(control, QStringLiteral("-1")).toInt();
}

void FunctionSettingsModel::setTab(int tab) {
    if (tab >= 1 && tab <= 4) m_tab = tab;
}

std::optional<QString> FunctionSettingsModel::save(QList<std::pair<QString, QString>>* written) {
    QList<IniFileModule::Value> values;
    for (const FunctionSettingEntry& e : functionSettingEntries()) {
        // Edits on the other tabs stay in the model, unsaved, until save() runs with their tab
        // set. Locked controls of this tab are written too, so a combine box held at "0" by the
        // seat rule is stored as "0".
        if (e.tab != m_tab) continue;
        // A combo box without a selection writes an empty value: the readers
        // then take their defaults, as they do for a missing key.
        const QString v = e.kind == FunctionControlKind::Combo ? comboValueAt(e, comboIndex(e.control))
                                                               : m_values.value(e.control);
        values.append({e.section, e.key, v});
        // Filled before the write and never cleared here: after a failed save the list still names
        // the pairs that were meant to be stored, and a list used twice grows.
        if (written) written->append({e.section + QLatin1Char('/') + e.key, v});
    }
    // Returns before the journal line, so the journal records a save only when the settings were
    // stored.
    if (auto error = writeSettingsOrSay(values))
        return QStringLiteral("Die Funktionseinstellungen wurden nicht gespeichert.\r\n") + *error;
    writeJournal(QStringLiteral("Einstellungen - Funktionseinstellungen speichern"));
    return std::nullopt;
}
