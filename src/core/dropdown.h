#pragma once

#include <QList>
#include <QString>

class QComboBox;

// The content of a drop-down list as the shared fillers build it: entries with
// a whole number as item data and the position to select.  The fillers build
// this plain model first (tests read it directly) and then put it into a
// QComboBox.
struct DropDownEntry {
    QString text;
    int data = 0;
    bool operator==(const DropDownEntry&) const = default;
};

struct DropDownList {
    QList<DropDownEntry> entries;
    int selected = 0;

    void add(const QString& text, int data = 0) { entries.append({text, data}); }
    // Some lists keep each id in the entry before its own.
    void setLastData(int data) {
        if (!entries.isEmpty()) entries.last().data = data;
    }
    int count() const { return int(entries.size()); }
};

// Clears the combo box, adds the entries with their item data, runs the
// message pump and then selects the list's position (the first entry when
// the position is out of range).
void showDropDown(QComboBox& combo, const DropDownList& list);
