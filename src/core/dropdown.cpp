/*
 * Refills a combo box from a prepared list; entries are counted after the pump, and an empty box
 * gets no selection.
 */
#include "core/dropdown.h"

#include "core/lookups_sql.h"

#include <QComboBox>

void showDropDown(QComboBox& combo, const DropDownList& list) {
    combo.clear();
    for (const DropDownEntry& e : list.entries)
        combo.addItem(e.text, e.data);
    lookupsql::pump();
    if (combo.count() > 0)
        combo.setCurrentIndex(list.selected >= 0 && list.selected < combo.count() ? list.selected : 0);
}
