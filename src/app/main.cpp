#include "core/defaults.h"
#include "core/programfolder.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setProgramFolder(defaultProgramFolder());

    QString error;
    if (!ensureConfigFile(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Kasse"), error);
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kasse"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
