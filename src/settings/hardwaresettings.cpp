/*
 * Turns the stored DRUCKER and KELLNERSCHLOSS settings into the state of a settings page, turns an
 * edited state back into keys and values, and sends test output to printers, drawers and displays.
 * The slot table ties both directions together: reading fills the state's rows in table order, and
 * writing finds each key by the same index. For a save, one function builds the list of a tab and
 * another splits it into sections and writes it. The tests take the printer or port from the
 * caller but their configurable codes and texts from the stored settings.
 */
#include "settings/hardwaresettings.h"

#include "core/filehelpers.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "printing/cashdrawer.h"
#include "printing/customerdisplay.h"
#include "printing/printercodes.h"
#include "printing/rawdocument.h"
#include "printing/registry.h"

#include <QDir>
#include <QFile>

namespace {

const QString kDrucker = QStringLiteral("DRUCKER");

QString drucker(const QString& key) {
    return readSetting(kDrucker, key);
}

// The text a list shows: the stored target exactly as stored, whether an
// installed queue or a socket://, file: or device target (the save writes
// back what the list shows, so anything else would lose it); when none is
// stored, the current printer if it is installed.
QString listText(const QString& stored, const QStringList& installed, const QString& currentPrinter) {
    // The trim serves only the test: a value of spaces alone counts as not stored, while a target
    // with a space at its end keeps it.
    if (!stored.trimmed().isEmpty()) return stored;
    return installed.contains(currentPrinter) ? currentPrinter : QString();
}

// Both tables are cleared explicitly, so the result is empty whatever a default SpecialChars
// holds. The drawer tests use it to keep the configured mapping out of their documents; the
// display test loads that mapping instead.
SpecialChars noMapping() {
    SpecialChars none;
    none.characters.clear();
    none.codes.clear();
    return none;
}

} // namespace

const QList<HardwareSlotRow>& hardwareSlotRows() {
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    // The receipt row must stay at index 0, because hardwareTabValues writes it separately and
    // starts its switchable rows at 1. The index is not the slot number: index 1 is slot 3.
    static const QList<HardwareSlotRow> rows = {
        {QStringLiteral("Standard - Bondrucker:"), 1, QStringLiteral("BonPrinter"),
         QStringLiteral("cboPrinters"), QString(), QStringLiteral("CashDrawPort"),
         QStringLiteral("chbCashDrawPort"), QStringLiteral("RechnungPrint")},
        {QStringLiteral("Theke - Bondrucker:"), 3, QStringLiteral("ThekePrinter"),
         QStringLiteral("cboPrinters12"), QStringLiteral("chbTDrucker"), QStringLiteral("CashDrawPort2"),
         QStringLiteral("chbCashDrawPort2"), QStringLiteral("KuechenPrint")},
        {QStringLiteral("Küchen - Bondrucker:"), 2, QStringLiteral("KuechenPrinter"),
         QStringLiteral("cboPrinters13"), QStringLiteral("chbKDrucker"), QStringLiteral("CashDrawPort3"),
         QStringLiteral("chbCashDrawPort3"), QStringLiteral("ThekePrint")},
        {QStringLiteral("Küchen - Bondrucker 2:"), 4, QStringLiteral("KuechenPrinter2"),
         QStringLiteral("cboPrinters14"), QStringLiteral("chbKDrucker2"), QStringLiteral("CashDrawPort4"),
         QStringLiteral("chbCashDrawPort4"), QStringLiteral("ThekePrint")},
        {QStringLiteral("Küchen - Bondrucker 3:"), 5, QStringLiteral("KuechenPrinter3"),
         QStringLiteral("cboPrinters15"), QStringLiteral("chbKDrucker3"), QStringLiteral("CashDrawPort5"),
         QStringLiteral("chbCashDrawPort5"), QStringLiteral("ThekePrint")},
    };
    return rows;
}

