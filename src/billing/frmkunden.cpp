/*
 * Lets staff find a customer, look at the details and link the customer with a discount to an
 * order, a payment or a reservation, or create a new one. A search leads through showKunde, which
 * sets m_chosen and m_details together; linkKundeToOrder then uses both and picks the target from
 * intZahlMode and intKundenMode. The search and creation panels share the window, one visible at a
 * time, and layOut places everything by hand. However the box closes, closeEvent hands control
 * back to the caller once.
 */
#include "billing/frmkunden.h"

#include "billing/customers.h"
#include "billing/frmordersplitt2.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/numbertext.h"
#include "core/programstate.h"
#include "core/windowhold.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/orderdialogs.h"
#include "pos/orderentrypanel.h"
#include "pos/poswindows.h"
#include "pos/reservationpanel.h"
#include "pos/touchbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>

namespace {

constexpr qint64 kToggleOn = 0x8000;    // &H8000, green
constexpr qint64 kToggleOff = 0x80;     // &H80, dark red
constexpr qint64 kFieldMark = 12632319; // &HC0C0FF, light red
const QString kCrLf = QStringLiteral("\r\n");

// At 15 twips to the pixel, rounded to the nearest: px(4200) is 280.
int px(double twips) {
    return int(twips / 15.0 + 0.5);
}

QString multiline(const QString& text) {
    return QString(text).replace(kCrLf, QStringLiteral("\n"));
}

} // namespace

