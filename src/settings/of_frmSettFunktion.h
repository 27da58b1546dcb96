#pragma once

#include "settings/functionsettings.h"

#include <QMap>
#include <QWidget>

class OfficeHost;
class QPushButton;

// "Funktionseinstellungen" (page code 20): four tabs of switches, texts and
// printer routings, each saved on its own.  The rules live in
// settings/functionsettings.h; the page keeps its German captions.
class of_frmSettFunktion : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettFunktion(OfficeHost* host, QWidget* parent = nullptr);

    void showTab(int tab); // cmdTab1_Click .. cmdTab4_Click
    void cmdAllSettingsSave_Click();
    FunctionSettingsModel& model() { return m_model; }
    QWidget* control(const QString& name) const { return m_controls.value(name); }

private:
    void showModel(); // the model's values and enabled states into the widgets
    FunctionSettingsModel m_model;
    QMap<QString, QWidget*> m_controls;
    QList<QWidget*> m_frames;
    QList<QPushButton*> m_tabButtons;
    bool m_showing = false;
};
