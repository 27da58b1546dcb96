#pragma once

#include <QWidget>

class QCheckBox;

// "Tips und Tricks": the default passwords of a new installation and whether
// the window opens at each login (GLOBAL/Status).
class frmTip : public QWidget {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);
    QCheckBox* loadAtStartup() const { return m_chk; }
    void cmdOK_Click();

private:
    QCheckBox* m_chk;
};