frmKunden::frmKunden(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(poswindows::CustomerBox);
    // Closing also deletes the box, so code that runs after close() should work on locals and not
    // count on the members for long.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Kunden"));
    buildSearchPanel();
    buildCreationPanel();
    translateForm(this);
    // Puts the title back should the translation have left it empty.
    if (windowTitle().isEmpty()) setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Kunden"));

    // Loading: the search panel with neither list nor details.
    pbNeueKunde->hide();
    pbKundenDetails->show();
    lvKundenDetails->hide();
    FrameKDetails->hide();
    lblKundenMessage->hide();
    setToggle(true);
    // Decided once when the box is built: right 8 is needed, and a terminal of role 2 is excluded
    // whatever the right says. showCreation and saveNewKunde test the same flag, so hiding the
    // button is not the only barrier.
    m_mayCreate = getUserRight(strKellnerID.trimmed().toLongLong(), 8) == 1 && intKassenStatus != 2;
    cmdNeuKunde->setVisible(m_mayCreate);
    clearCreationFields();

    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 800, 600);
    // The box is at most 900 by 620 and leaves a margin on small screens: 1024 by 600 available
    // gives 900 by 560.
    const QSize size(qMin(900, screen.width() - 24), qMin(620, screen.height() - 40));
    setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void frmKunden::buildSearchPanel() {
    const int textFont = intKassenTextFont > 0 ? intKassenTextFont : 12;
    pbKundenDetails = new QWidget(this);
    pbKundenDetails->setObjectName(QStringLiteral("pbKundenDetails"));
    m_lblSearch = new QLabel(QStringLiteral("Kunden-Nr. / Karte / Name:"), pbKundenDetails);
    m_lblSearch->setObjectName(QStringLiteral("lblKundenKarte"));
    txtKundenKarte = new QLineEdit(pbKundenDetails);
    txtKundenKarte->setObjectName(QStringLiteral("txtKundenKarte"));
    QFont big = txtKundenKarte->font();
    big.setPointSize(textFont + 2);
    txtKundenKarte->setFont(big);
    // textChanged reports the keypad's insert and clear as well as typing, so one connection runs
    // the search for every way the text can change.
    connect(txtKundenKarte, &QLineEdit::textChanged, this, [this](const QString& t) { searchKunden(t); });

    for (int i = 0; i <= 9; ++i) {
        auto* key = new TouchButton(QString::number(i), pbKundenDetails);
        key->setObjectName(QStringLiteral("cmdZ%1").arg(i));
        key->setFontSize(textFont + 4);
        // insert works at the cursor and replaces a selection, just as a typed digit would.
        connect(key, &QPushButton::clicked, this, [this, i] { txtKundenKarte->insert(QString::number(i)); });
        cmdZ << key;
    }
    cmdZClear = new TouchButton(QStringLiteral("C"), pbKundenDetails);
    cmdZClear->setObjectName(QStringLiteral("cmdZClear"));
    cmdZClear->setFontSize(textFont + 4);
    connect(cmdZClear, &QPushButton::clicked, txtKundenKarte, &QLineEdit::clear);
    cmdZStern = new TouchButton(QStringLiteral("alle anzeigen"), pbKundenDetails);
    cmdZStern->setObjectName(QStringLiteral("cmdZStern"));
    cmdZStern->setFontSize(textFont);
    // The star goes straight to the search and leaves the text field as it is.
    connect(cmdZStern, &QPushButton::clicked, this, [this] { searchKunden(QStringLiteral("*")); });

    lvKundenDetails = new QTreeWidget(pbKundenDetails);
    lvKundenDetails->setObjectName(QStringLiteral("lvKundenDetails"));
    lvKundenDetails->setRootIsDecorated(false);
    lvKundenDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont listFont = lvKundenDetails->font();
    listFont.setPointSize(textFont);
    lvKundenDetails->setFont(listFont);
    connect(lvKundenDetails, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Column 0 is hidden and carries the public id as text; it is the link from a row back to
        // its customer.
        if (item && !item->text(0).isEmpty()) showKunde(item->text(0).toLongLong());
    });
    lblKundenMessage = new QLabel(QStringLiteral("Ihre Kundennummer wurde nicht gefunden."), pbKundenDetails);
    lblKundenMessage->setObjectName(QStringLiteral("lblKundenMessage"));
    lblKundenMessage->setWordWrap(true);
    lblKundenMessage->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));

    FrameKDetails = new QGroupBox(QStringLiteral(" Kundendetails "), pbKundenDetails);
    FrameKDetails->setObjectName(QStringLiteral("FrameKDetails"));
    lblKNr = new QLabel(FrameKDetails);
    lblKNr->setObjectName(QStringLiteral("lblKNr"));
    lblKNr->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblKAdresse = new QLabel(FrameKDetails);
    lblKAdresse->setObjectName(QStringLiteral("lblKAdresse"));
    lblKInfo = new QLabel(FrameKDetails);
    lblKInfo->setObjectName(QStringLiteral("lblKInfo"));
    lblComment = new QLabel(FrameKDetails);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    for (QLabel* l : {lblKAdresse, lblKInfo, lblComment}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    Label2 = new QLabel(QStringLiteral("Rabatt:"), FrameKDetails);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtKARabatt = new QLineEdit(FrameKDetails);
    txtKARabatt->setObjectName(QStringLiteral("txtKARabatt"));
    // textEdited reports the user's edits but not setText, so the red mark goes when someone
    // starts to correct the value and not when the program fills the field.
    connect(txtKARabatt, &QLineEdit::textEdited, this, [this] { txtKARabatt->setStyleSheet(QString()); });
    CheckRabatt = new TouchButton(QStringLiteral("ein"), FrameKDetails);
    CheckRabatt->setObjectName(QStringLiteral("CheckRabatt"));
    CheckRabatt->setCheckable(true);
    CheckRabatt->setForeColor(0xFFFFFF);
    // clicked is not emitted by setChecked, so setToggle can set the checked state without calling
    // itself again. The button has already flipped when this runs, so isChecked is the new state.
    connect(CheckRabatt, &QPushButton::clicked, this, [this] { setToggle(CheckRabatt->isChecked()); });
    // Has to follow the creation of the frame's children, because it reaches only those that exist
    // by now.
    for (QWidget* w : FrameKDetails->findChildren<QWidget*>()) {
        QFont f = w->font();
        f.setPointSize(textFont);
        w->setFont(f);
    }
    CheckRabatt->setFontSize(textFont);

    cmdBarOK = new TouchButton(QStringLiteral("übernehmen"), pbKundenDetails);
    cmdBarOK->setObjectName(QStringLiteral("cmdBarOK"));
    cmdKundenAbrechen = new TouchButton(QStringLiteral("X"), pbKundenDetails);
    cmdKundenAbrechen->setObjectName(QStringLiteral("cmdKundenAbrechen"));
    cmdNeuKunde = new TouchButton(QStringLiteral("neuer Kunde"), pbKundenDetails);
    cmdNeuKunde->setObjectName(QStringLiteral("cmdNeuKunde"));
    for (TouchButton* b : {cmdBarOK, cmdKundenAbrechen, cmdNeuKunde})
        b->setFontSize(textFont + 2);
    connect(cmdBarOK, &QPushButton::clicked, this, &frmKunden::linkKundeToOrder);
    connect(cmdKundenAbrechen, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdNeuKunde, &QPushButton::clicked, this, [this] { showCreation(true); });
}

