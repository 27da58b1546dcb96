#pragma once

#include <optional>

// The function settings page: start mode, single-operator mode, POS keys,
// what "Saldo", bills and interim bills print, the printer slot of each
// document and its copies, and the sections of the daily closing report.
// Every control is one settings key; the page saves the keys of the tab
// shown only.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

enum class FunctionControlKind { Check, Combo, Text };

struct FunctionComboEntry {
    QString caption;
    int number = 0;
};

struct FunctionSettingEntry {
    int tab = 1;     // 1 "Programm", 2 "Funktionen", 3 "Drucker", 4 "Z-Abschlag"
    QString control; // the control's name on the page
    QString caption;
    QString section;
    QString key;
    FunctionControlKind kind = FunctionControlKind::Check;
    QString defaultValue;
    QList<FunctionComboEntry> entries; // combo boxes: the entries in list order
};

// Every control of the four tabs, each tab in the order its keys are saved.
const QList<FunctionSettingEntry>& functionSettingEntries();
const FunctionSettingEntry* functionSettingEntry(const QString& control);
QStringList functionTabCaptions(); // "Programm", "Funktionen", "Drucker", "Z-Abschlag"

// The values and enabled states of the page's controls, with the rules that
// tie them together.  Check boxes hold "1"/"0", combo boxes the list
// position (-1 none), text boxes the text.
class FunctionSettingsModel {
public:
    // Reads every key (missing keys give their defaults) and applies the
    // load rules: single-operator mode before the password box, the combine
    // boxes before "seat numbers on the ticket", the start mode locked in
    // floor-level mode.
    void load();

    QString value(const QString& control) const { return m_values.value(control); }
    bool enabled(const QString& control) const { return !m_disabled.contains(control); }
    bool checked(const QString& control) const { return value(control) == QLatin1String("1"); }

    // A click on a check box (with its rules).
    void setChecked(const QString& control, bool on);
    void setText(const QString& control, const QString& text);
    // The list position of a combo box (-1: none).
    void setComboIndex(const QString& control, int index);
    int comboIndex(const QString& control) const;

    int tab() const { return m_tab; }
    void setTab(int tab);

    // Writes the keys of the visible tab in table order, in one write of the
    // settings file (all or none), and then the journal line "Einstellungen -
    // Funktionseinstellungen speichern".  nullopt when stored, else the
    // message that says they were not saved.  `written`: the (section/key,
    // value) pairs, in order.
    [[nodiscard]] std::optional<QString> save(QList<std::pair<QString, QString>>* written = nullptr);

private:
    void applySingleOperatorRule();
    void applySeatRule();
    QMap<QString, QString> m_values;
    QSet<QString> m_disabled;
    int m_tab = 1;
};

// The text saved for a combo box: the number of the entry at `index`, "" for none.
QString comboValueAt(const FunctionSettingEntry& entry, int index);
// The list position of a stored value: the entry with that number, -1 for
// none (0 for a printer slot or the start mode, a value beyond the list, no number).
int comboIndexOf(const FunctionSettingEntry& entry, const QString& stored);

// The page's message after a save.
inline QString functionSettingsSavedText() {
    return QStringLiteral("Ihre Daten wurden erfolgreich gespeichert!");
}
