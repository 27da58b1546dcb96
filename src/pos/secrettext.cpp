#include "pos/secrettext.h"

#include <QLineEdit>
#include <algorithm>

void wipeText(QString& text) {
    // Literals live in read-only memory and hold nothing typed.
    if (!text.isEmpty() && text.data_ptr().isMutable()) {
        QChar* p = const_cast<QChar*>(text.constData());
        std::fill(p, p + text.size(), QChar());
    }
    text.clear();
}

void wipePasswordField(QLineEdit* field) {
    if (!field) return;
    QString text = field->text();
    wipeText(text);
    field->clear();
}