void frmKunden::buildCreationPanel() {
    const int textFont = intKassenTextFont > 0 ? intKassenTextFont : 12;
    pbNeueKunde = new QWidget(this);
    pbNeueKunde->setObjectName(QStringLiteral("pbNeueKunde"));
    // Creates a label and its field and names the label after the field: "txtKOrt" gives
    // "lblKOrt". The order of the calls below matters, because layOut finds the labels by index: 0
    // to 5 belong to the left column, 6 to 8 to the right.
    auto field = [&](const QString& name, const QString& label, QLineEdit*& edit) {
        auto* l = new QLabel(label, pbNeueKunde);
        l->setObjectName(QStringLiteral("lbl") + name.mid(3));
        m_creationLabels << l;
        edit = new QLineEdit(pbNeueKunde);
        edit->setObjectName(name);
        // edit refers to the member pointer, and the capture copies its present value. The field
        // must therefore be assigned before this line.
        connect(edit, &QLineEdit::textEdited, this, [edit] { edit->setStyleSheet(QString()); });
    };
    field(QStringLiteral("txtKundenNr"), QStringLiteral("Kunden-Nr.:"), txtKundenNr);
    field(QStringLiteral("txtKFirma"), QStringLiteral("Firma:"), txtKFirma);
    field(QStringLiteral("txtKKontaktperson"), QStringLiteral("Name:"), txtKKontaktperson);
    field(QStringLiteral("txtKStrasse"), QStringLiteral("Straße:"), txtKStrasse);
    field(QStringLiteral("txtKPLZ"), QStringLiteral("PLZ:"), txtKPLZ);
    field(QStringLiteral("txtKOrt"), QStringLiteral("Ort:"), txtKOrt);
    field(QStringLiteral("txtKKarte"), QStringLiteral("Karten-Nr.:"), txtKKarte);
    field(QStringLiteral("txtKRabatt"), QStringLiteral("Rabatt %:"), txtKRabatt);
    field(QStringLiteral("txtKComent"), QStringLiteral("Kommentar:"), txtKComent);
    txtKundenNr->setMaxLength(customers::kNumberLength);
    txtKFirma->setMaxLength(customers::kNameLength);
    txtKKontaktperson->setMaxLength(customers::kNameLength);
    txtKStrasse->setMaxLength(customers::kStreetLength);
    txtKPLZ->setMaxLength(customers::kPostcodeLength);
    txtKOrt->setMaxLength(customers::kTownLength);
    txtKKarte->setMaxLength(customers::kCardLength);
    // Three characters more than kDiscountLength leave room for decimals: "12,50" needs five.
    txtKRabatt->setMaxLength(customers::kDiscountLength + 3);
    txtKComent->setMaxLength(customers::kRemarkLength);

    CheckGD = new QCheckBox(QStringLiteral("Geburtstag:"), pbNeueKunde);
    CheckGD->setObjectName(QStringLiteral("CheckGD"));
    ComboDay = new QComboBox(pbNeueKunde);
    ComboDay->setObjectName(QStringLiteral("ComboDay"));
    ComboMonth = new QComboBox(pbNeueKunde);
    ComboMonth->setObjectName(QStringLiteral("ComboMonth"));
    ComboYear = new QComboBox(pbNeueKunde);
    ComboYear->setObjectName(QStringLiteral("ComboYear"));
    for (int d = 1; d <= 31; ++d)
        ComboDay->addItem(QString::number(d), d);
    const QStringList months = customers::germanMonthNames();
    for (int m = 0; m < months.size(); ++m)
        ComboMonth->addItem(months.at(m), m + 1);
    const int year = QDate::currentDate().year();
    // A hundred years back up to the current one makes 101 entries, oldest first;
    // clearCreationFields counts on this order for its preset.
    for (int y = year - 100; y <= year; ++y)
        ComboYear->addItem(QString::number(y), y);
    // The selectors can be used only while the box is ticked, matching saveNewKunde, which reads
    // them only then.
    connect(CheckGD, &QCheckBox::toggled, this, [this](bool on) {
        for (QComboBox* c : {ComboDay, ComboMonth, ComboYear})
            c->setEnabled(on);
    });

    cmdKNrGenerator = new TouchButton(QStringLiteral("generieren"), pbNeueKunde);
    cmdKNrGenerator->setObjectName(QStringLiteral("cmdKNrGenerator"));
    cmdKSave = new TouchButton(QStringLiteral("speichern"), pbNeueKunde);
    cmdKSave->setObjectName(QStringLiteral("cmdKSave"));
    cmdAbbrechen = new TouchButton(QStringLiteral("X"), pbNeueKunde);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    connect(cmdKNrGenerator, &QPushButton::clicked, this, [this] {
        // The proposal serves as both number and card number. It is not reserved, so
        // insertCustomer tests it again when saving.
        const QString number = customers::nextCustomerNumber();
        txtKundenNr->setText(number);
        txtKKarte->setText(number);
        txtKFirma->setFocus();
    });
    connect(cmdKSave, &QPushButton::clicked, this, &frmKunden::saveNewKunde);
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] {
        clearCreationFields();
        showCreation(false);
    });
    // Runs after the panel is filled so that all its children get the font; the touch buttons get
    // their larger size afterwards.
    for (QWidget* w : pbNeueKunde->findChildren<QWidget*>()) {
        QFont f = w->font();
        f.setPointSize(textFont);
        w->setFont(f);
    }
    for (TouchButton* b : {cmdKNrGenerator, cmdKSave, cmdAbbrechen})
        b->setFontSize(textFont + 2);
}

