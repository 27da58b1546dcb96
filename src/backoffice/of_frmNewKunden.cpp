/*
 * The customer editor shows one customer's data for entry beside that customer's bills for a
 * chosen period, either as a back-office page or as part of the admin panel, as
 * m_options.adminPanel decides. strOKID holds the shown customer's id and is empty while a new one
 * is entered; saving, deleting and the bill search all work from it. showCustomer clears the form,
 * sets the id and loads the record, while showNewCustomer hides the bill part and clears. Field
 * contents are gathered by fields(), stored by saveKunde, and a refused value is marked in its own
 * field. searchBills checks the period and populateKundenDetails fills the list that both prints
 * read.
 */
#include "backoffice/of_frmNewKunden.h"

#include "backoffice/customerlist.h"
#include "backoffice/officehost.h"
#include "backoffice/officepages.h"
#include "backoffice/reportpages.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "reports/reportexport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Bar places of the page (twips).
constexpr int kFromLeft = 4300;
// The page's search and print buttons are placed relative to this value too, so moving the period
// field moves them along.
constexpr int kToLeft = 6500;
// Rows of the fields.
constexpr int kRowHeight = 420;
// 345 plus the 75 that resizeEvent adds below a field gives exactly kRowHeight, 420.
constexpr int kFieldHeight = 345;
// The panel's bill section starts here (twips from the panel's left).
constexpr int kPanelBillsLeft = 4850;

// Without a host the frame gets a default ReportHost, so the form can be built with a null `host`.
ReportHost reportHostOf(OfficeHost* host) {
    return host ? officeReportHost(*host) : ReportHost();
}

// Runs while the base class is being constructed, before m_options exists, and therefore takes the
// panel flag as an argument.
ReportWindowFrame::Design editorDesign(bool panel) {
    ReportWindowFrame::Design d =
        ReportWindowFrame::periodDesign(panel, kFromLeft, kToLeft, QPoint(4800, 600));
    d.periodCaption.clear(); // the editor hides "Zeitraum:" with the other bill controls
    return d;
}

QString title() {
    return customerText(QStringLiteral("0313"));
}

} // namespace

// The order matters: buildControls creates the widgets that the later steps fill, translate and
// hide. showNewCustomer comes last so that the form starts empty, without an id and with the bill
// part hidden.
of_frmNewKunden::of_frmNewKunden(const Options& options, OfficeHost* host, QWidget* parent)
    : ReportWindowFrame(editorDesign(options.adminPanel), reportHostOf(host), parent), m_options(options),
      m_host(host) {
    setObjectName(options.adminPanel ? QStringLiteral("pbKundenDetails") : QStringLiteral("of_frmNewKunden"));
    buildControls();
    // Captions in black whatever the page area's palette says.
    setStyleSheet(styleSheet() + QStringLiteral(" QLabel { color: black; }"));
    fillBirthdaySelectors();
    if (!options.adminPanel) {
        translateForm(this, QStringLiteral("of_frmNewKunden"));
        // `this->` is needed because the constructor's parameter `host` hides the frame's host()
        // method.
        this->host().status(title(), QStringLiteral(" "));
    }
    showNewCustomer();
}

