#pragma once

#include <QWidget>

class QLabel;

// A small help popup in the tooltip colour; a click anywhere on it closes it
// (no screen opens it).
class frmContextHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmContextHelp(QWidget* parent = nullptr);
    QLabel* info() const { return m_lblInfo; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QLabel* m_lblInfo;
};
