#pragma once

#include <QByteArray>
#include <QList>

class QRandomGenerator;

// Input for a mutation test: every other call random bytes (up to 64), else
// one of `seeds` with one to four bytes changed, removed or inserted.
QByteArray randomOrMutated(QRandomGenerator& rng, int call, const QList<QByteArray>& seeds);
