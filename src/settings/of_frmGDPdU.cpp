/*
 * Leads through the export of audit data in three frames, of which showStep shows at most one,
 * with an information panel beside them. Step 1 checks the supplier and asks for the folder,
 * keeping both in m_supplier and m_targetFolder; step 2 adds the medium, period and archive
 * choices to them and starts the export; step 3 lists its progress. The steps therefore have to
 * run in this order, since cmdCSVSave2_Click relies on what cmdCSVSave1_Click stored. The database
 * copy is a separate path that asks for its own folder and leaves the stored one alone.
 */
#include "settings/of_frmGDPdU.h"

#include "backoffice/officehost.h"
#include "core/childevents.h"
#include "core/clszip.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "printing/printercodes.h"
#include "reports/reportperiodpopup.h"
#include "settings/pagewidgets.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

// The widget pointers have no default values in the class, so each of them has to be assigned here
// before a handler uses it.
of_frmGDPdU::of_frmGDPdU(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmGDPdU"));
    chooseFolder = [this] { return browseForFolder(this); };
    auto* layout = new QVBoxLayout(this);
    QWidget* bar = nullptr;
    QHBoxLayout* barLayout = pageHeaderBar(this, &bar);
    auto* info = namedButton(QStringLiteral("cmdInfo"), QStringLiteral("GDPdU"), bar);
    auto* csv =
        namedButton(QStringLiteral("cmdCSV"), QStringLiteral("   GDPdU - Export    Prüfdaten als CSV"), bar);
    auto* access = namedButton(QStringLiteral("cmdAccess"),
                               QStringLiteral("   GDPdU - Export    Prüfdaten als Access"), bar);
    barLayout->addWidget(info);
    barLayout->addWidget(csv);
    barLayout->addWidget(access);
    barLayout->addStretch();
    layout->addWidget(bar);

    // The information panel.
    pbInfo = new QWidget(this);
    pbInfo->setObjectName(QStringLiteral("pbInfo"));
    auto* infoLayout = new QVBoxLayout(pbInfo);
    auto* infoHead = new QHBoxLayout;
    auto* label2 = new QLabel(
        QStringLiteral("Grundsätze zum Datenzugriff und zur Prüfbarkeit digitaler Unterlagen (GDPdU)"),
        pbInfo);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    infoHead->addWidget(label2, 1);
    auto* infoClose = namedButton(QStringLiteral("cmdInfoClose"), QStringLiteral("X"), pbInfo);
    infoHead->addWidget(infoClose);
    infoLayout->addLayout(infoHead);
    auto* txtInfo = new QPlainTextEdit(pbInfo);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setReadOnly(true);
    // Read once while the page is built. If the file cannot be read, the panel shows the German
    // notice in its place, so it is not left blank.
    txtInfo->setPlainText(readTextFile(QStringLiteral("data\\GDPdU.txt"))
                              .value_or(QStringLiteral("Die Datei data\\GDPdU.txt ist nicht vorhanden.")));
    infoLayout->addWidget(txtInfo, 1);
    layout->addWidget(pbInfo, 1);

    // Step 1: the supplier.
    FrameCSV1 = new QWidget(this);
    FrameCSV1->setObjectName(QStringLiteral("FrameCSV1"));
    auto* form1 = new QFormLayout(FrameCSV1);
    form1->addRow(new QLabel(QStringLiteral("<b> Angaben zum Datenlieferanten </b>"), FrameCSV1));
    // Makes a line edit that carries its member's name as object name, so that it can be found by
    // name.
    auto edit = [](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    txtFirma = edit("txtFirma", FrameCSV1);
    txtInhaber = edit("txtInhaber", FrameCSV1);
    txtStrasse = edit("txtStrasse", FrameCSV1);
    txtPLZ = edit("txtPLZ", FrameCSV1);
    txtPLZ->setMaximumWidth(90);
    txtOrt = edit("txtOrt", FrameCSV1);
    txtTelefon = edit("txtTelefon", FrameCSV1);
    txtFax = edit("txtFax", FrameCSV1);
    txtEmail = edit("txtEmail", FrameCSV1);
    txtUStID = edit("txtUStID", FrameCSV1);
    txtSteuernr = edit("txtSteuernr", FrameCSV1);
    form1->addRow(QStringLiteral("Firma * :"), txtFirma);
    form1->addRow(QStringLiteral("Inhaber:"), txtInhaber);
    form1->addRow(QStringLiteral("Strasse:"), txtStrasse);
    auto* town = new QHBoxLayout;
    town->addWidget(txtPLZ);
    town->addWidget(txtOrt, 1);
    form1->addRow(QStringLiteral("PLZ/Ort * :"), town);
    form1->addRow(QStringLiteral("Telefon:"), txtTelefon);
    form1->addRow(QStringLiteral("Fax:"), txtFax);
    form1->addRow(QStringLiteral("E-Mail:"), txtEmail);
    form1->addRow(QStringLiteral("USt.-IdNr.:"), txtUStID);
    form1->addRow(QStringLiteral("Steuernr.:"), txtSteuernr);
    // cmdCSV_Click looks this button up by its object name and uses the result without a null
    // test, so the name must stay the same in both places.
    auto* next1 = namedButton(QStringLiteral("cmdCSVSave1"), QStringLiteral("weiter..."), FrameCSV1);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(next1);
    row1->addStretch();
    form1->addRow(QString(), row1);
    layout->addWidget(FrameCSV1, 1);

    // Step 2: the medium.
    FrameCSV2 = new QWidget(this);
    FrameCSV2->setObjectName(QStringLiteral("FrameCSV2"));
    auto* form2 = new QFormLayout(FrameCSV2);
    form2->addRow(new QLabel(QStringLiteral("<b> Speichermedien </b>"), FrameCSV2));
    txtUserDatumVon1 = edit("txtUserDatumVon1", FrameCSV2);
    txtUserDatumBis1 = edit("txtUserDatumBis1", FrameCSV2);
    auto* period = new QHBoxLayout;
    // Both fields start empty, which the label explains as all data. They can be filled through
    // the popup but not by typing.
    for (QLineEdit* e : {txtUserDatumVon1, txtUserDatumBis1}) {
        e->setReadOnly(true);
        e->installEventFilter(this);
        period->addWidget(e);
    }
    auto* label18 = new QLabel(QStringLiteral("Zeitraum (leer: alle Daten):"), FrameCSV2);
    label18->setObjectName(QStringLiteral("Label18"));
    form2->addRow(label18, period);
    txtSavePath = edit("txtSavePath", FrameCSV2);
    txtSavePath->setReadOnly(true);
    form2->addRow(QStringLiteral("speichern in:"), txtSavePath);
    txtNameMedien = edit("txtNameMedien", FrameCSV2);
    // The filter takes the refusal colour away again when the user clicks into the field.
    txtNameMedien->installEventFilter(this);
    auto* medium = new QHBoxLayout;
    medium->addWidget(txtNameMedien);
    auto* label5 = new QLabel(QStringLiteral("z.B. \"CD Nummer 1\""), FrameCSV2);
    label5->setObjectName(QStringLiteral("Label5"));
    medium->addWidget(label5);
    form2->addRow(QStringLiteral("Name der Medien* :"), medium);
    CheckArchiv = new QCheckBox(QStringLiteral(" Die Dateien müssen als ZIP archviert werden"), FrameCSV2);
    CheckArchiv->setObjectName(QStringLiteral("CheckArchiv"));
    CheckKey = new QCheckBox(QStringLiteral(" Der Zip-Archiv mit Passwort verschlüsseln"), FrameCSV2);
    CheckKey->setObjectName(QStringLiteral("CheckKey"));
    // Encryption needs an archive, so this box stays locked until CheckArchiv is ticked.
    CheckKey->setEnabled(false);
    form2->addRow(CheckArchiv);
    form2->addRow(CheckKey);
    txtZipPass = edit("txtZipPass", FrameCSV2);
    txtZipPass2 = edit("txtZipPass2", FrameCSV2);
    // Locked until CheckKey is ticked. The filter is needed because the repeat field also serves
    // to show refusals in clear and has to be turned back into a password field.
    for (QLineEdit* e : {txtZipPass, txtZipPass2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setEnabled(false);
        e->installEventFilter(this);
    }
    form2->addRow(QStringLiteral("Passwort:"), txtZipPass);
    form2->addRow(QStringLiteral("Passwort wiederholen:"), txtZipPass2);
    auto* passwordRule = new QLabel(zipPasswordRule(), FrameCSV2);
    passwordRule->setObjectName(QStringLiteral("lblZipPassRule"));
    passwordRule->setWordWrap(true);
    form2->addRow(QString(), passwordRule);
    auto* next2 = namedButton(QStringLiteral("cmdCSVSave2"), QStringLiteral("weiter..."), FrameCSV2);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(next2);
    row2->addStretch();
    form2->addRow(QString(), row2);
    layout->addWidget(FrameCSV2, 1);

    // Step 3: the progress.
    FrameCSV3 = new QWidget(this);
    FrameCSV3->setObjectName(QStringLiteral("FrameCSV3"));
    auto* box3 = new QVBoxLayout(FrameCSV3);
    box3->addWidget(new QLabel(QStringLiteral("<b> Vorgang... </b>"), FrameCSV3));
    lvVorgang = new QTreeWidget(FrameCSV3);
    lvVorgang->setObjectName(QStringLiteral("lvVorgang"));
    lvVorgang->setRootIsDecorated(false);
    lvVorgang->setColumnCount(2);
    lvVorgang->setHeaderLabels({QString(), QString()});
    // Whole-number division: 700 / 15 gives 46 pixels and 4550 / 15 gives 303.
    lvVorgang->setColumnWidth(0, 700 / 15);
    lvVorgang->setColumnWidth(1, 4550 / 15);
    box3->addWidget(lvVorgang, 1);
    // The text is fixed, so the label must be visible after a successful run and hidden otherwise;
    // cmdCSVSave2_Click sees to that.
    lblExit = new QLabel(QStringLiteral("Der Vorgang wurde erfolgreich abgeschlossen!"), FrameCSV3);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->setWordWrap(true);
    box3->addWidget(lblExit);
    cmdOrdnerOpen =
        namedButton(QStringLiteral("cmdOrdnerOpen"), QStringLiteral("Ziel-Ordner anzeigen"), FrameCSV3);
    box3->addWidget(cmdOrdnerOpen, 0, Qt::AlignLeft);
    layout->addWidget(FrameCSV3, 1);
    layout->addStretch();

    pbCalendUser2 = new ReportPeriodPopup(auditPeriodPopupDesign(false), this);
    // The period is taken over as it comes; no limit on its length is tested here.
    connect(pbCalendUser2, &ReportPeriodPopup::periodTaken, this,
            [this](const QString& from, const QString& to) {
                txtUserDatumVon1->setText(from);
                txtUserDatumBis1->setText(to);
            });

    // showStep(0) hides the three frames but leaves the panel as it is, so the panel has to be
    // shown separately.
    connect(info, &QPushButton::clicked, this, [this] { showStep(0), pbInfo->show(); });
    connect(infoClose, &QPushButton::clicked, pbInfo, &QWidget::hide);
    connect(csv, &QPushButton::clicked, this, &of_frmGDPdU::cmdCSV_Click);
    connect(access, &QPushButton::clicked, this, &of_frmGDPdU::cmdAccess_Click);
    connect(next1, &QPushButton::clicked, this, &of_frmGDPdU::cmdCSVSave1_Click);
    connect(next2, &QPushButton::clicked, this, &of_frmGDPdU::cmdCSVSave2_Click);
    // Unticking the archive also unticks the encryption. That change fires the handler below,
    // which in turn locks and clears the password fields.
    connect(CheckArchiv, &QCheckBox::toggled, this, [this](bool on) {
        CheckKey->setEnabled(on);
        if (!on) CheckKey->setChecked(false);
    });
    // Clearing on untick keeps a password typed earlier from coming back when the box is ticked
    // again.
    connect(CheckKey, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* e : {txtZipPass, txtZipPass2}) {
            e->setEnabled(on);
            if (!on) e->clear();
        }
    });
    connect(cmdOrdnerOpen, &QPushButton::clicked, this, [this] {
        if (QWidget* w = m_host ? m_host->hostWindow() : nullptr)
            w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        // The folder chosen in step 1. The button lies in the step 3 frame and is shown after a
        // successful export, so the folder is set by then.
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_targetFolder));
    });

    // Called once all widgets exist, so that none is left out.
    translateForm(this, QStringLiteral("of_frmGDPdU"));
    // Needed besides showStep(0), which does not touch the panel.
    pbInfo->hide();
    showStep(0);
    if (host) host->setStatusPanels(QStringLiteral("GDPdU - Tools"), QStringLiteral(" "));
}