// Creates the widgets of both variants and connects them; apart from the page's bar controls they
// get their places in resizeEvent. Some members exist in one variant alone: imgKundeDelete and
// lblKDTotal on the page, lvKundenDetailsTotal in the panel. Code shared by both must test these
// pointers first.
void of_frmNewKunden::buildControls() {
    const bool panel = m_options.adminPanel;
    // The order of these calls is the row number: resizeEvent takes m_labels[0] for the customer
    // number up to m_labels[8] for the remark. A new label in between shifts the following ones,
    // so the row() calls there must change with it.
    auto label = [this](const QString& caption) {
        auto* l = new QLabel(caption, this);
        m_labels << l;
        return l;
    };
    auto lineEdit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        return e;
    };
    // Panel buttons start with an empty rectangle because resizeEvent sets their geometry. The
    // common return type QAbstractButton lets the connections below serve both kinds.
    auto button = [this, panel](const char* name, const QString& caption) -> QAbstractButton* {
        if (panel) return makePanelButton(this, name, caption, QRect());
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto image = [this, panel, &button](const char* name, const QString& caption,
                                        const QString& tooltip) -> QAbstractButton* {
        if (panel) return button(name, caption);
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(tooltip);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };

    label(QStringLiteral("K-Nummer *:"))->setObjectName(QStringLiteral("lblKundenNr"));
    txtKundenNr = lineEdit("txtKundenNr", customers::kNumberLength);
    m_generator = panel ? button("cmdKNrGenerator", QStringLiteral("generieren..."))
                        : button("cmdKNrGenerator", QStringLiteral("..."));
    m_generator->setToolTip(QStringLiteral("Kundennummer automatisch eingeben"));
    label(QStringLiteral("Anrede:"));
    txtKFirma = new QComboBox(this);
    txtKFirma->setObjectName(QStringLiteral("txtKFirma"));
    txtKFirma->setEditable(true);
    txtKFirma->setInsertPolicy(QComboBox::NoInsert);
    txtKFirma->addItem(QStringLiteral("Herr"), 0);
    txtKFirma->addItem(QStringLiteral("Frau"), 1);
    txtKFirma->addItem(QStringLiteral("Firma"), 2);
    label(QStringLiteral("Name:"));
    txtKKontaktperson = lineEdit("txtKKontaktperson", customers::kNameLength);
    label(QStringLiteral("Straße:"));
    txtKStrasse = lineEdit("txtKStrasse", customers::kStreetLength);
    label(QStringLiteral("PLZ / Ort:"));
    txtKPLZ = lineEdit("txtKPLZ", customers::kPostcodeLength);
    txtKOrt = lineEdit("txtKOrt", customers::kTownLength);
    label(QStringLiteral("Geburtstag:"));
    CheckGD = new QCheckBox(this);
    CheckGD->setObjectName(QStringLiteral("CheckGD"));
    ComboDay = new QComboBox(this);
    ComboDay->setObjectName(QStringLiteral("ComboDay"));
    ComboMonth = new QComboBox(this);
    ComboMonth->setObjectName(QStringLiteral("ComboMonth"));
    ComboYear = new QComboBox(this);
    ComboYear->setObjectName(QStringLiteral("ComboYear"));
    label(QStringLiteral("Rabatt (%):"));
    txtKRabatt = lineEdit("txtKRabatt", customers::kDiscountLength);
    label(QStringLiteral("Kundenkarte:"));
    txtKKarte = lineEdit("txtKKarte", customers::kCardLength);
    label(QStringLiteral("Bemerkung:"));
    txtKComent = new QPlainTextEdit(this);
    txtKComent->setObjectName(QStringLiteral("txtKComent"));
    txtKComent->setTabChangesFocus(true);
    for (QLineEdit* e :
         {txtKundenNr, txtKKontaktperson, txtKStrasse, txtKPLZ, txtKOrt, txtKRabatt, txtKKarte})
        setFieldColour(e, 0xFFFFFF);
    txtKComent->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: white; }"));

    cmdKSave = button("cmdKSave", QStringLiteral("speichen"));
    cmdKSaveBack = button("cmdKSaveBack", QStringLiteral("speichern und zurück"));
    if (panel) {
        m_backButton = button("cmdKundenBack", QStringLiteral("<<  zurück"));
        m_newButton = button("cmdNeuKunde", QStringLiteral("neuer Kunde"));
    } else {
        m_backButton = image("imgBack", QStringLiteral("« zurück"), QStringLiteral("zurück"));
        // From here on the button's coordinates count from the top bar, not from the form.
        // Changing the parent also hides a widget in Qt; setBillControlsVisible shows it again for
        // an existing customer.
        m_backButton->setParent(topBar());
        m_newButton = image("cmdKNew", QStringLiteral("neuer Kunde"), QStringLiteral("neuer Kunde"));
        imgKundeDelete =
            image("imgKundeDelete", QStringLiteral("Kunde löschen"), QStringLiteral("Kunde löschen"));
    }

    // The bill section.
    if (panel) {
        m_periodCaption = label(QStringLiteral("Zeitraum:"));
        // This caption would be row 9 of the field labels, but it belongs to the bill section and
        // is placed separately, so it leaves the list again.
        m_labels.removeOne(m_periodCaption);
        addPanelPeriodFields("txtUserDatumVon4", kPanelBillsLeft, "txtUserDatumBis4", kPanelBillsLeft, 480);
        m_search = button("cmdKundenBerichtSuche", QStringLiteral("suchen"));
        m_printBon = button("cmdKundenDruckBon", QStringLiteral("Bon drucken"));
        m_printA4 = button("cmdKundenDruckA4", QStringLiteral("A4 drucken"));
    } else {
        m_periodCaption = addBarLabel(QStringLiteral("Zeitraum:"), kFromLeft - 1000, 200, 950);
        m_periodCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The three buttons stand 50 twips apart: search ends at kToLeft + 3050 and A4 starts at
        // 3100, A4 ends at 3700 and the receipt button starts at 3750.
        m_search = addImageButton(QStringLiteral("imgBBerichtSuche"), QStringLiteral("suchen"),
                                  QStringLiteral("suchen"), kToLeft + 2250, 800);
        m_printA4 = addImageButton(QStringLiteral("cmdKundenDetailsPrint"), QStringLiteral("A4"),
                                   QStringLiteral("A4 drucken"), kToLeft + 3100, 600);
        m_printBon = addImageButton(QStringLiteral("ImageUserStatPrint"), QStringLiteral("Bon"),
                                    QStringLiteral("Bon drucken"), kToLeft + 3750, 600);
    }
    lvKundenDetails = new ReportListView(this);
    lvKundenDetails->setObjectName(QStringLiteral("lvKundenDetails"));
    if (panel) {
        lvKundenDetailsTotal = new ReportListView(this);
        lvKundenDetailsTotal->setObjectName(QStringLiteral("lvKundenDetailsTotal"));
        lvKundenDetailsTotal->header()->hide();
        // The panel keeps its total in a second list under the bills, which is why that list has
        // no header of its own. The page uses a label and extra rows instead.
        lvKundenDetails->setTotalsList(lvKundenDetailsTotal, 2);
    } else {
        lblKDTotal = new QLabel(this);
        lblKDTotal->setObjectName(QStringLiteral("lblKDTotal"));
        lblKDTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = lblKDTotal->font();
        f.setBold(true);
        lblKDTotal->setFont(f);
    }

    connect(cmdKSave, &QAbstractButton::clicked, this, &of_frmNewKunden::cmdKSave_Click);
    connect(cmdKSaveBack, &QAbstractButton::clicked, this, &of_frmNewKunden::cmdKSaveBack_Click);
    connect(m_backButton, &QAbstractButton::clicked, this, &of_frmNewKunden::back_Click);
    connect(m_newButton, &QAbstractButton::clicked, this, &of_frmNewKunden::new_Click);
    if (imgKundeDelete)
        connect(imgKundeDelete, &QAbstractButton::clicked, this, &of_frmNewKunden::delete_Click);
    connect(m_generator, &QAbstractButton::clicked, this, &of_frmNewKunden::generator_Click);
    connect(CheckGD, &QCheckBox::toggled, this, &of_frmNewKunden::birthdayToggled);
    connect(m_search, &QAbstractButton::clicked, this, &of_frmNewKunden::searchBills);
    connect(m_printA4, &QAbstractButton::clicked, this, &of_frmNewKunden::printA4);
    connect(m_printBon, &QAbstractButton::clicked, this, &of_frmNewKunden::printBon);
    connect(txtKComent, &QPlainTextEdit::textChanged, this, [this] {
        // The remark column takes 255 characters.
        const QString text = txtKComent->toPlainText();
        // setPlainText emits textChanged again, so this handler runs a second time inside itself;
        // the text then has exactly the permitted length and the recursion ends. The cursor has to
        // be moved because setPlainText puts it back at the start.
        if (text.size() > customers::kRemarkLength) {
            txtKComent->setPlainText(text.left(customers::kRemarkLength));
            txtKComent->moveCursor(QTextCursor::End);
        }
    });
    // These two fields can hold a refusal text in place of a value, and eventFilter removes it
    // when the user enters them. The discount field keeps what was typed and needs no filter.
    for (QLineEdit* e : {txtKundenNr, txtKKarte})
        e->installEventFilter(this);
}

