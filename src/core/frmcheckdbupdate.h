#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// A service window that lists the fields of tables of the main database, one
// line "<table> - <field number>" per field.  Nothing in the program opens it.
class frmCheckDBUpdate : public QWidget {
    Q_OBJECT
public:
    explicit frmCheckDBUpdate(QWidget* parent = nullptr);

    // Appends a line per field of `table` (numbers from 0).  The table is
    // looked up by name in the database's catalogue, never pasted into a
    // statement; an unknown table appends nothing.  The number of lines added.
    int listTableFields(const QString& table);

    QPlainTextEdit* txtDBList = nullptr;
    QPushButton* cmdUpdate = nullptr; // "Update wiederholen": no action
    QPushButton* cmdExit = nullptr;   // "beenden"
};
