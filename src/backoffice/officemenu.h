#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The menu bar of the back-office window as data: which entries there are,
// under which menu, which page each opens, and which are enabled for the
// logged-in operator on this terminal.  The window builds its menus from this
// table and asks officeMenuEnabled() for the state of each entry.

enum class OfficeMenuKind {
    Menu,      // a top-level menu with entries
    Command,   // a top-level entry that acts at once ("Kasse", "beenden")
    Bar,       // the disabled "|" between top-level menus
    Entry,     // an entry of a menu
    Separator, // a separator line inside a menu
};

struct OfficeMenuItem {
    QString control; // the control name ("mnuPersonal"); empty for the bars
    QString parent;  // the menu it belongs to; empty at the top level
    QString caption; // as the window defines it ("&" marks the access key)
    OfficeMenuKind kind = OfficeMenuKind::Entry;
    int pageCode = 0;    // the page the entry opens; 0 for none
    bool hidden = false; // present but never shown
};

// Every menu item from left to right and top to bottom.
const QList<OfficeMenuItem>& officeMenuItems();
const OfficeMenuItem* officeMenuItem(const QString& control);

// What decides the enabled state of the menus.  The right values are those of
// getUserRight for the logged-in operator (1 = granted).
struct OfficeMenuContext {
    int rightArticles = 0;  // right 4 "Artikelverwaltung"
    int rightSettings = 0;  // right 5 "Einstellungen"
    int rightCustomers = 0; // right 8 "Kundenverwaltung"
    int kassenStatus = 0;   // 0 single till, 1 main till, 2 order terminal
    int tischFunktion = 0;  // GLOBAL/TischFunktion as a number
    QString dbConn;         // GLOBAL/DBConn
};

// The right that the import/export menu asks for.  Importing runs SQL scripts
// on the shared database, which can change every table (staff rights
// included), so it takes the right that already allows changing everything.
constexpr int kImportExportRight = 5;

// Enabled state of one control (menus, commands and entries).  An entry is
// usable when it and its menu are enabled; see officeMenuUsable().
bool officeMenuEnabled(const QString& control, const OfficeMenuContext& context);
// Entry enabled, its menu enabled and the entry not hidden.
bool officeMenuUsable(const QString& control, const OfficeMenuContext& context);
