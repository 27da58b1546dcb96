#pragma once

#include <QWidget>

// Opens after the start-up while no login screen is registered: it shows
// that the program has started and lets the user leave it.
class LoginStandIn : public QWidget {
    Q_OBJECT
public:
    explicit LoginStandIn(QWidget* parent = nullptr);
};