HardwareState readHardwareState(const QStringList& installed, const QString& currentPrinter) {
    HardwareState s;
    for (const HardwareSlotRow& r : hardwareSlotRows()) {
        HardwareState::Row row;
        const QString stored = drucker(r.printerKey);
        // For a row with a switch box the printer key doubles as the switch: an empty
        // KuechenPrinter means that the row is off.
        row.on = r.switchBox.isEmpty() || !stored.isEmpty();
        row.printer = listText(stored, installed, currentPrinter);
        // A drawer mark left under a switched-off row is ignored: with ThekePrinter empty and
        // CashDrawPort2 at 1, the drawer box still loads as false.
        row.drawer = row.on && !drucker(r.drawerKey).isEmpty();
        s.rows.append(row);
    }
    // One key holds three cases: empty means no drawer, 1 means the drawer is driven through a
    // printer, and other text names the drawer's own port. COM2 thus sets drawerOn and
    // drawerOwnPort and becomes drawerPort, while 1 leaves drawerPort empty.
    const QString comp = drucker(QStringLiteral("CashDrawComp"));
    s.drawerOn = !comp.isEmpty();
    s.drawerOwnPort = s.drawerOn && comp != QLatin1String("1");
    if (s.drawerOwnPort) s.drawerPort = comp;
    s.displayPort = drucker(QStringLiteral("CustomerDisplayPort"));
    s.displayOn = !s.displayPort.isEmpty();
    // The switch depends on FormularPrinterStandard alone, where any text that is not blank counts
    // as on. The printer is read either way, so the list can propose one while the switch is off.
    s.a4On = !drucker(QStringLiteral("FormularPrinterStandard")).trimmed().isEmpty();
    s.a4Printer = listText(drucker(QStringLiteral("FormularPrinter")), installed, currentPrinter);
    s.waiterLockOn =
        readSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KS")) == QLatin1String("1");
    // With the lock off, KSOUT is not read and waiterLockText keeps its default. The word pass
    // stands for the password option, so a free text of exactly that word loads as the option and
    // not as text.
    if (s.waiterLockOn) {
        const QString out = readSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KSOUT"));
        s.waiterLockPassword = out == QLatin1String("pass");
        if (!s.waiterLockPassword) s.waiterLockText = out;
    }
    return s;
}

QList<std::pair<QString, QString>> hardwareTabValues(const HardwareState& s, int tab) {
    QList<std::pair<QString, QString>> out;
    const QList<HardwareSlotRow>& rows = hardwareSlotRows();
    // A state with fewer rows than the table, such as a default one, reads as rows that are off
    // and have no printer, instead of being indexed past its end.
    auto row = [&s](int i) { return i < s.rows.size() ? s.rows[i] : HardwareState::Row(); };
    switch (tab) {
    case 1: {
        out.append({QStringLiteral("BonPrinter"), row(0).printer});
        // The mark of a ticked drawer box repeats the connection: 2 for an own port, 1 for the
        // printer. With own port COM2 and only the first box ticked, CashDrawComp gets COM2,
        // CashDrawPort gets 2 and the other drawer keys start out blank.
        const QString drawerValue = s.drawerOwnPort ? QStringLiteral("2") : QStringLiteral("1");
        if (s.drawerOn) {
            out.append(
                {QStringLiteral("CashDrawComp"), s.drawerOwnPort ? s.drawerPort : QStringLiteral("1")});
            for (int i = 0; i < rows.size(); ++i)
                out.append({rows[i].drawerKey, row(i).drawer ? drawerValue : QString()});
        } else {
            out.append({QStringLiteral("CashDrawComp"), QString()});
            for (const HardwareSlotRow& r : rows)
                out.append({r.drawerKey, QString()});
        }
        // Index 0 is left out because BonPrinter is already in the list. A row that is off gets
        // its drawer key a second time, now blank, behind the entry made above. If its drawer box
        // was still ticked the two differ, and the blank one has to win, so this loop must stay
        // last.
        for (int i = 1; i < rows.size(); ++i) {
            if (row(i).on) {
                out.append({rows[i].printerKey, row(i).printer});
            } else {
                out.append({rows[i].printerKey, QString()});
                out.append({rows[i].drawerKey, QString()});
            }
        }
        break;
    }
    case 2:
        out.append({QStringLiteral("CustomerDisplayPort"), s.displayOn ? s.displayPort : QString()});
        break;
    case 3:
        // Switching off blanks both keys, so the chosen A4 printer is not remembered; the next
        // load falls back to the current printer if that is installed.
        out.append({QStringLiteral("FormularPrinter"), s.a4On ? s.a4Printer : QString()});
        out.append({QStringLiteral("FormularPrinterStandard"), s.a4On ? QStringLiteral("1") : QString()});
        break;
    case 4:
        out.append({QStringLiteral("KELLNERSCHLOSS/KS"),
                    s.waiterLockOn ? QStringLiteral("1") : QStringLiteral("0")});
        out.append({QStringLiteral("KELLNERSCHLOSS/KSOUT"),
                    !s.waiterLockOn ? QStringLiteral("out")
                                    : (s.waiterLockPassword ? QStringLiteral("pass") : s.waiterLockText)});
        break;
    default:
        break;
    }
    return out;
}

std::optional<QString> saveHardwareTab(const HardwareState& state, int tab) {
    QList<IniFileModule::Value> values;
    for (const auto& [key, value] : hardwareTabValues(state, tab)) {
        // The part before the first slash is the section: KELLNERSCHLOSS/KSOUT becomes key KSOUT
        // in KELLNERSCHLOSS, while a bare BonPrinter goes to DRUCKER.
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        if (slash > 0)
            values.append({key.left(slash), key.mid(slash + 1), value});
        else
            values.append({kDrucker, key, value});
    }
    if (auto error = writeSettingsOrSay(values))
        return QStringLiteral("Die Einstellungen wurden nicht gespeichert.\r\n") + *error;
    return std::nullopt;
}

