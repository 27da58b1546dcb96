#pragma once

#include <QString>
#include <QStringList>

// --- Hand-off to the main till ------------------------------------------------------

// An order terminal neither books bills nor prints talons: it hands them to
// the main till (terminal messages "6" and "56").  The terminal link installs
// its implementation; without it an order terminal says so and settles
// nothing.
class MainTillHandoff {
public:
    virtual ~MainTillHandoff() = default;
    // Sends one message (type first); false when it could not be sent.
    virtual bool send(const QStringList& fields) = 0;
};
MainTillHandoff* mainTillHandoff();
void setMainTillHandoff(MainTillHandoff* handoff);
QString mainTillHandoffMissingText();
