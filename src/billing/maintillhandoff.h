#pragma once

#include <QString>
#include <QStringList>

struct HandedBill;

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
    // Sends a bill ("6"); `bill` tells what became of it when the main
    // till's answer does not come.
    virtual bool sendBill(const QStringList& fields, const HandedBill& bill) {
        (void)bill;
        return send(fields);
    }
};
MainTillHandoff* mainTillHandoff();
void setMainTillHandoff(MainTillHandoff* handoff);
QString mainTillHandoffMissingText();
