#pragma once

#include "core/convert.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>

// Small pieces the settings pages build their controls from.

// A push button known by its control name (tests and the form translation
// find it by that name).
inline QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A text field known by its control name.
inline QLineEdit* namedField(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A "Farbenauswahl" button that shows a chosen colour: its back colour, its
// caption in black or white, whichever reads, and the colour number kept
// with it (see buttonColourNumber).
inline void showColourOnButton(QPushButton* button, qint64 colour) {
    const QColor c = colorFromRgbNumber(colour);
    const QString text = c.lightness() < 128 ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; "
                                         "border: 1px solid #808080; padding: 3px 8px; }")
                              .arg(c.name(), text));
    button->setProperty("colourNumber", colour);
}
inline qint64 buttonColourNumber(const QPushButton* button) {
    return button->property("colourNumber").toLongLong();
}

// The light red of a refused input (&H00C0C0FF).
inline QString refusedFieldStyle() {
    return QStringLiteral("background-color: #FFC0C0;");
}

// The folder browser of the export pages ("" when cancelled).
inline QString browseForFolder(QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QString(), QString(), QFileDialog::ShowDirsOnly);
}

// The header bar "pbLeiste2" of a page, with its row of controls.
inline QHBoxLayout* pageHeaderBar(QWidget* page, QWidget** bar = nullptr) {
    auto* w = new QWidget(page);
    w->setObjectName(QStringLiteral("pbLeiste2"));
    if (bar) *bar = w;
    return new QHBoxLayout(w);
}

// Sizes of the settings pages' lists are given in twips (15 to a pixel).
constexpr int kPageTwipsPerPixel = 15;

// The height of a settings list for `rows` entries: 300 twips a row and 320
// for the header and frame.
inline int pageListHeight(int rows) {
    return (300 * rows + 320) / kPageTwipsPerPixel;
}

// A settings list known by its control name: rows without a tree.
inline QTreeWidget* namedList(const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    return list;
}

// The "neu", "entfernen" and "speichern" keys under a settings list whose
// entries are edited in a row below it, named <prefix>New, <prefix>Delete and
// <prefix>Save, in a row of their own at the end of `layout`.
struct ListEntryKeys {
    QPushButton* newKey = nullptr;
    QPushButton* deleteKey = nullptr;
    QPushButton* saveKey = nullptr;

    static ListEntryKeys add(QBoxLayout* layout, const QString& prefix, QWidget* parent) {
        ListEntryKeys k;
        k.newKey = namedButton(prefix + QStringLiteral("New"), QStringLiteral("neu"), parent);
        k.deleteKey = namedButton(prefix + QStringLiteral("Delete"), QStringLiteral("entfernen"), parent);
        k.saveKey = namedButton(prefix + QStringLiteral("Save"), QStringLiteral("speichern"), parent);
        auto* row = new QHBoxLayout;
        row->addWidget(k.newKey);
        row->addWidget(k.deleteKey);
        row->addWidget(k.saveKey);
        row->addStretch();
        layout->addLayout(row);
        return k;
    }
    // The list as (re)filled: with entries a new one may be started; without
    // any, the entry row stands open for the first one.
    void listFilled(bool any) const {
        saveKey->setEnabled(!any);
        deleteKey->setEnabled(false);
        newKey->setEnabled(any);
    }
    // "neu": an empty entry row.
    void newStarted() const {
        saveKey->setEnabled(true);
        newKey->setEnabled(false);
        deleteKey->setEnabled(false);
    }
    // An entry of the list opened in the entry row.
    void entryOpened(bool deletable) const {
        saveKey->setEnabled(true);
        newKey->setEnabled(true);
        deleteKey->setEnabled(deletable);
    }
};