void frmKunden::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    txtKundenKarte->setFocus();
}

void frmKunden::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// Keypad on the left, the result list or the details on the right, the
// keys of the box along the bottom.
void frmKunden::layOut() {
    // Both panels cover the whole window, since only one of them is visible at a time.
    const int W = width(), H = height(), m = 10;
    pbKundenDetails->setGeometry(0, 0, W, H);
    pbNeueKunde->setGeometry(0, 0, W, H);

    // A tenth of the height within 44 to 64 pixels: a window 620 high gets keys of 62.
    const int keyRowH = qBound(44, H / 10, 64);
    const int bottom = H - m - keyRowH;
    // 36 percent of the width within 220 to 320: 900 pixels would give 324 and are held at 320.
    const int leftW = qBound(220, W * 36 / 100, 320);
    int y = m;
    const int labelH = m_lblSearch->sizeHint().height();
    m_lblSearch->setGeometry(m, y, leftW, labelH);
    y += labelH + 2;
    const int editH = txtKundenKarte->sizeHint().height() + 6;
    txtKundenKarte->setGeometry(m, y, leftW, editH);
    y += editH + m;
    // Keys 7 8 9 / 4 5 6 / 1 2 3 / C 0, then "alle anzeigen".
    const int gap = 6;
    const int keyW = (leftW - 2 * gap) / 3;
    // Five key rows with four gaps have to fit above the bottom keys; 64 pixels is the most a key
    // gets on a tall window.
    const int keyH = qMin(64, (bottom - m - y - 4 * gap) / 5);
    const QList<int> order = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    for (int i = 0; i < order.size(); ++i)
        cmdZ[order[i]]->setGeometry(m + (i % 3) * (keyW + gap), y + (i / 3) * (keyH + gap), keyW, keyH);
    const int row4 = y + 3 * (keyH + gap);
    cmdZClear->setGeometry(m, row4, keyW, keyH);
    cmdZ[0]->setGeometry(m + keyW + gap, row4, 2 * keyW + gap, keyH);
    cmdZStern->setGeometry(m, row4 + keyH + gap, leftW, keyH);

    const int rx = m + leftW + 2 * m;
    const int rw = W - rx - m;
    // The message wraps, so its height depends on the width; the list and the frame start below
    // whatever it needs.
    const int messageH = lblKundenMessage->heightForWidth(rw);
    lblKundenMessage->setGeometry(rx, m, rw, qMax(messageH, labelH));
    const int areaTop = m + qMax(messageH, labelH) + 4;
    const QRect area(rx, areaTop, rw, bottom - m - areaTop);
    // A customer picked from the list shows its details under the list.
    const bool both =
        lvKundenDetails->isVisibleTo(pbKundenDetails) && FrameKDetails->isVisibleTo(pbKundenDetails);
    // With both shown the list gets two fifths: of 500 pixels it takes 200, and the frame the 294
    // left after a gap of 6.
    const int listH = both ? area.height() * 2 / 5 : area.height();
    lvKundenDetails->setGeometry(area.x(), area.y(), area.width(), listH);
    // The oKID column has no width; the names take the whole list.
    lvKundenDetails->setColumnHidden(0, true);
    lvKundenDetails->setColumnWidth(1, qMin(px(4200), rw - 4));
    const QRect frameArea = both ? area.adjusted(0, listH + 6, 0, 0) : area;
    FrameKDetails->setGeometry(frameArea);

    // Inside the details frame: number, address, info, comment, discount row.
    const int fm = 10, fw = frameArea.width() - 2 * fm;
    int fy = FrameKDetails->fontMetrics().height() + 8;
    lblKNr->setGeometry(fm, fy, fw, lblKNr->sizeHint().height());
    fy += lblKNr->height() + 6;
    const int rowH = qMax(txtKARabatt->sizeHint().height(), 34);
    // The discount row is fixed to the bottom of the frame, and the texts above it share what is
    // left.
    const int discountTop = frameArea.height() - fm - rowH;
    for (QLabel* l : {lblKAdresse, lblKInfo, lblComment}) {
        // Each text takes the height it needs when wrapped, but no more than is left above the
        // discount row. An empty one takes none, so the next moves up, and qMax keeps a used-up
        // rest from turning negative.
        const int h = l->text().isEmpty() ? 0 : qMin(l->heightForWidth(fw), qMax(0, discountTop - 6 - fy));
        l->setGeometry(fm, fy, fw, h);
        fy += h + (h > 0 ? 6 : 0);
    }
    const int labelW = Label2->sizeHint().width() + 8;
    Label2->setGeometry(fm, discountTop, labelW, rowH);
    txtKARabatt->setGeometry(fm + labelW, discountTop, 70, rowH);
    CheckRabatt->setGeometry(fm + labelW + 80, discountTop, 80, rowH);

    const int okW = qMin(220, rw / 2);
    cmdNeuKunde->setGeometry(m, bottom, leftW, keyRowH);
    cmdBarOK->setGeometry(W - m - okW, bottom, okW, keyRowH);
    cmdKundenAbrechen->setGeometry(W - m - okW - m - keyRowH, bottom, keyRowH, keyRowH);

    // Creation: two columns of label and field, the birthday below, keys at the bottom.
    const int colW = (W - 3 * m) / 2;
    const int fieldH = txtKundenNr->sizeHint().height() + 6;
    int lw = 0;
    for (QLabel* l : std::as_const(m_creationLabels))
        lw = qMax(lw, l->sizeHint().width());
    // One label width for both columns, taken from the widest label or the birthday box, so the
    // fields line up in any language.
    lw = qMax(lw, CheckGD->sizeHint().width()) + 8;
    const int fieldW = colW - lw;
    const QList<QLineEdit*> left = {txtKundenNr, txtKFirma, txtKKontaktperson, txtKStrasse, txtKPLZ, txtKOrt};
    const QList<QLineEdit*> right = {txtKKarte, txtKRabatt, txtKComent};
    const int step = fieldH + 10;
    for (int i = 0; i < left.size(); ++i) {
        const int fy2 = m + i * step;
        m_creationLabels[i]->setGeometry(m, fy2, lw, fieldH);
        // The number field gives up 130 pixels: 124 for the generator key beside it and a gap of
        // 6.
        const int w = left[i] == txtKundenNr ? fieldW - 130 : fieldW;
        left[i]->setGeometry(m + lw, fy2, w, fieldH);
    }
    cmdKNrGenerator->setGeometry(m + lw + fieldW - 124, m, 124, fieldH);
    const int cx = 2 * m + colW;
    for (int i = 0; i < right.size(); ++i) {
        const int fy2 = m + i * step;
        m_creationLabels[6 + i]->setGeometry(cx, fy2, lw, fieldH);
        right[i]->setGeometry(cx + lw, fy2, fieldW, fieldH);
    }
    // The birthday under the left column: day, month name and year whole.
    const int by = m + int(left.size()) * step;
    CheckGD->setGeometry(m, by, lw, fieldH);
    const int dayW = ComboDay->sizeHint().width() + 8;
    const int monthW = ComboMonth->sizeHint().width() + 8;
    const int yearW = ComboYear->sizeHint().width() + 8;
    ComboDay->setGeometry(m + lw, by, dayW, fieldH);
    ComboMonth->setGeometry(m + lw + dayW + 6, by, monthW, fieldH);
    ComboYear->setGeometry(m + lw + dayW + monthW + 12, by, yearW, fieldH);
    cmdKSave->setGeometry(W - m - okW, bottom, okW, keyRowH);
    cmdAbbrechen->setGeometry(W - m - okW - m - keyRowH, bottom, keyRowH, keyRowH);
}

