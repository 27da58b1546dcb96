/*
 * Presents the machine's printer and serial devices as registry-like values. SubValues answers two
 * known key paths below one root, from a directory scan or from the serial port function, and
 * gives nullopt for everything else. registryPortList asks for both keys in turn and joins the
 * device paths.
 */
#include "printing/registry.h"

#include <QDir>
#include <QSerialPortInfo>
#include <algorithm>

namespace {

// ttyS10 after ttyS9.
void naturalSort(QStringList& names) {
    // Shorter names come first and only names of equal length are compared as text, so lp2 stands
    // before lp10.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
}

QStringList machineSerialPorts() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

} // namespace

Registry::Registry(QString devRoot, std::function<QStringList()> serialPorts)
    : m_devRoot(std::move(devRoot)), m_serialPorts(std::move(serialPorts)) {
    // An empty function is replaced here, so SubValues can call m_serialPorts without testing it.
    if (!m_serialPorts) m_serialPorts = machineSerialPorts;
}

std::optional<QList<RegistryValue>> Registry::SubValues(quint32 root, const QString& regPath) const {
    if (root != HKEY_LOCAL_MACHINE_ROOT) return std::nullopt;
    QList<RegistryValue> values;
    if (regPath.compare(kParallelPortsKey, Qt::CaseInsensitive) == 0) {
        // Devices directly below the root come before those in usb; a folder that does not exist
        // adds nothing.
        for (const QString& folder : {QString(), QStringLiteral("usb")}) {
            const QDir dir(folder.isEmpty() ? m_devRoot : m_devRoot + QLatin1Char('/') + folder);
            // QDir::System is needed because device nodes are not regular files.
            QStringList names = dir.entryList({QStringLiteral("lp*")},
                                              QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
            naturalSort(names);
            for (const QString& n : names)
                values.append(
                    {folder.isEmpty() ? n : folder + QLatin1Char('/') + n, REG_SZ_TYPE, dir.filePath(n)});
        }
        return values;
    }
    if (regPath.compare(kSerialCommKey, Qt::CaseInsensitive) == 0) {
        QStringList paths = m_serialPorts();
        naturalSort(paths);
        for (const QString& p : paths)
            values.append({QFileInfo(p).fileName(), REG_SZ_TYPE, p});
        return values;
    }
    return std::nullopt;
}

QStringList registryPortList(const Registry& registry) {
    QStringList ports;
    for (const QString& key : {kParallelPortsKey, kSerialCommKey})
        if (const auto values = registry.SubValues(HKEY_LOCAL_MACHINE_ROOT, key))
            for (const RegistryValue& v : *values)
                ports << v.data;
    return ports;
}
