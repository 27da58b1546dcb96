#pragma once

#include <QString>

class QWidget;

// What a back-office page may use of the window it is shown in: the two text
// panels of the status bar, the window itself (pages disable it during long
// work and enable it again), the code of the open page and the opening of
// another page (a page that hands over to another, like the customer editor
// returning to the list).
class OfficeHost {
public:
    virtual ~OfficeHost() = default;
    // Panel 1 names the area ("Einstellungen"), panel 2 the page or " ".
    virtual void setStatusPanels(const QString& area, const QString& title) = 0;
    // One panel alone (1 or 2); the other keeps its text.  A host without a
    // status bar ignores it.
    virtual void setStatusPanel(int panel, const QString& text) {
        (void)panel;
        (void)text;
    }
    // The table mode changed (GLOBAL/TischFunktion, 0 numbered tables, 1
    // floor levels): the menu entries that belong to one mode follow it.
    virtual void setTableModeMenus(int tischFunktion) { (void)tischFunktion; }
    virtual int statusBarHeight() const = 0;
    virtual QWidget* hostWindow() = 0;
    virtual int officePage() const = 0;
    virtual void openOfficePage(int code) = 0;
};