// Sets state, word and colour together; changing the check state elsewhere would leave the button
// showing the wrong word.
void frmKunden::setToggle(bool on) {
    CheckRabatt->setChecked(on);
    CheckRabatt->setText(on ? QStringLiteral("ein") : QStringLiteral("aus"));
    CheckRabatt->setBackAndHoverColor(on ? kToggleOn : kToggleOff);
}

// Fills the result list and decides what the right side shows: a message, the details of a single
// hit, or the list to pick from.
void frmKunden::searchKunden(const QString& text) {
    lvKundenDetails->clear();
    lvKundenDetails->setColumnCount(2);
    lvKundenDetails->setHeaderLabels({QString(), QStringLiteral("Kunden")});
    lvKundenDetails->setColumnHidden(0, true);
    // Empty text only empties the list; message and details stay as they were.
    if (text.isEmpty()) return;
    // The leading colons pick the free function; without them the call would mean this method. An
    // empty optional means the query failed, an empty list that nobody matched, and the message
    // tells them apart.
    const auto hits = ::searchKunden(objConn(), text);
    if (!hits || hits->isEmpty()) {
        lvKundenDetails->hide();
        lblKundenMessage->setText(hits ? QStringLiteral("Ihre Kundennummer wurde nicht gefunden.")
                                       : QStringLiteral("Die Kundensuche ist fehlgeschlagen."));
        lblKundenMessage->show();
    } else if (hits->size() == 1) {
        lblKundenMessage->hide();
        lvKundenDetails->hide();
        // A single hit is chosen at once, without a tap on the list.
        showKunde(hits->first().oKID);
        FrameKDetails->show();
    } else {
        lblKundenMessage->hide();
        lvKundenDetails->show();
        FrameKDetails->hide();
    }
    // Runs in all cases: after a failure value_or gives an empty list, and a single hit fills the
    // list although it is hidden.
    for (const KundenHit& h : hits.value_or(QList<KundenHit>()))
        new QTreeWidgetItem(lvKundenDetails, {QString::number(h.oKID), h.text});
    // Comes after the show and hide calls because the split between list and frame depends on what
    // is visible.
    layOut();
    pumpMessages();
}