// Each entry carries its number as item data, so day and year are read back without parsing the
// text. A day's index is the day minus 1, and likewise for months; KundenView relies on this.
void of_frmNewKunden::fillBirthdaySelectors() {
    ComboDay->clear();
    for (int d = 1; d <= 31; ++d)
        ComboDay->addItem(QString::number(d), d);
    ComboDay->setCurrentIndex(0);
    ComboMonth->clear();
    const QStringList months = customers::germanMonthNames();
    for (int m = 0; m < months.size(); ++m)
        ComboMonth->addItem(months[m], m + 1);
    ComboMonth->setCurrentIndex(0);
    ComboYear->clear();
    const int year = QDate::currentDate().year();
    for (int y = year - 100; y <= year; ++y)
        ComboYear->addItem(QString::number(y), y);
    // The list runs from 100 years ago to the current year, so index 70 is 30 years ago: in 2024
    // it starts at 1924 and index 70 is 1994.
    ComboYear->setCurrentIndex(70);
}

void of_frmNewKunden::birthdayToggled() {
    for (QComboBox* c : {ComboDay, ComboMonth, ComboYear})
        c->setEnabled(CheckGD->isChecked());
}

// The colour also decides the "refused" property: kRefusedColour sets it and another colour clears
// it. eventFilter and saveKunde read the property, so a field's background should be changed
// through this method to keep the two in step.
void of_frmNewKunden::setFieldColour(QLineEdit* field, qint64 colour) {
    field->setProperty("refused", colour == kRefusedColour);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; }").arg(colorFromRgbNumber(colour).name()));
}

