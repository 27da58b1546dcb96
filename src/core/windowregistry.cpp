/*
 * Keeps one process-wide map from window name to factory, so code can open a window by name
 * without knowing the class behind it. Registration fills the map and creation calls the stored
 * factory, while the search for an open window goes by objectName and does not consult the map.
 */
#include "core/windowregistry.h"

#include <QApplication>
#include <QHash>

namespace {
// A function-local map: it exists from its first use, whoever comes first.
QHash<QString, ProgramWindowFactory>& factories() {
    static QHash<QString, ProgramWindowFactory> f;
    return f;
}
} // namespace

void registerProgramWindow(const QString& name, ProgramWindowFactory factory) {
    // A second registration under the same name replaces the first.
    factories().insert(name, std::move(factory));
}

void unregisterProgramWindow(const QString& name) {
    factories().remove(name);
}

bool hasProgramWindow(const QString& name) {
    return factories().contains(name);
}

QStringList programWindowNames() {
    QStringList names = factories().keys();
    names.sort();
    return names;
}

QWidget* createProgramWindow(const QString& name, QWidget* parent) {
    const auto it = factories().constFind(name);
    if (it == factories().constEnd() || !*it) return nullptr;
    QWidget* w = (*it)(parent);
    if (w && w->objectName().isEmpty()) w->setObjectName(name);
    return w;
}

QWidget* findTopLevelWindow(const QString& name) {
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all)
        if (w->objectName() == name) return w;
    return nullptr;
}
