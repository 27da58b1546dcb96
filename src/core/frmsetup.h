#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// The wait splash: a small borderless window with "... warten Sie ..." and a
// running bar (images/AGleiste.gif of the program folder).  The start-up shows
// it; other screens show and close the same window around long work.
class frmSetup : public QWidget {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);
    ~frmSetup() override;
    QMovie* animation() const { return m_movie; }

    // The one splash of the program.
    static frmSetup* showSplash();
    static void closeSplash();
    static frmSetup* current();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* m_lblWait;
    QLabel* m_animation;
    QMovie* m_movie;
};