// A null `text` leaves the field's content alone and changes just the colour; a non-null one
// replaces what was typed. The cursor goes to the front so that a long message is shown from its
// beginning.
void of_frmNewKunden::markRefused(QLineEdit* field, const QString& text) {
    if (!text.isNull()) {
        field->setText(text);
        field->setCursorPosition(0);
    }
    setFieldColour(field, kRefusedColour);
}

// Empties a refused number or card field as soon as the user enters it. The mouse press is watched
// as well because a field that already has the focus gets no FocusIn when clicked. After the first
// of the two events the property is false, so the second does nothing.
bool of_frmNewKunden::eventFilter(QObject* watched, QEvent* event) {
    if (isClosing(this)) return ReportWindowFrame::eventFilter(watched, event);
    if ((watched == txtKundenNr || watched == txtKKarte) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        auto* field = static_cast<QLineEdit*>(watched);
        if (field->property("refused").toBool()) {
            setFieldColour(field, 0xFFFFFF);
            field->clear();
        }
    }
    return ReportWindowFrame::eventFilter(watched, event);
}

// Switches between the views for an existing and for a new customer. The members that one variant
// lacks are added to the list when present.
void of_frmNewKunden::setBillControlsVisible(bool shown) {
    m_billsShown = shown;
    QList<QWidget*> controls = {m_periodCaption, fromField(), toField(),      m_search,
                                m_printA4,       m_printBon,  lvKundenDetails};
    if (lvKundenDetailsTotal) controls << lvKundenDetailsTotal;
    if (lblKDTotal) controls << lblKDTotal;
    for (QWidget* w : controls)
        w->setVisible(shown);
    // "zurück" leads back to the list only from an existing customer on the
    // page; the panel always has it.
    if (!m_options.adminPanel) m_backButton->setVisible(shown);
}

// Both ends are derived from one reading of the clock, so they cannot fall on different sides of
// midnight. Marks left by an earlier refused period are removed and an open period popup is
// closed.
void of_frmNewKunden::presetPeriod() {
    const QDateTime now = QDateTime::currentDateTime();
    fromField()->setText(defaultPeriodStartText(now));
    toField()->setText(defaultPeriodEndText(now));
    setPeriodFieldMarked(fromField(), false);
    setPeriodFieldMarked(toField(), false);
    if (periodPopup()) periodPopup()->hide();
}

// clearKundenFields also empties strOKID, so the id must be set after it. The period has to be
// preset before searchBills, which reads it from the fields and returns at once when strOKID is
// empty.
void of_frmNewKunden::showCustomer(qint64 oKID) {
    clearKundenFields();
    strOKID = QString::number(oKID);
    setBillControlsVisible(true);
    presetPeriod();
    setUpKundenDetails();
    KundenView(oKID);
    // The panel lists the preset period at once; the page waits for "suchen".
    if (m_options.adminPanel) searchBills();
}

void of_frmNewKunden::showNewCustomer() {
    setBillControlsVisible(false);
    clearKundenFields();
}