// Step 0 stands for no frame at all. Steps 1 to 3 also close the information panel, so it never
// shares the page with a frame; step 0 leaves it open or closed as it was.
void of_frmGDPdU::showStep(int step) {
    FrameCSV1->setVisible(step == 1);
    FrameCSV2->setVisible(step == 2);
    FrameCSV3->setVisible(step == 3);
    if (step != 0) pbInfo->hide();
}

// An empty style sheet removes the colour set on an earlier refusal, so the same call marks and
// unmarks.
void of_frmGDPdU::markField(QLineEdit* field, bool refused) {
    field->setStyleSheet(refused ? refusedFieldStyle() : QString());
}

bool of_frmGDPdU::eventFilter(QObject* watched, QEvent* event) {
    // While the page is closing, the popup and the fields are no longer touched.
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == txtUserDatumVon1 || watched == txtUserDatumBis1) {
            pbCalendUser2->open();
        } else if (watched == txtNameMedien) {
            markField(txtNameMedien, false);
        } else if (watched == txtZipPass || watched == txtZipPass2) {
            // A click into either password field empties the repeat field, since it may hold the
            // clear text of a refusal. A repeat that was already typed is lost as well and must be
            // entered again. The field is emptied before the echo mode changes.
            markField(txtZipPass2, false);
            txtZipPass2->clear();
            txtZipPass2->setEchoMode(QLineEdit::Password);
        }
    }
    // Nothing is swallowed, so a click still sets the focus and the cursor as usual.
    return QWidget::eventFilter(watched, event);
}

