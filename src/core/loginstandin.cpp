/*
 * Builds a small password window in which the exit button, wired to close(), is the one control
 * with a connection.
 */
#include "core/loginstandin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginStandIn::LoginStandIn(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Anmeldung"));
    // Closing the window also deletes it, so it must be created with new, and a plain pointer to
    // it ends with close().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Passwort:"), this);
    auto* pass = new QLineEdit(this);
    pass->setObjectName(QStringLiteral("txtPass"));
    pass->setEchoMode(QLineEdit::Password);
    auto* exit = new QPushButton(QStringLiteral("beenden"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(label);
    layout->addWidget(pass);
    layout->addWidget(exit);
    resize(360, 160);
}
