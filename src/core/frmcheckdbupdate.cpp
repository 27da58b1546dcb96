/*
 * Builds a small window with a text list and two buttons, and fills the list from the field count
 * of a table on the shared connection. The constructor wires up the exit button alone; lines
 * appear when a caller runs listTableFields, which appends without clearing earlier output.
 */
#include "core/frmcheckdbupdate.h"

#include "core/database.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

frmCheckDBUpdate::frmCheckDBUpdate(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmCheckDBUpdate"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: DB Update"));
    auto* layout = new QVBoxLayout(this);
    txtDBList = new QPlainTextEdit(this);
    txtDBList->setObjectName(QStringLiteral("txtDBList"));
    layout->addWidget(txtDBList, 1);
    auto* row = new QHBoxLayout;
    cmdUpdate = new QPushButton(QStringLiteral("Update wiederholen"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdExit = new QPushButton(QStringLiteral("beenden"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    row->addStretch();
    row->addWidget(cmdUpdate);
    row->addWidget(cmdExit);
    layout->addLayout(row);
    // Without WA_DeleteOnClose, closing only hides the window, so the list keeps its lines.
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    resize(480, 360);
}

int frmCheckDBUpdate::listTableFields(const QString& table) {
    const QSqlDatabase db = objConn();
    if (!db.isOpen() || table.trimmed().isEmpty()) return 0;
    // The driver's catalogue gives the fields without running a statement
    // made from the name.
    QSqlRecord fields = db.record(table.trimmed());
    // Server catalogues keep unquoted names in lower case.
    if (fields.isEmpty()) fields = db.record(table.trimmed().toLower());
    // The line carries the name as passed and the field's index, not its name: "kunden" with three
    // fields gives "kunden - 0" to "kunden - 2".
    for (int i = 0; i < fields.count(); ++i)
        txtDBList->appendPlainText(QStringLiteral("%1 - %2").arg(table).arg(i));
    return fields.count();
}
