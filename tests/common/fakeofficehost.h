#pragma once

#include "backoffice/officehost.h"

#include <QString>

// A back-office window stand-in for pages opened on their own: it keeps
// what the page writes into the status bar.
struct FakeHost : OfficeHost {
    QString area, title;
    void setStatusPanels(const QString& a, const QString& t) override {
        area = a;
        title = t;
    }
    int statusBarHeight() const override { return 20; }
    QWidget* hostWindow() override { return nullptr; }
    int officePage() const override { return 0; }
    void openOfficePage(int) override {}
};