// Writes just the values the record has; an empty one leaves its field as it is. The caller must
// therefore clear the form first, or values of the previous customer would remain.
void of_frmNewKunden::KundenView(qint64 oKID) {
    const std::optional<customers::Customer> c = customers::loadCustomer(oKID);
    if (!c) return;
    auto put = [](QLineEdit* field, const QString& text) {
        if (!text.isEmpty()) field->setText(text);
    };
    put(txtKundenNr, c->number);
    if (!c->salutation.isEmpty()) txtKFirma->setCurrentText(c->salutation);
    put(txtKKontaktperson, c->name);
    put(txtKStrasse, c->street);
    put(txtKPLZ, c->postcode);
    put(txtKOrt, c->town);
    put(txtKKarte, c->card);
    if (!c->remark.isEmpty()) txtKComent->setPlainText(c->remark);
    // A discount of 0 leaves the field blank, and 2.5 is shown with a decimal comma as 2,5.
    if (c->discount != 0)
        txtKRabatt->setText(QString::number(c->discount).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (c->birthday.isValid()) {
        CheckGD->setChecked(true);
        ComboDay->setCurrentIndex(c->birthday.day() - 1);
        ComboMonth->setCurrentIndex(c->birthday.month() - 1);
        const int year = ComboYear->findData(c->birthday.year());
        if (year >= 0) ComboYear->setCurrentIndex(year);
    } else {
        CheckGD->setChecked(false);
        ComboDay->setCurrentIndex(0);
        ComboMonth->setCurrentIndex(0);
        ComboYear->setCurrentIndex(70);
    }
    // setChecked emits toggled only when the state changes, so the selectors are enabled or
    // disabled explicitly here.
    birthdayToggled();
}

// Resets the entry fields, the id and the bill lists. With strOKID empty, searchBills and the
// deletion in delete_Click have no customer to act on, so the form counts as a new entry
// afterwards.
void of_frmNewKunden::clearKundenFields() {
    for (QLineEdit* e :
         {txtKundenNr, txtKKontaktperson, txtKStrasse, txtKPLZ, txtKOrt, txtKKarte, txtKRabatt})
        e->clear();
    for (QLineEdit* e : {txtKundenNr, txtKKarte, txtKRabatt})
        setFieldColour(e, 0xFFFFFF);
    txtKFirma->setCurrentIndex(-1);
    txtKFirma->setEditText(QString());
    txtKComent->clear();
    strOKID.clear();
    CheckGD->setChecked(false);
    // A box that was already unchecked sends no signal; without this call the selectors would
    // start out enabled when the form is built.
    birthdayToggled();
    lvKundenDetails->reportModel()->clearRows();
    if (lvKundenDetailsTotal) lvKundenDetailsTotal->reportModel()->clearRows();
    if (lblKDTotal) lblKDTotal->clear();
}

bool of_frmNewKunden::birthdayValid() const {
    return customers::birthdayFromParts(ComboDay->currentData().toInt(), ComboMonth->currentText(),
                                        ComboYear->currentData().toInt())
        .has_value();
}

// Collects the texts as they stand, with the discount unparsed. The birthday stays unset when the
// box is unchecked, and also when the three parts form no date, such as 31 February; saveKunde
// tells these two cases apart by asking the box.
customers::CustomerFields of_frmNewKunden::fields() const {
    customers::CustomerFields f;
    f.number = txtKundenNr->text();
    f.salutation = txtKFirma->currentText();
    f.name = txtKKontaktperson->text();
    f.street = txtKStrasse->text();
    f.postcode = txtKPLZ->text();
    f.town = txtKOrt->text();
    f.card = txtKKarte->text();
    f.discountText = txtKRabatt->text();
    f.remark = txtKComent->toPlainText();
    if (CheckGD->isChecked())
        f.birthday = customers::birthdayFromParts(ComboDay->currentData().toInt(), ComboMonth->currentText(),
                                                  ComboYear->currentData().toInt());
    return f;
}

// Returns true only after a record was inserted or updated; the other outcomes mark a field or
// show a message and return false. Refused fields are emptied before fields() runs, because
// otherwise the refusal text itself would be stored as the number or card.
bool of_frmNewKunden::saveKunde() {
    // A field still showing its refusal text is no number or card.
    for (QLineEdit* e : {txtKundenNr, txtKKarte})
        if (e->property("refused").toBool()) {
            e->clear();
            setFieldColour(e, 0xFFFFFF);
        }
    // The discount field has no event filter, so its mark from an earlier attempt is taken off
    // here.
    setFieldColour(txtKRabatt, 0xFFFFFF);
    const customers::CustomerFields f = fields();
    // Characters outside Windows-1252 in the texts that get printed stop the save before
    // saveCustomer is called.
    if (refusedOutsideWindows1252(customers::printedCustomerTexts(f), this)) return false;
    customers::SaveOptions options;
    // Saving from the panel writes neither stamp nor journal entry; the page asks for both.
    options.writeStamp = !m_options.adminPanel;
    options.writeJournal = !m_options.adminPanel;
    const customers::SaveResult result = customers::saveCustomer(strOKID, f, options);
    switch (result.outcome) {
    case customers::SaveResult::MissingNumber:
        markRefused(txtKundenNr, QString());
        return false;
    case customers::SaveResult::NumberInUse:
        markRefused(txtKundenNr, customerText(QStringLiteral("0310")));
        return false;
    case customers::SaveResult::CardInUse:
        markRefused(txtKKarte, customerText(QStringLiteral("0311")));
        return false;
    case customers::SaveResult::BadDiscount:
        // The null text keeps the user's input in the field, and the message on the next statement
        // quotes it from there.
        markRefused(txtKRabatt, QString());
        systemMessage(customers::discountRefusedText(txtKRabatt->text()), title(), 3, this);
        return false;
    case customers::SaveResult::NotFound:
        systemMessage(
            QStringLiteral("Die Kundendaten wurden nicht gespeichert: den Kunden gibt es nicht mehr."),
            title(), 3, this);
        return false;
    case customers::SaveResult::Failed:
        systemMessage(QStringLiteral("Die Kundendaten wurden nicht gespeichert:\n%1").arg(result.error),
                      title(), 3, this);
        return false;
    case customers::SaveResult::Inserted:
    case customers::SaveResult::Updated:
        break;
    }
    QString text = customerText(QStringLiteral("0312"));
    // An impossible date does not stop the save: the other data is stored and the confirmation
    // gets a second line naming the day, month and year chosen.
    if (CheckGD->isChecked() && !f.birthday)
        text += QStringLiteral("\nDen Geburtstag %1. %2 %3 gibt es nicht; er wurde nicht gespeichert.")
                    .arg(ComboDay->currentText(), ComboMonth->currentText(), ComboYear->currentText());
    systemMessage(text, title(), 2, this);
    return true;
}

void of_frmNewKunden::cmdKSave_Click() {
    saveKunde();
}

void of_frmNewKunden::cmdKSaveBack_Click() {
    saveKunde();
    pumpMessages();
    back_Click();
}

// The form is cleared before leaving. A callback in m_back takes precedence; otherwise the host
// opens the customer list, and with neither of them the form simply stays empty.
void of_frmNewKunden::back_Click() {
    clearKundenFields();
    if (m_options.adminPanel) setBillControlsVisible(false);
    if (m_back) {
        m_back();
    } else if (m_host) {
        m_host->openOfficePage(OfficePage::CustomerList);
    }
}

void of_frmNewKunden::new_Click() {
    showNewCustomer();
}

void of_frmNewKunden::delete_Click() {
    const int answer =
        msgBoxButtons(this, customerText(QStringLiteral("0314")), customerText(QStringLiteral("0315")),
                      QStringLiteral("OK"), QStringLiteral("Abbrechen"), QString(), 4);
    // 1 is the first button, OK.
    if (answer != 1) return;
    // For a customer that has no id yet there is nothing to delete, and the confirmed deletion
    // amounts to emptying the form.
    if (!strOKID.isEmpty()) {
        const customers::DeleteResult result = customers::deleteCustomer(strOKID, intKassenStatus);
        // On failure the method returns early, so the customer stays on the form.
        if (result.outcome == customers::DeleteResult::Failed) {
            systemMessage(QStringLiteral("Der Kunde wurde nicht gelöscht:\n%1").arg(result.error),
                          customerText(QStringLiteral("0315")), 3, this);
            return;
        }
        // An import error is reported separately from a failed deletion: the form still goes on to
        // a new customer.
        if (!result.importError.isEmpty())
            systemMessage(result.importError, customerText(QStringLiteral("0315")), 1, this);
    }
    showNewCustomer();
}

// Puts the same new number into the number and card fields. Resetting the colours also clears
// their "refused" property; if it stayed set, the next click into a field would wipe the generated
// number.
void of_frmNewKunden::generator_Click() {
    const QString number = customers::nextCustomerNumber();
    setFieldColour(txtKundenNr, 0xFFFFFF);
    setFieldColour(txtKKarte, 0xFFFFFF);
    txtKundenNr->setText(number);
    txtKKarte->setText(number);
    txtKFirma->setFocus();
}

// The bill list and the panel's totals list get identical columns so that the sums stand under the
// columns they add up.
void of_frmNewKunden::setUpKundenDetails() {
    const QList<ReportColumnDef> columns = customerBillColumns(m_options.adminPanel);
    lvKundenDetails->setColumns(columns);
    if (lvKundenDetailsTotal) lvKundenDetailsTotal->setColumns(columns);
}

// Returns false without a customer or with an unreadable period. In the second case both fields
// are marked, whichever of them is wrong, and the bills listed before stay in place. A later valid
// period removes the marks.
bool of_frmNewKunden::searchBills() {
    if (strOKID.isEmpty()) return false;
    const ReportPeriod period = readReportPeriod(fromField()->text(), toField()->text());
    setPeriodFieldMarked(fromField(), !period.ok());
    setPeriodFieldMarked(toField(), !period.ok());
    if (!period.ok()) return false;
    populateKundenDetails(fromField()->text(), toField()->text(), strOKID);
    return true;
}

// Fills the list for a period that searchBills has already checked. In the panel the total goes to
// its own list; on the page it follows the bills after an empty row and appears in the label too.
// The page's printouts therefore contain the total row, since they take the rows from this model.
void of_frmNewKunden::populateKundenDetails(const QString& from, const QString& to, const QString& okid) {
    const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    setUpKundenDetails();
    const CustomerBills bills = customerBills(okid.toLongLong(), from, to);
    pumpMessages();
    m_total = bills.total;
    ReportRows rows = bills.rows;
    if (lvKundenDetailsTotal) {
        lvKundenDetailsTotal->reportModel()->setRows({customerBillTotalRow(bills.total)});
    } else {
        rows << ReportRow{QString(), QString(), QString(), QString()} << customerBillTotalRow(bills.total);
        lblKDTotal->setText(customerBillTotalLabel(bills.total, currency));
    }
    lvKundenDetails->reportModel()->setRows(rows);
    // Printing is possible only with a total above zero, so a period without bills disables both
    // buttons.
    m_printA4->setEnabled(bills.total > 0);
    m_printBon->setEnabled(bills.total > 0);
    // A failed listing shows an empty list, as the list page does; the log keeps the cause.
    if (!bills.error.isEmpty()) qWarning("Rechnungen des Kunden nicht gelesen: %s", qPrintable(bills.error));
}

// The result can be ignored, as a refused period shows by the marks on its fields.
void of_frmNewKunden::periodTaken() {
    pumpMessages();
    searchBills();
}

// Built from what the fields show now, not from the stored record, for instance "1001, Firma
// Café".
QString of_frmNewKunden::customerPrintName() const {
    return txtKundenNr->text() + QStringLiteral(", ") + txtKFirma->currentText() + QLatin1Char(' ') +
           txtKKontaktperson->text();
}

// Prints the rows and headers already in the list without reading the bills again. The widget
// passed as `disable` is the panel's own window or, on the page, the host's window.
bool of_frmNewKunden::printA4() {
    ReportListModel* model = lvKundenDetails->reportModel();
    QWidget* disable = m_options.adminPanel ? window() : host().hostWindow();
    return printReportListA4(this, disable, model->headers(), model->rows(),
                             customerA4Title(fromField()->text(), toField()->text(), customerPrintName()),
                             QString(), 1400);
}

// Uses the same list rows as the A4 print, with a fixed receipt layout; the result is true when
// the print reports ok.
bool of_frmNewKunden::printBon() {
    return printListViewBonLayout(customerBonTitle(m_options.adminPanel, fromField()->text(),
                                                   toField()->text(), customerPrintName()),
                                  lvKundenDetails->reportModel()->rows(), QStringLiteral("BerichtPrint"),
                                  QString::fromLatin1(kCustomerBonLayout), 1)
        .ok();
}

// Places the controls for either variant, with measures in twips that px() converts. The base
// class lays out first, so the positions set here are the ones that hold for the period fields in
// the panel.
void of_frmNewKunden::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    const bool panel = m_options.adminPanel;
    auto px = [](int twips) { return reportTwipsToPixels(twips); };
    const int left = panel ? 120 : 240;
    // The panel is narrower: shorter captions leave room for the bills.
    const int labelWidth = panel ? 1250 : 1440;
    const int fieldWidth = panel ? 3300 : 3700;
    const int fieldLeft = left + labelWidth;
    int top = panel ? 1080 : 840;
    if (panel) {
        // The panel's own row of buttons above the fields.
        m_backButton->setGeometry(px(left), px(120), px(1600), px(615));
        m_newButton->setGeometry(px(left + 1680), px(120), px(1600), px(615));
    } else {
        m_backButton->setGeometry(px(120), px(75), px(1100), px(450));
    }
    // Places label and field at `top`, then moves `top` down, so the calls must come in display
    // order. On the page the rows start at 840 and advance by 420, which puts the remark at 840 +
    // 8 * 420 = 4200; its height of 840 advances by 915, to 5115.
    auto row = [&](int index, QWidget* field, int width, int height = kFieldHeight) {
        QLabel* l = m_labels.value(index);
        if (l) l->setGeometry(px(left), px(top + 40), px(labelWidth - 60), px(280));
        field->setGeometry(px(fieldLeft), px(top), px(width), px(height));
        top += qMax(kRowHeight, height + 75);
    };
    if (panel) {
        // The panel's touch button stands in its top row, so the number
        // field keeps the width its refusal texts need.
        row(0, txtKundenNr, fieldWidth);
        m_generator->setGeometry(px(left + 3360), px(120), px(1300), px(615));
    } else {
        // The number field gives up 480 twips: 420 for the generator button at the right edge and
        // 60 for the gap.
        row(0, txtKundenNr, fieldWidth - 480);
        m_generator->setGeometry(px(fieldLeft + fieldWidth - 420), txtKundenNr->y(), px(420),
                                 txtKundenNr->height());
    }
    row(1, txtKFirma, fieldWidth);
    row(2, txtKKontaktperson, fieldWidth);
    row(3, txtKStrasse, fieldWidth);
    row(4, txtKPLZ, 900);
    txtKOrt->setGeometry(px(fieldLeft + 960), txtKPLZ->y(), px(fieldWidth - 960), txtKPLZ->height());
    // Four controls share this row: the box takes 300, then day, month and year follow with gaps
    // of 40, and the year fills the rest, 1320 on the page and 920 in the panel.
    row(5, CheckGD, 300);
    ComboDay->setGeometry(px(fieldLeft + 300), CheckGD->y(), px(600), CheckGD->height());
    ComboMonth->setGeometry(px(fieldLeft + 940), CheckGD->y(), px(1400), CheckGD->height());
    ComboYear->setGeometry(px(fieldLeft + 2380), CheckGD->y(), px(fieldWidth - 2380), CheckGD->height());
    row(6, txtKRabatt, 900);
    row(7, txtKKarte, fieldWidth);
    row(8, txtKComent, fieldWidth, 840);
    top += 60;
    // Two buttons and the gap of 120 span labels and fields together: on the page (1440 + 3700 -
    // 120) / 2 = 2510 each.
    const int half = (labelWidth + fieldWidth - 120) / 2;
    cmdKSave->setGeometry(px(left), px(top), px(half), px(480));
    cmdKSaveBack->setGeometry(px(left + half + 120), px(top), px(half), px(480));
    if (!panel) {
        top += 560;
        m_newButton->setGeometry(px(left), px(top), px(half), px(480));
        imgKundeDelete->setGeometry(px(left + half + 120), px(top), px(half), px(480));
    }

    // The bills: right of the fields, to the bottom.
    const int billsLeft = panel ? kPanelBillsLeft : fieldLeft + fieldWidth + 300;
    const int billsTop = panel ? 2040 : 840;
    const int bottomMargin = 240;
    // The lower limits keep the list usable in a small window, at the price of reaching past its
    // edge.
    const int listWidth = qMax(px(3000), width() - px(billsLeft) - px(240));
    const int totalHeight = panel ? 420 : 360;
    const int listHeight = qMax(px(1200), height() - px(billsTop) - px(totalHeight + 60) - px(bottomMargin));
    lvKundenDetails->setGeometry(px(billsLeft), px(billsTop), listWidth, listHeight);
    if (panel) {
        // On a narrow screen the columns shrink so that the sums stay in view.
        const double design = 1760 + 1960 + 1760 + 300;
        // listWidth is in pixels, and 15 twips to the pixel make it comparable with the design
        // width of 5780. A list of 289 pixels gives 4335 / 5780 = 0.75; the limit of 1.0 keeps
        // wide lists from stretching the columns.
        lvKundenDetails->setWidthFactor(qMin(1.0, listWidth * 15.0 / design));
    }
    QWidget* total = panel ? static_cast<QWidget*>(lvKundenDetailsTotal) : lblKDTotal;
    total->setGeometry(px(billsLeft), px(billsTop) + listHeight + px(60), listWidth, px(totalHeight));
    if (panel) {
        // "Zeitraum:" with the two fields below each other, then the three buttons.
        const int fieldWidth = qMin(px(2100), listWidth);
        m_periodCaption->setGeometry(px(billsLeft), px(160), px(2000), px(280));
        // This inner fieldWidth is already in pixels and hides the outer one in twips, so it must
        // not go through px().
        fromField()->setGeometry(px(billsLeft), px(480), fieldWidth, px(375));
        toField()->setGeometry(px(billsLeft), px(900), fieldWidth, px(375));
        const int gap = px(90);
        // Three buttons and two gaps share the list's width, each button at most 1500 twips wide.
        const int buttonWidth = qMin(px(1500), (listWidth - 2 * gap) / 3);
        int x = px(billsLeft);
        for (QWidget* b : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_printBon),
                           static_cast<QWidget*>(m_printA4)}) {
            b->setGeometry(x, px(1380), buttonWidth, px(540));
            x += buttonWidth + gap;
        }
    }
}
