/*
 * Builds the panel that asks for a cancellation reason over a screen and hands the answer to a
 * callback. A caller gets the panel through of() and starts a question with ask(), which returns
 * at once. The confirm key then calls the stored callback with the chosen reason, while the cancel
 * key drops it. One callback is held at a time, so a new question replaces an unanswered one,
 * whose callback is never called.
 */
#include "billing/stornoreasonpanel.h"

#include "core/lookups_master.h"
#include "core/msgbox.h"
#include "pos/touchbutton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TouchButton* makePanelKey(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new TouchButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(40);
    // Pressing the key leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// --- pbStornoGR ------------------------------------------------------------------------

StornoReasonPanel::StornoReasonPanel(QWidget* screenWidget) : QWidget(screenWidget) {
    // The name serves twice: the style sheet below selects by it, and of() finds the existing
    // panel by it.
    setObjectName(QStringLiteral("pbStornoGR"));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#pbStornoGR { background-color: #404040; border: 2px solid #a0a0a0; }"
                                 "QLabel { color: white; }"));
    auto* root = new QVBoxLayout(this);
    m_question = new QLabel(this);
    m_question->setObjectName(QStringLiteral("lblStornoText"));
    m_question->setWordWrap(true);
    QFont f = m_question->font();
    f.setPointSize(12);
    f.setBold(true);
    m_question->setFont(f);
    root->addWidget(m_question);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboGround"));
    m_combo->setMinimumHeight(36);
    fillComboStornoGrund(*m_combo, QString(), QStringLiteral(" -- Stornogrund auswählen -- "));
    root->addWidget(m_combo);
    auto* row = new QHBoxLayout;
    m_confirm = makePanelKey("cmdConformArtStorno", QStringLiteral("Artikel stornieren"), this);
    auto* cancel = makePanelKey("cmdStornoAbbrechen", QStringLiteral("abbrechen"), this);
    row->addWidget(m_confirm);
    row->addWidget(cancel);
    root->addLayout(row);
    connect(m_confirm, &QPushButton::clicked, this, &StornoReasonPanel::cmdConformArtStorno_Click);
    connect(cancel, &QPushButton::clicked, this, &StornoReasonPanel::cmdStornoAbbrechen_Click);
    resize(460, 200);
    // Without this, a panel built before its screen is shown would appear together with it.
    hide();
}

StornoReasonPanel* StornoReasonPanel::of(QWidget* screenWidget) {
    if (!screenWidget) return nullptr;
    // Only direct children count, so a panel belonging to a nested widget is not taken for this
    // screen's own.
    if (auto* p = screenWidget->findChild<StornoReasonPanel*>(QStringLiteral("pbStornoGR"),
                                                               Qt::FindDirectChildrenOnly))
        return p;
    return new StornoReasonPanel(screenWidget);
}

void StornoReasonPanel::ask(int stornoArt, std::function<void(const StornoReason&)> confirmed) {
    m_art = stornoArt;
    m_confirmed = std::move(confirmed);
    // Kinds other than 2 share the article wording.
    if (stornoArt == 2) {
        m_confirm->setText(QStringLiteral("Bon stornieren"));
        m_question->setText(QStringLiteral("Soll der Bon wirklich storniert werden?"));
    } else {
        m_confirm->setText(QStringLiteral("Artikel stornieren"));
        m_question->setText(QStringLiteral("Soll der Artikel wirklich storniert werden?"));
    }
    QWidget* p = parentWidget();
    // Centred anew for each question, as the screen may have been resized: a 460 wide panel on an
    // 800 wide screen starts at x = 170.
    if (p) move((p->width() - width()) / 2, (p->height() - height()) / 2);
    raise();
    show();
}

StornoReason StornoReasonPanel::chosenReason() const {
    const int i = m_combo->currentIndex();
    if (i <= 0) return {};
    return {m_combo->itemData(i - 1).toLongLong(), m_combo->itemText(i)};
}

void StornoReasonPanel::cmdConformArtStorno_Click() {
    // Index 0 and -1 (an empty list) both count as no choice; the panel stays open and keeps its
    // callback for another try.
    if (m_combo->currentIndex() <= 0) {
        systemMessage(QStringLiteral("Stornogrund auswählen!"), QString(), 0, window());
        return;
    }
    const StornoReason reason = chosenReason();
    // The callback is taken out and the state reset before the call, so it may itself call ask()
    // without its new question being wiped. It sees intStornoArt() as 0 by then.
    auto confirmed = std::move(m_confirmed);
    m_confirmed = {};
    m_art = 0;
    hide();
    if (confirmed) confirmed(reason);
}

void StornoReasonPanel::cmdStornoAbbrechen_Click() {
    m_art = 0;
    m_confirmed = {};
    hide();
}

