#include "pos/poswindows.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QHash<QString, PosWindowFactory>& registry() {
    static QHash<QString, PosWindowFactory> r;
    return r;
}

} // namespace

void registerPosWindow(const QString& name, PosWindowFactory factory) {
    registry().insert(name, std::move(factory));
}

void unregisterPosWindow(const QString& name) {
    registry().remove(name);
}

bool hasPosWindow(const QString& name) {
    return registry().contains(name);
}

QWidget* createPosWindow(const QString& name, QWidget* parent) {
    QWidget* w = nullptr;
    const auto it = registry().constFind(name);
    if (it != registry().constEnd() && *it) w = (*it)(parent);
    if (!w) w = new PosPlaceholder(name, parent);
    if (w->objectName().isEmpty()) w->setObjectName(name);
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
