#pragma once

#include <QString>

// A cancellation reason of TBL_STORNOGROUND (id 0: none).
struct StornoReason {
    qint64 id = 0;
    QString text;
};
