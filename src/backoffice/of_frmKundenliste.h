#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"

#include <QPointer>

class OfficeHost;
class QLineEdit;
class QAbstractButton;
class of_frmNewKunden;

// The customer list.  One widget serves as the back-office page (page code
// 33, which opens the customer editor in its place) and as the list panel
// pbKunden of the administration area (which opens the detail panel
// pbKundenDetails beside it).
class of_frmKundenliste : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        // The administration-area panel: the columns scale with the list,
        // no status-bar text, the editor is the area's detail panel.
        bool adminPanel = false;
    };

    // `host`: the back-office window; nullptr for the panel.
    of_frmKundenliste(const Options& options, OfficeHost* host, QWidget* parent = nullptr);

    // Fills the list (page: also the columns and the status bar).
    void populateKunden(const QString& search);
    // The panel's twin: rows only.
    void listCustomers(const QString& search);

    // Opens the editor with the customer of a list row, or empty for a new one.
    void openCustomer(int row);
    void openNewCustomer();
    // The editor's way back: the list shows again and re-runs its search.
    void showListAgain();

    QLineEdit* searchField() const { return txtKKdaten; }
    QLineEdit* refreshField() const { return txtKundenStart; }
    QAbstractButton* searchButton() const { return cmdKSearch; }
    QAbstractButton* newButton() const { return cmdNewKunde; }
    ReportListView* customerList() const { return LvKunden; }
    // The editor the page opened (null while the list shows) or the area's
    // detail panel.
    of_frmNewKunden* editor() const;

public slots:
    void showPanel();
    void cmdKSearch_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void setListControlsVisible(bool shown);
    of_frmNewKunden* prepareEditor();

    Options m_options;
    OfficeHost* m_host;
    QLineEdit* txtKKdaten;
    QLineEdit* txtKundenStart;
    QAbstractButton* cmdKSearch;
    QAbstractButton* cmdNewKunde;
    QWidget* m_searchLabel;
    ReportListView* LvKunden;
    QPointer<of_frmNewKunden> m_editor; // the page's editor while it is open
};