// Starts the export path afresh: the supplier fields are filled from the settings each time, so
// edits made in step 1 on an earlier pass are replaced. The choices in step 2 are kept.
void of_frmGDPdU::cmdCSV_Click() {
    showStep(1);
    lvVorgang->clear();
    // Pairs each field with its key in the FIRMA section; the keys are setting names, not
    // captions.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {txtFirma, "Firma"}, {txtInhaber, "Inhaber"},  {txtStrasse, "Strasse"}, {txtPLZ, "PLZ"},
        {txtOrt, "Ort"},     {txtTelefon, "Telefon"},  {txtFax, "Fax"},         {txtEmail, "Email"},
        {txtUStID, "UstId"}, {txtSteuernr, "Steuernr"}};
    for (const auto& [box, key] : fields)
        box->setText(readSetting(QStringLiteral("FIRMA"), QString::fromLatin1(key)));
    FrameCSV1->findChild<QPushButton*>(QStringLiteral("cmdCSVSave1"))->setFocus();
}

// Leaves step 1 only when three things succeed in turn: all ten texts fit into XML, the supplier
// is accepted and a folder is chosen. Until then the stored supplier and folder keep their former
// values.
void of_frmGDPdU::cmdCSVSave1_Click() {
    // The supplier goes into index.xml: what XML cannot hold is refused
    // here, where it can be mended.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {txtFirma, "Firma"},      {txtInhaber, "Inhaber"},   {txtStrasse, "Strasse"}, {txtPLZ, "PLZ"},
        {txtOrt, "Ort"},          {txtTelefon, "Telefon"},   {txtFax, "Fax"},         {txtEmail, "E-Mail"},
        {txtUStID, "USt.-IdNr."}, {txtSteuernr, "Steuernr."}};
    // Here the second value is the caption used in the message, so it differs from the setting
    // keys in cmdCSV_Click, for example "E-Mail" against "Email".
    for (const auto& [box, label] : fields) {
        // The first unfit field ends the check and gets the focus; further ones come to light at
        // the next press.
        if (const QString unfit = xmlUnfitFieldText(QString::fromUtf8(label), box->text());
            !unfit.isEmpty()) {
            systemMessage(unfit, QString(), 1, this);
            box->setFocus();
            return;
        }
    }
    // Receives a language key rather than a finished text, which is why it goes through
    // getLangText before it is shown.
    QString refusal;
    const auto supplier = gdpduSupplier(txtFirma->text(), txtInhaber->text(), txtPLZ->text(), txtOrt->text(),
                                        txtSteuernr->text(), &refusal);
    if (!supplier) {
        systemMessage(getLangText(refusal), QString(), 1, this);
        return;
    }
    // Asked last, so the user does not choose a folder for a supplier that is then refused. An
    // empty answer means cancelled and leaves step 1 open.
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (folder.isEmpty()) return;
    m_supplier = *supplier;
    m_targetFolder = folder;
    txtSavePath->setText(folder);
    showStep(2);
}