// Makes a customer the chosen one and fills the details. Id 0 clears the choice. Afterwards
// m_details is filled only for an id that could be read, which linkKundeToOrder relies on.
void frmKunden::showKunde(qint64 oKID) {
    lblKAdresse->clear();
    lblComment->clear();
    m_chosen = oKID;
    m_details.reset();
    if (oKID != 0) {
        m_details = readKundenDetails(objConn(), oKID);
        // A customer deleted meanwhile cannot be linked.
        if (!m_details) m_chosen = 0;
    }
    if (m_details) {
        lblKundenMessage->hide(); // an earlier search's "not found" no longer holds
        lblKNr->setText(m_details->kundenNr);
        // multiline runs first, so a leading CR LF has become one character and mid(1) removes it
        // whole.
        lblKInfo->setText(multiline(m_details->info).mid(1));
        lblKAdresse->setText(multiline(m_details->adresse));
        lblComment->setText(m_details->comment);
        // A customer without a discount gets no discount row and the toggle is off, so
        // linkKundeToOrder passes the discount as not wanted.
        const bool discount = m_details->rabatt != 0;
        txtKARabatt->setText(discount ? plainNumberText(m_details->rabatt) : QStringLiteral("0"));
        txtKARabatt->setStyleSheet(QString());
        txtKARabatt->setVisible(discount);
        Label2->setVisible(discount);
        CheckRabatt->setVisible(discount);
        setToggle(discount);
    } else {
        lblKNr->clear();
        lblKInfo->clear();
    }
    pumpMessages();
    FrameKDetails->show();
    layOut();
}

// A given text replaces what was typed, so the reason stands in the field itself; without one the
// typed value stays for correction.
void frmKunden::markField(QLineEdit* field, const QString& text) {
    if (!text.isEmpty()) field->setText(text);
    field->setStyleSheet(QStringLiteral("background: %1;").arg(colorFromRgbNumber(kFieldMark).name()));
}

void frmKunden::linkKundeToOrder() {
    // With nobody chosen, the key simply closes the box.
    if (m_chosen == 0 || !m_details) {
        close();
        return;
    }
    QString refusal;
    const std::optional<double> rabatt =
        linkDiscount(txtKARabatt->text(), !CheckRabatt->isHidden() && CheckRabatt->isChecked(), &refusal);
    if (!rabatt) {
        markField(txtKARabatt);
        MsgCstm(QStringLiteral("Rabatt: %1\r\nDer Kunde wurde nicht übernommen.").arg(refusal),
                QStringLiteral("Kunde"), 3, 1, false, {QStringLiteral("Ok")});
        return;
    }
    // A running payment comes first, so the reservation case counts only outside mode 2.
    if (intZahlMode != 2 && intKundenMode == 3) {
        // A reservation only takes the name: no order changes.
        if (frmMain* screen = frmMain::instance())
            if (auto* panel = qobject_cast<ReservationPanel*>(
                    screen->functionPanel()->panel(poswindows::ReservationsPanel)))
                panel->takeCustomer(m_details->displayName, m_chosen);
        close();
        return;
    }
    if (intZahlMode == 2)
        linkForPayment(*m_details, *rabatt);
    else
        linkForOrder(*m_details, *rabatt);
}

