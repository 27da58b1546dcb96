#pragma once

#include "backoffice/officehost.h"
#include "backoffice/officemenu.h"
#include "core/programstate.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The back-office main window: the menu bar by the operator's rights and the
// terminal role, one page at a time by its page code (it fills the window
// between menu and status bar and follows its size), the status bar that the
// pages fill, and the ways back to the POS screen and out of the program.
class of_mdiMain : public QMainWindow, public OfficeHost {
    Q_OBJECT
public:
    explicit of_mdiMain(QWidget* parent = nullptr);
    ~of_mdiMain() override;

    // False when the database could not be reached at load: the message and
    // the database settings dialog were shown and the window is closing.
    bool loaded() const { return m_loaded; }

    // OfficeHost
    void setStatusPanels(const QString& area, const QString& title) override;
    void setStatusPanel(int panel, const QString& text) override;
    void setTableModeMenus(int tischFunktion) override;
    int statusBarHeight() const override;
    QWidget* hostWindow() override { return this; }
    int officePage() const override { return intOfficePage; }
    void openOfficePage(int code) override;

    // Closes the open page (the article import page is only hidden).
    void unloadOfficeChild();
    QWidget* currentPage() const { return m_page; }
    QString statusPanel1() const;
    QString statusPanel2() const;

    // The menu item of a control ("mnuPersonal"), and its click.
    QAction* menuAction(const QString& control) const { return m_actions.value(control); }
    void menuClicked(const QString& control);
    // What the menus were enabled by at the last load.
    const OfficeMenuContext& menuContext() const { return m_context; }
    // True while a right of the menus could not be read (they are read again).
    bool rightsUnread() const { return m_rightsUnread; }

    // The window's state that other windows read.  The page code is the
    // program's shared value, so core's unloadOfficeChild sees what the
    // window set.  intMainHidden stays the window's own: the POS screen's
    // flag of the same name marks a screen hidden at a log-off, which must
    // still get its re-entry load when "Kasse" shows it again.
    int& intOfficePage = ::intOfficePage;
    int intNextOfficePage = 0; // 1 table names, 2 floor plan, 3 program display
    int intMainHidden = 0;     // 1: closing the window ends the program
    QString strSmCurrency;

public slots:
    void mdiKasse_Click();
    void mnuExit_Click();
    void mnuGerman_Click();
    void mnuDBbackup_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The size the window may take on its screen (its frame left out), and
    // a window grown or moved past the screen's edge brought back inside.
    QSize screenRoom() const;
    void keepOnScreen();

private:
    bool loadWindow();
    void buildMenus();
    void applyMenuStates();
    bool readMenuRights();
    void sayRightsUnread();
    void retryMenuRights();
    void openPageFromMenu(int code);
    void showPage(int code);

    bool m_loaded = false;
    bool m_leaving = false; // "Kasse", "beenden" or a failed load close the window themselves
    OfficeMenuContext m_context;
    bool m_rightsUnread = false;
    QTimer* m_rightsRetry = nullptr;
    QHash<QString, QAction*> m_actions;
    QWidget* m_pageArea = nullptr;
    QScrollArea* m_pageScroll = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    QPointer<QWidget> m_page;
    QHash<int, QPointer<QWidget>> m_keptPages;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
};

// The back-office window that is open, if any.
of_mdiMain* currentBackOffice();
