/*
 * Shows the business's name and address as ten lines, each with a check box that marks it, and
 * saves them together. The constructor builds the lines from two parallel tables and fills them
 * from loadCompanyData; shownData goes the opposite way and collects the widgets into a
 * CompanyData for saveCompanyData. Nothing is written before the save button is pressed. The marks
 * and the check boxes share one index, so their order has to match in both directions.
 */
#include "settings/of_frmSettFirmendaten.h"

#include "backoffice/officehost.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

of_frmSettFirmendaten::of_frmSettFirmendaten(OfficeHost* host, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("of_frmSettFirmendaten"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pbLeiste2"));
    auto* barLayout = new QHBoxLayout(bar);
    auto* save = new QPushButton(QStringLiteral(" speichern"), bar);
    save->setObjectName(QStringLiteral("cmdAddressSave"));
    barLayout->addWidget(save);
    barLayout->addStretch();
    layout->addWidget(bar);
    connect(save, &QPushButton::clicked, this, &of_frmSettFirmendaten::cmdAddressSave_Click);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto edit = [frame](const char* name) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    txtFirma = edit("txtFirma");
    txtInhaber = edit("txtInhaber");
    txtStrasse = edit("txtStrasse");
    txtPLZ = edit("txtPLZ");
    txtPLZ->setMaximumWidth(90);
    txtOrt = edit("txtOrt");
    txtTelefon = edit("txtTelefon");
    txtFax = edit("txtFax");
    txtEmail = edit("txtEmail");
    txtUStID = edit("txtUStID");
    txtSteuernr = edit("txtSteuernr");
    txtSonstig = new QPlainTextEdit(frame);
    txtSonstig->setObjectName(QStringLiteral("txtSonstig"));
    txtSonstig->setMaximumHeight(90);

    // Both tables and Check are read with the same index, so a new line needs an entry in each at
    // the same place, and kCompanyLines must not exceed their ten entries. A null box stands for
    // the line with two fields: at i = 3 the row gets Check4, the caption "PLZ/Ort:" and then
    // txtPLZ and txtOrt side by side.
    const char* const labels[] = {"Firma:", "Inhaber:", "Strasse:",    "PLZ/Ort:",   "Telefon:",
                                  "Fax:",   "E-Mail:",  "USt.-IdNr.:", "Steuernr.:", ""};
    QWidget* const boxes[] = {txtFirma, txtInhaber, txtStrasse, nullptr,     txtTelefon,
                              txtFax,   txtEmail,   txtUStID,   txtSteuernr, txtSonstig};
    for (int i = 0; i < kCompanyLines; ++i) {
        Check[i] = new QCheckBox(frame);
        Check[i]->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        grid->addWidget(Check[i], i, 0, Qt::AlignTop);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), frame), i, 1, Qt::AlignTop);
        if (boxes[i]) {
            grid->addWidget(boxes[i], i, 2);
        } else {
            auto* row = new QHBoxLayout;
            row->addWidget(txtPLZ);
            row->addWidget(txtOrt, 1);
            grid->addLayout(row, i, 2);
        }
    }
    chbAdressesave = new QCheckBox(QStringLiteral(" alle"), frame);
    chbAdressesave->setObjectName(QStringLiteral("chbAdressesave"));
    chbKopfsave = new QCheckBox(
        QStringLiteral("Die markierten Daten für Bonkopfzeile und Berichte übernehmen  "), frame);
    chbKopfsave->setObjectName(QStringLiteral("chbKopfsave"));
    // The two options sit below the address lines, across all three columns: with ten lines in
    // rows 0 to 9 they take rows 10 and 11, and the stretch in row 12 pushes everything up.
    grid->addWidget(chbAdressesave, kCompanyLines, 0, 1, 3);
    grid->addWidget(chbKopfsave, kCompanyLines + 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(kCompanyLines + 2, 1);
    layout->addWidget(frame, 1);
    // clicked fires for the user's press only, not for a setChecked in code, so filling the page
    // cannot overwrite the single marks.
    connect(chbAdressesave, &QCheckBox::clicked, this, &of_frmSettFirmendaten::chbAdressesave_Click);

    translateForm(this, QStringLiteral("of_frmSettFirmendaten"));
    const CompanyData d = loadCompanyData();
    txtFirma->setText(d.firma);
    txtInhaber->setText(d.inhaber);
    txtStrasse->setText(d.strasse);
    txtPLZ->setText(d.plz);
    txtOrt->setText(d.ort);
    txtTelefon->setText(d.telefon);
    txtFax->setText(d.fax);
    txtEmail->setText(d.email);
    txtUStID->setText(d.ustId);
    txtSteuernr->setText(d.steuernr);
    // d is const and replace works in place, hence the copy. shownData puts the CR LF back.
    txtSonstig->setPlainText(QString(d.sonstig).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (int i = 0; i < kCompanyLines; ++i)
        Check[i]->setChecked(d.marks[i]);
    // Ticked at each opening; unlike the marks above, this state is not taken from the loaded
    // data.
    chbKopfsave->setChecked(true);
    if (host) host->setStatusPanels(getLangText(QStringLiteral("0354")), QStringLiteral(" "));
}

// Reads the widgets as they stand, without trimming or checking; empty fields go out as empty
// strings.
CompanyData of_frmSettFirmendaten::shownData() const {
    CompanyData d;
    d.firma = txtFirma->text();
    d.inhaber = txtInhaber->text();
    d.strasse = txtStrasse->text();
    d.plz = txtPLZ->text();
    d.ort = txtOrt->text();
    d.telefon = txtTelefon->text();
    d.fax = txtFax->text();
    d.email = txtEmail->text();
    d.ustId = txtUStID->text();
    d.steuernr = txtSteuernr->text();
    // The box returns bare "\n", so the replacement cannot double a "\r": "A\nB" becomes "A\r\nB".
    d.sonstig = txtSonstig->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (int i = 0; i < kCompanyLines; ++i)
        d.marks[i] = Check[i]->isChecked();
    return d;
}

// Copies the state of "alle" to the ten marks, both on and off. It works one way: changing a
// single mark leaves "alle" as it was.
void of_frmSettFirmendaten::chbAdressesave_Click() {
    for (QCheckBox* c : Check)
        c->setChecked(chbAdressesave->isChecked());
}

void of_frmSettFirmendaten::cmdAddressSave_Click() {
    // The header option is a separate argument because it is not part of CompanyData. On an error
    // the method stops before the journal entry and the input stays on the page.
    if (const auto error = saveCompanyData(shownData(), chbKopfsave->isChecked())) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    writeJournal(getLangText(QStringLiteral("0352")));
    systemMessage(getLangText(QStringLiteral("0353")), QString(), 0, this);
}
