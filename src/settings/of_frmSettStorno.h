#pragma once

#include "settings/pagewidgets.h"

#include <QWidget>

class OfficeHost;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Stornogründe": the cancellation reasons (page code 41), also the one
// settings page of an order terminal.  The rules live in settings/stornoreasons.h.
class of_frmSettStorno : public QWidget {
    Q_OBJECT
public:
    explicit of_frmSettStorno(OfficeHost* host, QWidget* parent = nullptr);

    void fillStornoList();
    void lvStorno_ItemClick(int row);
    void cmdStornoNew_Click();
    void cmdStornoSave_Click();
    void cmdStornoDelete_Click();
    qint64 openReason() const { return m_open; }

    QTreeWidget* lvStorno = nullptr;
    QPushButton* cmdStornoNew = nullptr;
    QPushButton* cmdStornoDelete = nullptr;
    QPushButton* cmdStornoSave = nullptr;
    QWidget* frameStornoHidden = nullptr;
    QLineEdit* txtNewDescr = nullptr;

private:
    void setListHeight();
    ListEntryKeys m_keys;
    OfficeHost* m_host = nullptr;
    qint64 m_open = 0;
};
