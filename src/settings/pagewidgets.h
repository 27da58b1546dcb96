#pragma once

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

// Small pieces the settings pages build their controls from.

// A push button known by its control name (tests and the form translation
// find it by that name).
inline QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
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
