/*
 * Makes a cursor from a picture file, its hot spot in the top left corner, with a built-in
 * fallback.
 */
#include "core/handcursor.h"

#include "core/programfolder.h"

#include <QFile>
#include <QPixmap>

QCursor programHandCursor() {
    const QString path = appPath(QStringLiteral("images\\Hand.ico"));
    if (QFile::exists(path)) {
        const QPixmap pm(path);
        if (!pm.isNull()) return QCursor(pm, 0, 0);
    }
    return QCursor(Qt::PointingHandCursor);
}
