/*
 * Builds the tips window and ties its check box to the setting GLOBAL/Status. The constructor
 * fills the box from the setting and only the OK handler writes it back, so closing the window
 * another way leaves the setting as it was. The window deletes itself on closing.
 */
#include "core/frmtip.h"

#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

frmTip::frmTip(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tips und Tricks"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto addLabel = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        layout->addWidget(l);
    };
    addLabel("lblTipText1",
             QStringLiteral("Das Administrator-Passwort einer neuen Installation lautet: 1234"));
    addLabel("lblTipText2", QStringLiteral("Das Bediener-Passwort einer neuen Installation lautet: 1111"));
    addLabel("lblTipText3",
             QStringLiteral("Danach können Sie unter Personal- Verwaltung das Passwort ändern."));
    m_chk = new QCheckBox(QStringLiteral("&Tips beim Starten anzeigen"), this);
    m_chk->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    layout->addWidget(m_chk);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
    translateForm(this);
    // Only the value 1 ticks the box; 0 or another number leaves it clear.
    m_chk->setChecked(readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Status"), 0) == 1);
    resize(460, 240);
}

void frmTip::cmdOK_Click() {
    if (const auto error =
            writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("Status"),
                              m_chk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))) {
        // The window can be closed, and so deleted, while the message is up. The guarded pointer
        // is then null, and no member may be touched any more.
        const QPointer<frmTip> self(this);
        systemMessage(*error, QString(), 3, this);
        if (!self) return;
    }
    // Also reached after a failed write, once the message was shown.
    close();
}
