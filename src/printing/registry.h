#pragma once

// The machine's port lists in the shape the hardware page has always read
// them in: the values of the keys HARDWARE\DEVICEMAP\PARALLEL PORTS and
// HARDWARE\DEVICEMAP\SERIALCOMM below HKEY_LOCAL_MACHINE, as (name, type,
// data) triples.  Linux has no registry: the parallel list holds the printer
// devices (/dev/lp*, /dev/usb/lp*), the serial list the serial ports Qt finds.
// The data of a value is the device path that the page offers.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

constexpr quint32 HKEY_LOCAL_MACHINE_ROOT = 0x80000002u;
constexpr int REG_SZ_TYPE = 1;

struct RegistryValue {
    QString name; // "usb/lp0", "ttyUSB0"
    int type = REG_SZ_TYPE;
    QString data; // "/dev/usb/lp0", "/dev/ttyUSB0"
};

class Registry {
public:
    // `devRoot` stands for /dev; `serialPorts` for Qt's list of serial
    // device paths (tests give both).
    explicit Registry(QString devRoot = QStringLiteral("/dev"),
                      std::function<QStringList()> serialPorts = {});

    // The values of a key in order; nullopt ("Empty") for any other key.
    std::optional<QList<RegistryValue>> SubValues(quint32 root, const QString& regPath) const;

private:
    QString m_devRoot;
    std::function<QStringList()> m_serialPorts;
};

inline const QString kParallelPortsKey = QStringLiteral("HARDWARE\\DEVICEMAP\\PARALLEL PORTS");
inline const QString kSerialCommKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// The data of both lists, parallel ports first: what the hardware page offers.
QStringList registryPortList(const Registry& registry = Registry());
