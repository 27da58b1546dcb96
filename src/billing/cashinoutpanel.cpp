/*
 * Builds the cash deposit and withdrawal form with its touch keypad and passes what was typed to
 * saveEinAus. openKind has to run before the form is used, because the constructor leaves the rate
 * list empty. The caption label doubles as state: openKind writes the kind into it and the save
 * reads it back from there. Keys change the amount only through its text, and the result of the
 * latest save stays in m_last for lastSave.
 */
#include "billing/cashinoutpanel.h"

#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "pos/touchbutton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CashInOutPanel::CashInOutPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbF3"));
    auto* root = new QVBoxLayout(this);
    m_caption = new QLabel(QStringLiteral("Einlage"), this);
    m_caption->setObjectName(QStringLiteral("lblEinAusgabe"));
    QFont f = m_caption->font();
    f.setPointSize(16);
    f.setBold(true);
    m_caption->setFont(f);
    root->addWidget(m_caption);
    // Spare height goes under the caption: each field keeps its caption
    // right above it on a tall screen.
    root->addStretch(1);
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(2);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("txtEinAusSum"));
    m_amount->setAlignment(Qt::AlignRight);
    m_tax = new QComboBox(this);
    m_tax->setObjectName(QStringLiteral("comboTax"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("txtEinAusBetreff"));
    // Each field says what goes into it: the amount and the rate read alike.
    auto* amountCaption = new QLabel(QStringLiteral("Betrag"), this);
    amountCaption->setObjectName(QStringLiteral("lblEinAusSum"));
    auto* taxCaption = new QLabel(QStringLiteral("MwSt. %"), this);
    taxCaption->setObjectName(QStringLiteral("lblEinAusTax"));
    fields->addWidget(amountCaption, 0, 0);
    fields->addWidget(taxCaption, 0, 1);
    fields->addWidget(m_amount, 1, 0);
    fields->addWidget(m_tax, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Verwendungszweck"), this), 2, 0, 1, 2);
    fields->addWidget(m_subject, 3, 0, 1, 2);
    root->addLayout(fields);

    auto* keys = new QGridLayout;
    keys->setObjectName(QStringLiteral("imgEA"));
    const QStringList captions{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "00", ","};
    for (int i = 0; i < captions.size(); ++i) {
        const QString key = captions[i];
        auto* b = new TouchButton(key, this);
        b->setObjectName(QStringLiteral("imgEA%1").arg(i));
        b->setMinimumSize(80, 56);
        // Without focus of their own the keys leave the cursor in the field being filled.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        // Three keys to a row: "00" has index 10 and lands in row 3, column 1. Column 3 stays free
        // for clear, back and save.
        keys->addWidget(b, i / 3, i % 3);
    }
    auto* clear = new TouchButton(QStringLiteral("C"), this);
    clear->setObjectName(QStringLiteral("imgEAClear"));
    auto* back = new TouchButton(QStringLiteral("<<"), this);
    back->setObjectName(QStringLiteral("imgEABack"));
    auto* save = new TouchButton(QStringLiteral("speichern"), this);
    save->setObjectName(QStringLiteral("cmdEinAusSave"));
    for (TouchButton* b : {clear, back, save}) {
        b->setMinimumSize(80, 56);
        b->setFocusPolicy(Qt::NoFocus);
    }
    keys->addWidget(clear, 0, 3);
    keys->addWidget(back, 1, 3);
    keys->addWidget(save, 3, 3);
    connect(clear, &QPushButton::clicked, this, &CashInOutPanel::imgEAClear_Click);
    connect(back, &QPushButton::clicked, this, &CashInOutPanel::imgEABack_Click);
    connect(save, &QPushButton::clicked, this, &CashInOutPanel::cmdEinAusSave_Click);
    root->addLayout(keys);
}

void CashInOutPanel::openKind(EinAusKind kind) {
    // einAusKindOf compares this text exactly when saving, so both must use the same language text
    // and the same literal. Any kind but Deposit opens as a withdrawal.
    m_caption->setText(kind == EinAusKind::Deposit ? getLangText(QStringLiteral("0485"))
                                                   : QStringLiteral("Entnahme"));
    m_subject->clear();
    m_amount->clear();
    // Takes away the red mark an earlier refused amount may have left.
    m_amount->setStyleSheet(QString());
    // Emptied before the refill, otherwise each opening would add the rates once more.
    m_tax->clear();
    for (const EinAusRate& r : einAusRates())
        m_tax->addItem(r.text, r.wholeRate);
    m_tax->setCurrentIndex(0);
}

void CashInOutPanel::pressKey(const QString& key) {
    m_amount->setFocus();
    m_amount->setText(einAusKeyText(m_amount->text(), key));
}

void CashInOutPanel::imgEAClear_Click() {
    m_amount->setFocus();
    m_amount->clear();
}

void CashInOutPanel::imgEABack_Click() {
    m_amount->setFocus();
    m_amount->setText(einAusBackText(m_amount->text()));
}

void CashInOutPanel::cmdEinAusSave_Click() {
    m_last = saveEinAus(m_caption->text(), m_amount->text(), m_tax->currentText(), m_subject->text(),
                        strKellnerID);
    // A refused amount is marked and kept, so the operator can correct it instead of typing
    // everything again.
    if (m_last.invalidAmount) {
        m_amount->setStyleSheet(QStringLiteral("background-color: #FFC0C0;"));
    } else if (m_last.booked || einAusKindOf(m_caption->text()) == EinAusKind::None) {
        // A booking that failed keeps what was typed, so it can be saved again.
        m_amount->setStyleSheet(QString());
        m_subject->clear();
        m_amount->clear();
    }
    systemMessage(m_last.message, m_caption->text(), 0, this);
}
