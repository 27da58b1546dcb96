/*
 * Builds a page of four tabs from the table functionSettingEntries and keeps its widgets in step
 * with m_model. Each entry becomes a check box, combo box or text field, registered in m_controls
 * under the name the model also uses. User input goes into the model through the signal handlers,
 * and showModel carries the model's values and enabled states back. Saving works on the model, not
 * on the widgets, so a new kind of control needs both directions.
 */
#include "settings/of_frmSettFunktion.h"

#include "backoffice/officehost.h"
#include "core/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

of_frmSettFunktion::of_frmSettFunktion(OfficeHost* host, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("of_frmSettFunktion"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pbLeiste2"));
    auto* barLayout = new QHBoxLayout(bar);
    const QStringList captions = functionTabCaptions();
    // Tabs count from 1, the lists from 0, hence the t - 1 throughout. The caption list must hold
    // at least four entries.
    for (int t = 1; t <= 4; ++t) {
        auto* b = new QPushButton(captions[t - 1], bar);
        b->setObjectName(QStringLiteral("cmdTab%1").arg(t));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, t] { showTab(t); });
        barLayout->addWidget(b);
        m_tabButtons << b;
    }
    auto* save = new QPushButton(QStringLiteral(" speichern"), bar);
    save->setObjectName(QStringLiteral("cmdAllSettingsSave"));
    connect(save, &QPushButton::clicked, this, &of_frmSettFunktion::cmdAllSettingsSave_Click);
    barLayout->addWidget(save);
    barLayout->addStretch();
    layout->addWidget(bar);

    QList<QFormLayout*> forms;
    for (int t = 1; t <= 4; ++t) {
        auto* frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("Frame%1").arg(t));
        forms << new QFormLayout(frame);
        m_frames << frame;
        layout->addWidget(frame, 1);
    }
    // The tab frames must exist by now, and e.tab must lie between 1 and 4, since it picks the
    // form and the parent: tab 3 uses index 2.
    for (const FunctionSettingEntry& e : functionSettingEntries()) {
        QFormLayout* form = forms[e.tab - 1];
        switch (e.kind) {
        case FunctionControlKind::Check: {
            auto* c = new QCheckBox(e.caption, m_frames[e.tab - 1]);
            // toggled also fires when showModel sets the box, so m_showing keeps that from being
            // taken for input. After a real change the whole page is shown again, because the
            // model decides which controls are enabled. The name is copied into the handler, which
            // outlives the loop.
            connect(c, &QCheckBox::toggled, this, [this, name = e.control](bool on) {
                if (m_showing) return;
                m_model.setChecked(name, on);
                showModel();
            });
            form->addRow(c);
            m_controls.insert(e.control, c);
            break;
        }
        case FunctionControlKind::Combo: {
            auto* c = new QComboBox(m_frames[e.tab - 1]);
            for (const FunctionComboEntry& entry : e.entries)
                c->addItem(entry.caption, entry.number);
            // Connected after the entries are added: the first addItem moves the index from -1 to
            // 0 and would otherwise report a choice nobody made. The model gets the position in
            // the list, not the entry's number.
            connect(c, &QComboBox::currentIndexChanged, this, [this, name = e.control](int index) {
                if (!m_showing) m_model.setComboIndex(name, index);
            });
            form->addRow(e.caption, c);
            m_controls.insert(e.control, c);
            break;
        }
        case FunctionControlKind::Text: {
            auto* c = new QLineEdit(m_frames[e.tab - 1]);
            // textEdited fires for typing only and not for setText, so this handler needs no
            // m_showing check.
            connect(c, &QLineEdit::textEdited, this,
                    [this, name = e.control](const QString& text) { m_model.setText(name, text); });
            form->addRow(e.caption, c);
            m_controls.insert(e.control, c);
            break;
        }
        }
        m_controls.value(e.control)->setObjectName(e.control);
    }
    m_model.load();
    showModel();
    showTab(1);
    if (host) host->setStatusPanels(QStringLiteral("Funktion - Einstellungen"), QStringLiteral(" "));
}

// While m_showing is set the handlers of check and combo boxes do nothing. Without it, setChecked
// would fire toggled, which calls showModel again from inside its own loop.
void of_frmSettFunktion::showModel() {
    m_showing = true;
    for (const FunctionSettingEntry& e : functionSettingEntries()) {
        QWidget* w = m_controls.value(e.control);
        w->setEnabled(m_model.enabled(e.control));
        if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(m_model.checked(e.control));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(m_model.comboIndex(e.control));
        else if (auto* c = qobject_cast<QLineEdit*>(w))
            c->setText(m_model.value(e.control));
    }
    m_showing = false;
}

// The model is told first, and its tab, not the argument, decides what is shown. Saving passes no
// tab number, so the model has to know the current one. Setting the buttons again also undoes the
// toggle from clicking the active tab.
void of_frmSettFunktion::showTab(int tab) {
    m_model.setTab(tab);
    for (int t = 1; t <= 4; ++t) {
        m_frames[t - 1]->setVisible(t == m_model.tab());
        m_tabButtons[t - 1]->setChecked(t == m_model.tab());
    }
}

// These four texts are checked whichever tab is on show, and a refusal ends the method before
// anything is saved. Windows-1252 has the euro sign, for example, but no arrow such as "→".
void of_frmSettFunktion::cmdAllSettingsSave_Click() {
    // The texts of the free articles and the currency are printed on bills.
    if (refusedOutsideWindows1252(
            {{QStringLiteral("Sonstige Speisen - Text"), m_model.value(QStringLiteral("txtDiverse1"))},
             {QStringLiteral("Sonstige Getränke - Text"), m_model.value(QStringLiteral("txtDiverse2"))},
             {QStringLiteral("Währung"), m_model.value(QStringLiteral("txtCurrency"))},
             {QStringLiteral("Abkürzung"), m_model.value(QStringLiteral("txtSmCurrency"))}},
            this))
        return;
    if (const auto error = m_model.save()) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    systemMessage(functionSettingsSavedText(), QString(), 2, this);
}
