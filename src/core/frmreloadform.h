#pragma once

#include <QWidget>

// Shown once the refresh counter of the login and POS screens reaches its
// limit: the user is asked to start the program again.  Opening it closes
// the POS screen; "Ok" resets the counter; closing it closes every window,
// which ends the program.
class frmReloadForm : public QWidget {
    Q_OBJECT
public:
    explicit frmReloadForm(QWidget* parent = nullptr);
    void cmdOk_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
};