QByteArray drawerTestBytes(const QString& routingValue) {
    QString p;
    // Spaces around the value do not matter: a 3 with blanks picks TP and so reads TPInitializes
    // and TPCashDraw. Without a prefix both lookups are skipped, since a bare CashDraw is a
    // setting of its own, used by testDrawerStandard.
    const QString v = routingValue.trimmed();
    if (v == QLatin1String("1"))
        p = QStringLiteral("BP");
    else if (v == QLatin1String("2"))
        p = QStringLiteral("KP");
    else if (v == QLatin1String("3"))
        p = QStringLiteral("TP");
    RawDocument doc(noMapping());
    if (!p.isEmpty()) doc.codes(drucker(p + QStringLiteral("Initializes")));
    doc.bytes(printseq::selectPrinter());
    if (!p.isEmpty()) doc.codes(drucker(p + QStringLiteral("CashDraw")));
    return doc.data();
}

PrintResult testDrawerViaPrinter(const QString& printerName, const QString& routingKey) {
    if (printerName.trimmed().isEmpty()) return PrintResult::failed(getLangText(QStringLiteral("0210")));
    const QString routing = readSetting(kDrucker, routingKey);
    // A row with no routing value stored is tested with the BP command set, because an empty value
    // is replaced by 1 here.
    const PrintResult r =
        sendRawPrintJob(printerName, drawerTestBytes(routing.isEmpty() ? QStringLiteral("1") : routing));
    if (r.failed())
        return PrintResult::failed(getLangText(QStringLiteral("0209")) + QStringLiteral("\r\n") + r.error);
    return r;
}

PrintResult testDrawerStandard(const QString& printerName) {
    if (printerName.trimmed().isEmpty())
        return PrintResult::failed(QStringLiteral("Wählen Sie einen Drucker aus der Druckerliste aus!"));
    // Unlike drawerTestBytes, this sends no init string and reads the drawer code from the key
    // without a prefix.
    RawDocument doc(noMapping());
    doc.bytes(printseq::selectPrinter()).codes(drucker(QStringLiteral("CashDraw")));
    const PrintResult r = sendRawPrintJob(printerName, doc.data());
    if (r.failed())
        return PrintResult::failed(QStringLiteral("Der eingegebene Printer wurde nicht erkannt.\r\n") +
                                   r.error);
    return r;
}

OutputTarget hardwarePortTarget(const QString& typed) {
    QString name = typed;
    // Colons go before the trim, so that a blank in front of one is removed as well: "COM1 :" ends
    // up as COM1.
    name.remove(QLatin1Char(':'));
    name = name.trimmed();
    OutputTarget t = resolvePortTarget(name);
    if (t.kind != OutputTarget::SerialPort && t.kind != OutputTarget::Device) {
        // The callers recognise a refusal by the kind Invalid, so a default OutputTarget has to
        // carry that kind. The message quotes the name as typed, colons included.
        OutputTarget refused;
        refused.error =
            QStringLiteral("„%1“ ist keine serielle Schnittstelle und kein Druckeranschluss.").arg(typed);
        return refused;
    }
    return t;
}

PrintResult openDrawTestPort(const QString& typed) {
    const OutputTarget t = hardwarePortTarget(typed);
    if (t.kind == OutputTarget::Invalid) return PrintResult::failed(t.error);
    return openKassenladePort(t.name);
}

PrintResult testCustomerDisplay(const QString& typed) {
    // The port is the typed one, so it can be tried before it is saved; the greeting and the
    // display controls come from the stored settings.
    const OutputTarget t = hardwarePortTarget(typed);
    if (t.kind == OutputTarget::Invalid) return PrintResult::failed(t.error);
    // The test waits for the port's answer, unlike the till's screens.
    return writeToPort(t.name,
                       displayTextBytes(drucker(QStringLiteral("CDisplayTextBefore")),
                                        DisplayControls::fromSettings(), SpecialChars::fromSettings()));
}

QStringList machinePorts(const QString& devRoot) {
    return registryPortList(Registry(devRoot));
}

QString a4SampleText() {
    // The receipt footer shipped in the data folder serves as the sample.
    QFile f(appPath(QStringLiteral("data\\bon_footer.ini")));
    QString text;
    if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
    // The cut is made after decoding, so it counts QString units and cannot split a UTF-8
    // sequence. The dots are added to shorter texts too, and a file that cannot be opened gives
    // the dots alone.
    return text.left(500) + QStringLiteral(" ...");
}
