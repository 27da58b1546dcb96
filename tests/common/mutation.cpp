/*
 * Makes test input, repeatable for an equally seeded rng: odd calls edit a copy of a seed, while
 * even calls or an empty seed list give 0 to 63 random bytes.
 */
#include "mutation.h"

#include <QRandomGenerator>

QByteArray randomOrMutated(QRandomGenerator& rng, int call, const QList<QByteArray>& seeds) {
    QByteArray b;
    if (call % 2 == 0 || seeds.isEmpty()) {
        b.resize(int(rng.bounded(64)));
        for (char& c : b)
            c = char(rng.bounded(256));
        return b;
    }
    b = seeds.at(int(rng.bounded(seeds.size())));
    const int edits = 1 + int(rng.bounded(4));
    // A removal can empty the array, which ends the edits early since no position is left.
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
        const int at = int(rng.bounded(b.size()));
        switch (rng.bounded(3)) {
        case 0:
            b[at] = char(rng.bounded(256));
            break;
        case 1:
            b.remove(at, 1);
            break;
        default:
            b.insert(at, char(rng.bounded(256)));
        }
    }
    return b;
}
