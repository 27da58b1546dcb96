/*
 * Opens windows and runs key actions by name, so that the POS screen needs no link to the parts
 * that supply them. Window names go straight to the program's registry, with a placeholder for an
 * unknown name, while key actions live in a map of this code.
 */
#include "pos/poswindows.h"

#include "core/windowregistry.h"

#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void registerPosWindow(const QString& name, PosWindowFactory factory) {
    registerProgramWindow(name, std::move(factory));
}

void unregisterPosWindow(const QString& name) {
    unregisterProgramWindow(name);
}

bool hasPosWindow(const QString& name) {
    return hasProgramWindow(name);
}

QWidget* createPosWindow(const QString& name, QWidget* parent) {
    QWidget* w = createProgramWindow(name, parent);
    if (!w) w = new PosPlaceholder(name, parent);
    // A name the factory has already given stays.
    if (w->objectName().isEmpty()) w->setObjectName(name);
    // With a parent, the parent owns the widget and a close only hides it.
    if (!parent) w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

PosPlaceholder::PosPlaceholder(const QString& name, QWidget* parent) : QWidget(parent), m_name(name) {
    setObjectName(name);
    setWindowTitle(name);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("%1\n(noch nicht verfügbar)").arg(name), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(16);
    label->setFont(f);
    layout->addWidget(label, 1);
    if (!parent) {
        // A top-level placeholder can be closed by touch.
        auto* close = new QPushButton(QStringLiteral("schliessen"), this);
        close->setMinimumHeight(60);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        layout->addWidget(close);
        resize(480, 320);
    }
}

void PosPlaceholder::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (m_onClose) {
        // Once: the way back may open windows of its own.
        const std::function<void()> f = std::move(m_onClose);
        // A moved-from function has no defined content, so it is emptied by hand; a second close
        // then finds nothing to run.
        m_onClose = nullptr;
        f();
    }
}

void setPlaceholderWayBack(QWidget* window, std::function<void()> onClose) {
    if (auto* p = qobject_cast<PosPlaceholder*>(window)) p->setOnClose(std::move(onClose));
}

namespace {
QHash<QString, PosAction>& posActions() {
    // Built on the first call, so an action can be registered at any point of the program start.
    static QHash<QString, PosAction> actions;
    return actions;
}
} // namespace

void registerPosAction(const QString& key, PosAction action) {
    posActions().insert(key, std::move(action));
}

void unregisterPosAction(const QString& key) {
    posActions().remove(key);
}

bool hasPosAction(const QString& key) {
    const auto it = posActions().constFind(key);
    // An empty function under the key counts as not registered, just as runPosAction treats it.
    return it != posActions().constEnd() && *it;
}

bool runPosAction(const QString& key, frmMain& screen) {
    // A copy: the action may register or unregister actions itself.
    const PosAction action = posActions().value(key);
    if (!action) return false;
    action(screen);
    return true;
}
