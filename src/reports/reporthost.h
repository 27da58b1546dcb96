#pragma once

#include <QString>
#include <functional>

class QWidget;

// What a report window uses of the window that hosts it (the back office's
// main window; the administration area for its panels): the two status-bar
// panels, the status bar's height, and the window that is disabled while a
// print dialog or a long search runs.  Empty functions are skipped.
struct ReportHost {
    std::function<void(const QString& panel1, const QString& panel2)> setStatus;
    std::function<int()> statusBarHeight; // pixels
    std::function<QWidget*()> window;

    void status(const QString& panel1, const QString& panel2) const {
        if (setStatus) setStatus(panel1, panel2);
    }
    int statusHeight() const { return statusBarHeight ? statusBarHeight() : 0; }
    QWidget* hostWindow() const { return window ? window() : nullptr; }
};