namespace {

// The address block the bill gets: the number line and the address.
QString billAddress(const KundenDetails& k) {
    // An empty address gives an empty block and not a lone number line, so that linkForOrder can
    // tell and look the address up instead.
    return k.adresse.isEmpty() ? QString() : k.kundenNr + kCrLf + k.adresse;
}

// Returns true after it has shown the error. The callers then stop without closing, so the box
// stays open for another try.
bool linkFailed(const CustomerLinkResult& r) {
    if (r.ok) return false;
    MsgCstm(QStringLiteral("Der Kunde wurde nicht mit der Bestellung verknüpft.\r\n\r\n") + r.error,
            QStringLiteral("Kunde"), 3, 1, false, {QStringLiteral("Ok")});
    return true;
}

} // namespace

void frmKunden::linkForOrder(const KundenDetails& k, double rabatt) {
    frmMain* screen = frmMain::instance();
    // Without an order there is nothing to link to, and the box closes without a message.
    if (!screen || screen->lngBonNr == 0) {
        close();
        return;
    }
    CustomerLinkTarget target;
    target.tisch = screen->tischContext();
    target.bonNr = screen->lngBonNr;
    target.tischNr = screen->intTischNr;
    target.orderMode = screen->intOrderMode;
    target.hadLines = screen->orderEntry() && screen->orderEntry()->countOrderLines() > 0;
    if (linkFailed(::linkKundeToOrder(target, m_chosen, rabatt, k.kundenNr))) {
        // What the screen showed of the order may be gone: it shows what is there.
        if (QPointer<frmMain> still = frmMain::instance(); still && still->orderEntry())
            still->orderEntry()->populateWare();
        return;
    }
    // The screen takes over the customer only after the link succeeded, so it does not show one
    // the order does not have.
    screen->lngKundenID = m_chosen;
    screen->dblKRabatt = rabatt;
    const QString address = billAddress(k);
    screen->strKundenText = address.isEmpty() ? getKundenAdresse(m_chosen) : address;
    screen->showCustomerButton();
    const QString word = intKundenMode == 2 ? QStringLiteral("rechnung") : QStringLiteral("startmenu");
    // close runs closeEvent at once, which enables the POS screen again before the command is
    // posted to it.
    close();
    postPosCommand(word);
}

frmOrderSplitt2* frmKunden::paymentDialog() const {
    // Only the dialog that opened this box: another table's dialog may be
    // open by now.
    return qobject_cast<frmOrderSplitt2*>(windowOwner(this));
}

void frmKunden::linkForPayment(const KundenDetails& k, double rabatt) {
    // A QPointer turns null when the dialog is deleted, which the second test further down depends
    // on.
    QPointer<frmOrderSplitt2> dialog = paymentDialog();
    if (!dialog) {
        MsgCstm(QStringLiteral("Die Zahlung, für die der Kunde gewählt wurde, ist beendet.\r\n"
                               "Der Kunde wurde nicht übernommen."),
                QStringLiteral("Kunde"), 2, 1, false, {QStringLiteral("Ok")});
        close();
        return;
    }
    const PaymentOrder& order = dialog->session().ctx.order;
    CustomerLinkTarget target;
    target.tisch = order.tischContext();
    target.bonNr = order.bonNr;
    target.tischNr = order.tischNr;
    target.orderMode = order.orderMode;
    // Set without counting, unlike in linkForOrder, because the order here is one being paid.
    target.hadLines = true;
    if (linkFailed(::linkKundeToOrder(target, m_chosen, rabatt, k.kundenNr))) return;
    CustomerLink link;
    link.oKID = m_chosen;
    link.rabatt = rabatt;
    // The same discount is handed over for the customer and for the bill.
    link.billRabatt = rabatt;
    link.kundenText = getKundenAdresse(m_chosen);
    link.address = billAddress(k);
    // The order screen behind the dialog shows the discount row at once; its
    // refill would make the screen take input, which it must not while the
    // dialog settles the whole bill.
    frmMain* screen = frmMain::instance();
    if (screen) {
        // Set before the command is posted, so the refill already finds the new customer and
        // discount.
        screen->lngKundenID = m_chosen;
        screen->dblKRabatt = rabatt;
        screen->strKundenText = link.kundenText;
    }
    // The state is remembered before the command and put back right after it, so a screen locked
    // by the payment stays locked.
    const bool posEnabled = screen && screen->isEnabled();
    postPosCommand(QStringLiteral("start"));
    if (screen) screen->setEnabled(posEnabled);
    // Tested again, since the dialog may have been closed while the command ran.
    if (dialog) dialog->linkCustomer(link);
    if (screen) screen->showCustomerButton();
    close();
}

