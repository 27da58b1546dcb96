#pragma once

#include <QWidget>

// The hint on starting the program with administrator rights (no screen
// opens it).
class frmInfoWindows : public QWidget {
    Q_OBJECT
public:
    explicit frmInfoWindows(QWidget* parent = nullptr);
};