// Gathers all choices first, then tests them from the simplest to the one that asks the user. Each
// early return happens before showStep(3) and before the page is locked, so step 2 stays open and
// usable.
void of_frmGDPdU::cmdCSVSave2_Click() {
    GdpduExportOptions o;
    o.supplier = m_supplier;
    o.targetFolder = m_targetFolder;
    o.mediumName = txtNameMedien->text();
    o.zip = CheckArchiv->isChecked();
    // Both conditions are tested, so encryption is never asked for without an archive, and the
    // password stays empty unless it will be used.
    o.encrypt = o.zip && CheckKey->isChecked();
    o.password = o.encrypt ? txtZipPass->text() : QString();
    o.from = txtUserDatumVon1->text();
    o.to = txtUserDatumBis1->text();
    // A name of blanks alone counts as missing. The trimmed text serves only this test; the export
    // gets the name as typed.
    if (o.mediumName.trimmed().isEmpty()) {
        markField(txtNameMedien, true);
        return;
    }
    // A name that XML cannot hold needs a message as well as the colour, as the reason cannot be
    // seen from the field.
    if (const QString unfit = xmlUnfitFieldText(QStringLiteral("Name der Medien"), o.mediumName);
        !unfit.isEmpty()) {
        markField(txtNameMedien, true);
        systemMessage(unfit, QString(), 1, this);
        return;
    }
    // A returned value is the reason for refusal; no value means the options are accepted. The
    // repeated password is passed on only when encryption is chosen.
    if (const auto refusal = checkGdpduOptions(o, o.encrypt ? txtZipPass2->text() : QString())) {
        // The repeat field shows why, in clear.
        markField(txtZipPass2, true);
        // The echo mode has to change, or the reason would appear as dots. The text replaces the
        // repeated password; eventFilter empties the field at the next click into a password
        // field.
        txtZipPass2->setEchoMode(QLineEdit::Normal);
        txtZipPass2->setText(*refusal);
        return;
    }
    // Asked before the page is locked for the run.
    if (!confirmGdpduReplace(o)) return;
    // Carries the user's consent into the export. It may be set only after confirmGdpduReplace has
    // agreed.
    o.replaceConfirmed = true;
    showStep(3);
    // Removes the traces of an earlier run, so its success text and rows are not taken for this
    // one.
    lblExit->hide();
    cmdOrdnerOpen->hide();
    lvVorgang->clear();
    // Locked before pumpMessages below, so that a click still waiting there cannot start a second
    // export.
    setEnabled(false);
    QWidget* window = m_host ? m_host->hostWindow() : nullptr;
    if (window) window->setEnabled(false);
    setCursor(Qt::WaitCursor);
    // Lets step 3 be drawn before the export occupies this thread.
    pumpMessages();
    // The callback adds one row for each report of progress, with the number on the left and the
    // name on the right.
    const GdpduExportResult result = runGdpduExport(o, [this](int n, const QString& name) {
        new QTreeWidgetItem(lvVorgang, {QString::number(n), name});
    });
    // Undone before the result is looked at, so a failed export leaves the page usable too.
    unsetCursor();
    if (window) window->setEnabled(true);
    setEnabled(true);
    // After a failure step 3 stays in view with the rows reached so far, while the success text
    // and the folder button remain hidden.
    if (!result.ok()) {
        systemMessage(result.error, QString(), 3, this);
        return;
    }
    lblExit->show();
    cmdOrdnerOpen->show();
    // Stored texts with characters the files cannot hold: the export is
    // whole, but says where it had to change them.
    if (!result.changedNotes.isEmpty())
        systemMessage(result.changedNotes.join(QStringLiteral("\r\n\r\n")), QString(), 2, this);
}

// Needs neither supplier nor step: the visible frame is not changed, and m_targetFolder still
// names the folder of the CSV export.
void of_frmGDPdU::cmdAccess_Click() {
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (folder.isEmpty()) return;
    pumpMessages();
    setCursor(Qt::WaitCursor);
    const QString error = exportGdpduDatabaseCopy(folder);
    unsetCursor();
    // An empty text means success; anything else is the message to show.
    if (!error.isEmpty()) {
        systemMessage(error, QString(), 3, this);
        return;
    }
    systemMessage(QStringLiteral("Der Vorgang wurde erfolgreich abgeschlossen!\r\n\r\n"
                                 "Die Kopie db_gdpdu.mdb hat kein eigenes Datenbank-Passwort "
                                 "(die eingebettete Datenbankdatei kennt keines)."),
                  QString(), 2, this);
}