void frmKunden::clearCreationFields() {
    for (QLineEdit* e : {txtKundenNr, txtKFirma, txtKKontaktperson, txtKStrasse, txtKPLZ, txtKOrt, txtKKarte,
                         txtKRabatt, txtKComent}) {
        e->clear();
        e->setStyleSheet(QString());
    }
    CheckGD->setChecked(false);
    ComboDay->setCurrentIndex(0);
    ComboMonth->setCurrentIndex(0);
    // With 101 years up to the current one, index 70 is the year 30 years ago; qMin keeps the
    // index inside a shorter list.
    ComboYear->setCurrentIndex(qMin(70, ComboYear->count() - 1));
    // Done here as well because unticking a box that is already unticked sends no toggled signal.
    for (QComboBox* c : {ComboDay, ComboMonth, ComboYear})
        c->setEnabled(false);
}

void frmKunden::showCreation(bool show) {
    // Only staff with the right to manage customers create them, never on
    // an order terminal (its customers come from the main till).
    if (show && !m_mayCreate) return;
    // Each opening starts empty, so nothing from an abandoned entry can be saved with the next
    // customer.
    if (show) clearCreationFields();
    pbNeueKunde->setVisible(show);
    pbKundenDetails->setVisible(!show);
    if (show) txtKundenNr->setFocus();
}

void frmKunden::saveNewKunde() {
    if (!m_mayCreate) return;
    customers::CustomerFields f;
    f.number = txtKundenNr->text();
    f.salutation = txtKFirma->text();
    f.name = txtKKontaktperson->text();
    f.street = txtKStrasse->text();
    f.postcode = txtKPLZ->text();
    f.town = txtKOrt->text();
    f.card = txtKKarte->text();
    f.discountText = txtKRabatt->text();
    f.remark = txtKComent->text();
    // A day the month does not have, such as 31 Februar, yields no date, and the customer is then
    // stored without a birthday.
    if (CheckGD->isChecked())
        f.birthday = customers::birthdayFromParts(ComboDay->currentData().toInt(), ComboMonth->currentText(),
                                                  ComboYear->currentData().toInt());
    // Tested before the insert, so a text the slips cannot print stops the save while it can still
    // be corrected.
    if (refusedOutsideWindows1252(customers::printedCustomerTexts(f), this)) return;
    // The default options apply, so the row is stamped and the journal gets a line.
    const customers::SaveResult r = customers::insertCustomer(f);
    switch (r.outcome) {
    case customers::SaveResult::MissingNumber:
        markField(txtKundenNr);
        return;
    case customers::SaveResult::NumberInUse:
        // The language text overwrites the number in the field, so a new one has to be typed or
        // generated.
        markField(txtKundenNr, getLangText(QStringLiteral("0059")));
        return;
    case customers::SaveResult::CardInUse:
        markField(txtKKarte, getLangText(QStringLiteral("0060")));
        return;
    case customers::SaveResult::BadDiscount:
        markField(txtKRabatt);
        MsgCstm(customers::discountRefusedText(txtKRabatt->text()), QStringLiteral("Kunde"), 3, 1, false,
                {QStringLiteral("Ok")});
        return;
    case customers::SaveResult::Inserted:
    case customers::SaveResult::Updated:
        break;
    // Covers Failed and any other outcome without a field of its own to mark; the entries stay in
    // place.
    default:
        MsgCstm(QStringLiteral("Der Kunde wurde nicht gespeichert.\r\n\r\n") + r.error,
                QStringLiteral("Kunde"), 3, 1, false, {QStringLiteral("Ok")});
        return;
    }
    // The old hits would otherwise stand beside the new customer's details.
    lvKundenDetails->clear();
    lvKundenDetails->hide();
    clearCreationFields();
    showCreation(false);
    // The new customer is chosen; "übernehmen" links it.
    showKunde(r.oKID);
}

void frmKunden::giveBackCaller() {
    // Closing can be reported more than once, and the payment dialog must hear of it only once.
    // The flag is set before the call, so a close triggered from within it does nothing here.
    if (m_callerGivenBack) return;
    m_callerGivenBack = true;
    // In payment mode the dialog stays in charge, so the POS screen is not enabled from here, not
    // even when the dialog is gone.
    if (intZahlMode == 2) {
        if (frmOrderSplitt2* dialog = paymentDialog()) dialog->customerDialogClosed();
        return;
    }
    setPosScreenEnabled(true);
}

void frmKunden::closeEvent(QCloseEvent* event) {
    // Every way of closing passes here, be it the X key, the window frame or close() after
    // linking, so the methods need not hand back control themselves.
    giveBackCaller();
    QWidget::closeEvent(event);
}
