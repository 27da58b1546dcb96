#include "billing/frmordersplitt2.h"

#include "core/amountcolumns.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/frmsetup.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowhold.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/orderdialogs.h"
#include "pos/posservices.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/terminallinkscreen.h"
#include "pos/touchbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// The captions over the total, cash, tip and change fields, top to bottom.
const std::pair<const char*, const char*> kAmountCaptions[] = {{"lblCaptionTotal", "Gesamt"},
                                                               {"lblCaptionBar", "Bar"},
                                                               {"lblCaptionTrinkgeld", "Trinkgeld"},
                                                               {"lblCaptionRest", "Zurück"}};

// Twips to pixels (15 twips = 1 pixel at 96 dpi).
int px(double twips) {
    return int(twips / 15.0 + 0.5);
}

QString setting(const char* section, const char* key) {
    return readSetting(QString::fromLatin1(section), QString::fromLatin1(key));
}

// The mark glyphs are Wingdings characters; shown here as the boxes they
// stand for, since that font is not found on every machine.
QString shownCell(const QString& text, int col) {
    if (col != paygrid::Mark) return text;
    if (text == kMarkedGlyph) return QStringLiteral("\u2611");
    if (text == kUnmarkedGlyph) return QStringLiteral("\u2610");
    return text;
}

QString colourCss(const QString& rgbNumberText) {
    return colorFromRgbNumber(rgbNumberText.toLongLong()).name();
}

// Every key of the dialog is a touch key: its caption wraps and shrinks to
// fit rather than being cut.
QPushButton* touchButton(const QString& text, QWidget* parent, const QString& name) {
    auto* b = new TouchButton(text, parent);
    b->setObjectName(name);
    // A chosen payment method or an open address entry shows dark.
    b->setHoverColor(0x606060);
    b->setHoverForeColor(0xFFFFFF);
    return b;
}

} // namespace

frmOrderSplitt2::frmOrderSplitt2(const PaymentContext& context, const QRect& area, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(std::make_shared<PaymentSession>(context)) {
    setObjectName(QStringLiteral("frmOrderSplitt2"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    translateForm(this, QStringLiteral("frmOrderSplitt2"));
    layOut(area);

    QString error;
    if (!m_session->load(&error)) {
        MsgCstm(QStringLiteral("0 : ") + error, QStringLiteral("Fehler"), 3, 1, false,
                {QStringLiteral("Ok")});
        return;
    }
    m_loaded = true;
    lblTischSplitten->setText(QStringLiteral("Markieren Sie die Artikel, die getrennt bezahlt werden."));
    createZahlungButtons();
    showGrid();
    showFields();
    showHausMode();
    cmdKunden->setEnabled(m_session->ctx.order.kundenID == 0);
}

namespace {

// The grid's columns as the order list's.
void fitGridColumns(QTableWidget* grid, const QList<int>& setWidths) {
    fitOrderGrid(grid, setWidths, intKassenTextFont > 0 ? intKassenTextFont : 12,
                 {paygrid::Mark, paygrid::Sitz, paygrid::Gang, paygrid::Name});
}

} // namespace

void frmOrderSplitt2::buildControls() {
    const int textFont = intKassenTextFont > 0 ? intKassenTextFont : 12;
    setStyleSheet(QStringLiteral("frmOrderSplitt2 { background: %1; }")
                      .arg(colorFromRgbNumber(varPanelBackColor).name()));

    lblTischSplitten = new QLabel(this);
    lblTischSplitten->setObjectName(QStringLiteral("lblTischSplitten"));
    lblTischSplitten->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(strPanelForeColor)));
    QFont f = lblTischSplitten->font();
    f.setPointSize(textFont);
    lblTischSplitten->setFont(f);

    cmdExit3 = touchButton(QStringLiteral("X"), this, QStringLiteral("cmdExit3"));

    MSFlexDefault = new QTableWidget(0, paygrid::Count, this);
    MSFlexDefault->setObjectName(QStringLiteral("MSFlexDefault"));
    MSFlexDefault->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexDefault->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexDefault->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexDefault->verticalHeader()->hide();
    MSFlexDefault->horizontalHeader()->setSectionsClickable(true);
    MSFlexDefault->setFont(f);
    MSFlexDefault->setStyleSheet(QStringLiteral("QTableWidget { background: %1; color: %2; }")
                                     .arg(colourCss(strListBackColor), colourCss(strListForeColor)));
    MSFlexDefault->installEventFilter(this);
    connect(MSFlexDefault, &QTableWidget::cellPressed, this, [this](int row, int col) {
        m_session->gridPressed(row, col);
        showGrid();
        showFields();
    });
    connect(MSFlexDefault->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        m_session->sortBy(col);
        showGrid();
    });

    const QStringList keys{"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ","};
    for (int i = 0; i < keys.size(); ++i) {
        QPushButton* b = touchButton(keys.at(i), this, QStringLiteral("cmd1all_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, k = keys.at(i)] { pressKeypad(k); });
        cmd1all << b;
    }
    cmd1allClear = touchButton(QStringLiteral("C"), this, QStringLiteral("cmd1allClear"));
    connect(cmd1allClear, &QPushButton::clicked, this, [this] {
        m_session->clearKey();
        showFields();
    });

    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    txtBar = new QLineEdit(this);
    txtBar->setObjectName(QStringLiteral("txtBar"));
    txtTrinkgeld = new QLineEdit(this);
    txtTrinkgeld->setObjectName(QStringLiteral("txtTrinkgeld"));
    lblRest = new QLabel(this);
    lblRest->setObjectName(QStringLiteral("lblRest"));
    for (QWidget* w : {static_cast<QWidget*>(lblTotal), static_cast<QWidget*>(txtBar),
                       static_cast<QWidget*>(txtTrinkgeld), static_cast<QWidget*>(lblRest)}) {
        QFont big = w->font();
        big.setPointSize(textFont + 4);
        w->setFont(big);
    }
    // A caption over each amount: the typed amounts hide their placeholders
    // and the total and change are bare numbers otherwise.
    for (const auto& [name, text] : kAmountCaptions) {
        auto* caption = new QLabel(QString::fromUtf8(text), this);
        caption->setObjectName(QString::fromLatin1(name));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(strPanelForeColor)));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtBar->setAlignment(Qt::AlignRight);
    txtTrinkgeld->setAlignment(Qt::AlignRight);
    txtBar->installEventFilter(this);
    txtTrinkgeld->installEventFilter(this);
    // Typed with a hardware keyboard: kept as typed, the change follows at
    // the next keypad key.
    connect(txtBar, &QLineEdit::textEdited, this, [this](const QString& t) { m_session->cashText = t; });
    connect(txtTrinkgeld, &QLineEdit::textEdited, this, [this](const QString& t) { m_session->tipText = t; });

    cmdSitzNr = touchButton(QStringLiteral("Sitz"), this, QStringLiteral("cmdSitzNr"));
    connect(cmdSitzNr, &QPushButton::clicked, this, [this] {
        m_session->startSeatNumber();
        showFields();
    });
    cmdAllSelect = touchButton(QStringLiteral("alles auswählen"), this, QStringLiteral("cmdAllSelect"));
    connect(cmdAllSelect, &QPushButton::clicked, this, [this] {
        m_session->selectAll();
        showGrid();
        showFields();
    });
    cmdExit = touchButton(QStringLiteral("zurück zum Tisch"), this, QStringLiteral("cmdExit"));
    connect(cmdExit, &QPushButton::clicked, this, &frmOrderSplitt2::leave);
    connect(cmdExit3, &QPushButton::clicked, this, &frmOrderSplitt2::leave);

    chbImHaus = touchButton(QStringLiteral("im Haus"), this, QStringLiteral("chbImHaus"));
    chbAusserHaus = touchButton(QStringLiteral("außer Haus"), this, QStringLiteral("chbAusserHaus"));
    connect(chbImHaus, &QPushButton::clicked, this, [this] {
        m_session->setHausMode(QStringLiteral("2"));
        showHausMode();
    });
    connect(chbAusserHaus, &QPushButton::clicked, this, [this] {
        m_session->setHausMode(QStringLiteral("1"));
        showHausMode();
    });
    chLieferAdress = touchButton(QStringLiteral("Lieferadresse"), this, QStringLiteral("chLieferAdress"));
    chLieferAdress->setCheckable(true);
    cmdKunden = touchButton(QStringLiteral("Kunde"), this, QStringLiteral("cmdKunden"));
    connect(cmdKunden, &QPushButton::clicked, this, &frmOrderSplitt2::openCustomerDialog);

    cmdBonPrint = touchButton(QStringLiteral("Bon drucken"), this, QStringLiteral("cmdBonPrint"));
    cmdBBonPrint = touchButton(QStringLiteral("Bewirtungsbeleg"), this, QStringLiteral("cmdBBonPrint"));
    cmdNoPrint = touchButton(QStringLiteral("nicht drucken"), this, QStringLiteral("cmdNoPrint"));
    connect(cmdBonPrint, &QPushButton::clicked, this, [this] { settle(1); });
    connect(cmdBBonPrint, &QPushButton::clicked, this, [this] { settle(2); });
    connect(cmdNoPrint, &QPushButton::clicked, this, [this] { settle(0); });

    cmdGetrenntPrint1 =
        touchButton(QStringLiteral("Speisen - Talon"), this, QStringLiteral("cmdGetrenntPrint1"));
    cmdGetrenntPrint = touchButton(QStringLiteral("Theke - Talon"), this, QStringLiteral("cmdGetrenntPrint"));
    connect(cmdGetrenntPrint1, &QPushButton::clicked, this, [this] { printTalons(1); });
    connect(cmdGetrenntPrint, &QPushButton::clicked, this, [this] { printTalons(2); });
    const bool talons = setting("GLOBAL", "TalonVisible") != QLatin1String("0");
    cmdGetrenntPrint1->setVisible(talons);
    cmdGetrenntPrint->setVisible(talons);

    pbZahlungsmethode = new QWidget(this);
    pbZahlungsmethode->setObjectName(QStringLiteral("pbZahlungsmethode"));

    // Delivery address panel.
    pbAdresse = new QWidget(this);
    pbAdresse->setObjectName(QStringLiteral("pbAdresse"));
    pbAdresse->setAutoFillBackground(true);
    txtAdress = new QPlainTextEdit(pbAdresse);
    txtAdress->setObjectName(QStringLiteral("txtAdress"));
    auto* save = touchButton(QStringLiteral("speichern"), pbAdresse, QStringLiteral("cmdAdresseSave"));
    auto* quit = touchButton(QStringLiteral("beenden"), pbAdresse, QStringLiteral("cmdAdresseExit"));
    txtAdress->setGeometry(4, 4, 312, 120);
    save->setGeometry(4, 128, 150, 44);
    quit->setGeometry(166, 128, 150, 44);
    pbAdresse->resize(320, 176);
    pbAdresse->hide();
    connect(chLieferAdress, &QPushButton::clicked, this, [this] {
        pbAdresse->move(chLieferAdress->geometry().right() + 1, chLieferAdress->y() - pbAdresse->height());
        txtAdress->setPlainText(m_session->address);
        pbAdresse->show();
        pbAdresse->raise();
        txtAdress->setFocus();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // The address is printed on the bill: refused, and the panel stays
        // open, when the printer cannot print it as typed.
        if (refusedOutsideWindows1252(
                {{QStringLiteral("Lieferadresse"), txtAdress->toPlainText(), LineBreaks::Allowed}}, this))
            return;
        m_session->address = txtAdress->toPlainText();
        pbAdresse->hide();
        chLieferAdress->setChecked(false);
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        m_session->address.clear();
        txtAdress->clear();
        pbAdresse->hide();
        chLieferAdress->setChecked(false);
    });

    // Guest panel: "C" and "0" on the left, the nine digits to their right.
    pbGast = new QWidget(this);
    pbGast->setObjectName(QStringLiteral("pbGast"));
    pbGast->setAutoFillBackground(true);
    auto* gastTitle = new QLabel(QStringLiteral("Kundenanzahl"), pbGast);
    gastTitle->setGeometry(8, 4, 300, 28);
    txtGast = new QLineEdit(pbGast);
    txtGast->setObjectName(QStringLiteral("txtGast"));
    txtGast->setGeometry(8, 34, 300, 40);
    const QStringList digits{"7", "8", "9", "4", "5", "6", "1", "2", "3"};
    auto guestKey = [this](const QString& k) {
        txtGast->setStyleSheet(QStringLiteral("background: white;"));
        if (k == QLatin1String("C"))
            m_session->guestText.clear();
        else
            typeGuestKey(m_session->guestText, k);
        txtGast->setText(m_session->guestText);
    };
    for (int i = 0; i < digits.size(); ++i) {
        auto* b = touchButton(digits.at(i), pbGast, QStringLiteral("cmd2all_%1").arg(i));
        b->setGeometry(84 + (i % 3) * 76, 80 + (i / 3) * 56, 70, 50);
        connect(b, &QPushButton::clicked, this, [guestKey, k = digits.at(i)] { guestKey(k); });
    }
    auto* clear = touchButton(QStringLiteral("C"), pbGast, QStringLiteral("cmd2allClear"));
    clear->setGeometry(8, 80, 70, 50);
    connect(clear, &QPushButton::clicked, this, [guestKey] { guestKey(QStringLiteral("C")); });
    auto* zero = touchButton(QStringLiteral("0"), pbGast, QStringLiteral("cmd2all0"));
    zero->setGeometry(8, 136, 70, 106);
    connect(zero, &QPushButton::clicked, this, [guestKey] { guestKey(QStringLiteral("0")); });
    auto* saveGast = touchButton(QStringLiteral("speichern"), pbGast, QStringLiteral("cmdSaveGast"));
    saveGast->setGeometry(8, 250, 300, 50);
    connect(saveGast, &QPushButton::clicked, this, &frmOrderSplitt2::saveGuests);
    pbGast->resize(316, 308);
    pbGast->hide();
}

void frmOrderSplitt2::layOut(const QRect& area) {
    const bool fixedSize = setting("PROGRAMM", "screenresolution") == QLatin1String("1");
    const QRect r = fixedSize ? QRect(area.topLeft(), QSize(px(12000), px(9000))) : area;
    setGeometry(r);
    const double w = (r.width() - 2) * 15.0; // pbF1 in twips
    const double h = (r.height() - 2) * 15.0;
    m_factor = w > 12000 ? w / 15000.0 : w / 12000.0;
    const double f = m_factor;

    const double gridTop = 450 * f, gridLeft = 120 * f, gridWidth = 6700 * f;
    // The hint and the close key stand above the grid and the fields, never on them.
    const int headHeight = std::max(16, px(gridTop) - 2);
    cmdExit3->setGeometry(r.width() - 40 - 4, 0, 40, headHeight);
    // The hint reaches to the close key: half the width cut it at 800x600.
    lblTischSplitten->setGeometry(px(150), 1, cmdExit3->x() - 8 - px(150), headHeight);
    const double gridHeight = h * 2.0 / 3.0 - gridTop;
    MSFlexDefault->setGeometry(px(gridLeft), px(gridTop), px(gridWidth), px(gridHeight));

    const bool narrow = w < 12000;
    const double keyStep = narrow ? 925 : 1045, keyWidth = narrow ? 855 : 945;
    const double keyLeft = gridLeft + gridWidth + 120 * f;
    QList<QPushButton*> keys = cmd1all;
    keys << cmd1allClear;
    for (int i = 0; i < keys.size(); ++i)
        keys.at(i)->setGeometry(px(keyLeft + (i % 3) * keyStep * f),
                                px(gridTop + 270 * f + (i / 3) * 815 * f), px(keyWidth * f), px(735 * f));

    // Total, cash, tip and change right of the keypad.
    const double fieldLeft = keyLeft + 3 * keyStep * f + 60 * f;
    const int fieldWidth = qMax(80, r.width() - px(fieldLeft) - 8);
    int top = px(gridTop);
    const QList<QWidget*> amountFields = {lblTotal, txtBar, txtTrinkgeld, lblRest};
    for (int i = 0; i < amountFields.size(); ++i) {
        if (auto* caption =
                findChild<QLabel*>(QString::fromLatin1(kAmountCaptions[i].first), Qt::FindDirectChildrenOnly))
            caption->setGeometry(px(fieldLeft), top, fieldWidth, px(240));
        top += px(240);
        // Caption and field together take the field's former 650 + 120
        // twips, so the talon keys below keep their room on a low screen.
        amountFields[i]->setGeometry(px(fieldLeft), top, fieldWidth, px(485));
        top += px(485 + 45);
    }
    lblTotal->setToolTip(QStringLiteral("Gesamt"));
    txtBar->setPlaceholderText(QStringLiteral("Bar"));
    txtTrinkgeld->setPlaceholderText(QStringLiteral("Trinkgeld"));
    lblRest->setToolTip(QString::fromUtf8("Zurück"));

    // Payment methods under the keypad.
    const int methodsTop = px(gridTop + 270 * f + 4 * 815 * f + 120 * f);
    pbZahlungsmethode->setGeometry(px(keyLeft), methodsTop, px(3 * keyStep * f), px(600));

    // Under the grid: seat, select all, back; house mode, address, customer.
    const int belowTop = px(gridTop + gridHeight) + 6;
    const int freeHeight = qMax(90, r.height() - belowTop - 6);
    const int third = freeHeight / 3;
    const int colWidth = px(gridWidth) / 3;
    cmdSitzNr->setGeometry(px(gridLeft), belowTop, colWidth - 4, third - 4);
    cmdAllSelect->setGeometry(px(gridLeft), belowTop + third, colWidth - 4, third - 4);
    cmdExit->setGeometry(px(gridLeft), belowTop + 2 * third, colWidth - 4, third - 4);
    const int half = freeHeight / 2;
    chbImHaus->setGeometry(px(gridLeft) + colWidth, belowTop, colWidth - 4, half - 4);
    chbAusserHaus->setGeometry(px(gridLeft) + colWidth, belowTop + half, colWidth - 4, half - 4);
    chLieferAdress->setGeometry(px(gridLeft) + 2 * colWidth, belowTop, colWidth - 4, half - 4);
    cmdKunden->setGeometry(px(gridLeft) + 2 * colWidth, belowTop + half, colWidth - 4, half - 4);

    // Print buttons at the bottom right, the talon buttons above them.
    const int printWidth = qMax(120, r.width() - px(keyLeft) - 8);
    const int printHeight = 48;
    int y = r.height() - 3 * (printHeight + 4) - 4;
    m_methodsRoom = y - 4 - methodsTop;
    for (QPushButton* b : {cmdBonPrint, cmdBBonPrint, cmdNoPrint}) {
        b->setGeometry(px(keyLeft), y, printWidth, printHeight);
        y += printHeight + 4;
    }
    // The talon keys stand in the column of the amount fields, one above the
    // other over the print keys: beside the payment methods, which on a low
    // screen reach down to the print keys.
    int talonTop = r.height() - 5 * (printHeight + 4) - 4;
    for (QPushButton* b : {cmdGetrenntPrint1, cmdGetrenntPrint}) {
        b->setGeometry(px(fieldLeft), talonTop, fieldWidth, printHeight);
        talonTop += printHeight + 4;
    }

    // The grid's columns.
    const double s = setting("GLOBAL", "SitzVisible") == QLatin1String("0") ? 0 : 700;
    const double g = setting("GLOBAL", "GangVisible") == QLatin1String("0") ? 0 : 700;
    QList<double> widths(paygrid::Count, 0.0);
    widths[paygrid::Mark] = 450;
    widths[paygrid::Sitz] = s;
    widths[paygrid::Gang] = g;
    widths[paygrid::Name] = 3700 - s - g;
    widths[paygrid::Anzahl] = 1000;
    widths[paygrid::Preis] = 1200;
    m_gridWidths.clear();
    for (int c = 0; c < paygrid::Count; ++c) {
        const int width = px(std::round(widths.at(c) * f));
        m_gridWidths << width;
        MSFlexDefault->setColumnHidden(c, width == 0);
        if (width > 0) MSFlexDefault->setColumnWidth(c, width);
    }
    stretchNameColumn(MSFlexDefault, paygrid::Name);
    fitGridColumns(MSFlexDefault, m_gridWidths);
    pbGast->move((r.width() - pbGast->width()) / 2, (r.height() - pbGast->height()) / 2);
}

void frmOrderSplitt2::createZahlungButtons() {
    qDeleteAll(cmdZahlungsmethode);
    cmdZahlungsmethode.clear();
    const int width = pbZahlungsmethode->width();
    // Each method key is as high as the layout gives it, lower where the
    // methods would otherwise reach over the print keys (a low screen).
    const int count = int(m_session->methods.size());
    const int step = count > 0 && m_methodsRoom > 0 ? std::min(px(600), m_methodsRoom / count) : px(600);
    for (int k = 0; k < m_session->methods.size(); ++k) {
        QPushButton* b = touchButton(m_session->methods.at(k).name, pbZahlungsmethode,
                                     QStringLiteral("cmdZahlungsmethode_%1").arg(k));
        b->setProperty("Tag", m_session->methods.at(k).zmid);
        b->setCheckable(true);
        b->setGeometry(0, k * step, width, step - 2);
        b->show();
        connect(b, &QPushButton::clicked, this, [this, k] {
            m_session->chooseMethod(k);
            showMethods();
        });
        cmdZahlungsmethode << b;
    }
    // As high as its keys: a higher panel would lie over the print keys below.
    pbZahlungsmethode->resize(width, count * step);
    showMethods();
}

void frmOrderSplitt2::showMethods() {
    for (int k = 0; k < cmdZahlungsmethode.size(); ++k)
        cmdZahlungsmethode.at(k)->setChecked(k == m_session->chosenMethod);
}

void frmOrderSplitt2::showHausMode() {
    const bool visible = m_session->hausButtonsVisible();
    chbImHaus->setVisible(visible);
    chbAusserHaus->setVisible(visible);
    // The button of the chosen mode is the disabled one.
    chbImHaus->setEnabled(m_session->hausMode != QLatin1String("2"));
    chbAusserHaus->setEnabled(m_session->hausMode != QLatin1String("1"));
}

void frmOrderSplitt2::showGrid() {
    const PaymentGrid& grid = m_session->grid;
    MSFlexDefault->setHorizontalHeaderLabels(grid.headers);
    MSFlexDefault->setRowCount(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < paygrid::Count; ++c) {
            auto* item = MSFlexDefault->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                MSFlexDefault->setItem(r, c, item);
            }
            item->setText(shownCell(grid.cell(r, c), c));
            if (c == paygrid::Mark || c == paygrid::Sitz || c == paygrid::Gang || c == paygrid::Anzahl ||
                c == paygrid::Preis)
                item->setTextAlignment(Qt::AlignCenter);
        }
    }
    fitGridColumns(MSFlexDefault, m_gridWidths);
    MSFlexDefault->resizeRowsToContents();
}

void frmOrderSplitt2::showFields() {
    lblTotal->setText(m_session->totalText);
    if (txtBar->text() != m_session->cashText) txtBar->setText(m_session->cashText);
    if (txtTrinkgeld->text() != m_session->tipText) txtTrinkgeld->setText(m_session->tipText);
    lblRest->setText(m_session->changeText);
    cmdSitzNr->setText(m_session->sitzNrMode ? m_session->seatButtonText : QStringLiteral("Sitz"));
}

void frmOrderSplitt2::pressKeypad(const QString& key) {
    if (m_session->keypadTarget == PaymentSession::Cash) txtBar->setFocus();
    if (m_session->keypadTarget == PaymentSession::Tip) txtTrinkgeld->setFocus();
    m_session->pressKey(key);
    showGrid();
    showFields();
}

bool frmOrderSplitt2::eventFilter(QObject* watched, QEvent* event) {
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == txtBar) m_session->setKeypadTarget(PaymentSession::Cash);
        if (watched == txtTrinkgeld) m_session->setKeypadTarget(PaymentSession::Tip);
    }
    if (watched == MSFlexDefault && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            m_session->gridKey(MSFlexDefault->currentRow());
            showGrid();
            showFields();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmOrderSplitt2::runSessionStep(const std::function<void(PaymentSession&)>& step) {
    QPointer<frmOrderSplitt2> self(this);
    // The step may wait on a printer or a box, and the program may close this
    // dialog meanwhile (a log-off, the screen changing): the session lives
    // on until the step ends, and nothing of the dialog is touched then.
    const std::shared_ptr<PaymentSession> session = m_session;
    ++m_runningSteps;
    step(*session);
    if (!self) return false;
    --m_runningSteps;
    return true;
}

void frmOrderSplitt2::settle(int printMode) {
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    SettleOutcome out;
    if (!runSessionStep([&out, printMode](PaymentSession& s) { out = s.settleButton(printMode); })) return;
    unsetCursor();
    afterSettle(out);
}

void frmOrderSplitt2::closeWithCommand(const QString& word) {
    // The command may make the POS screen close this dialog: it is written
    // once the dialog is on its way out.
    const auto restart = m_session->ctx.restartCommand;
    m_closing = true;
    close();
    if (restart) restart(word);
}

void frmOrderSplitt2::afterSettle(const SettleOutcome& out) {
    switch (out.status) {
    case SettleStatus::GuestCountAsked:
        setEnabled(true);
        txtGast->setText(m_session->guestText);
        txtGast->setStyleSheet(QStringLiteral("background: white;"));
        pbGast->show();
        pbGast->raise();
        return;
    case SettleStatus::SentToMainTill:
        // The POS screen's reply handling ends the wait and this dialog.
        frmSetup::showSplash();
        setCursor(Qt::WaitCursor);
        return;
    default:
        break;
    }
    if (out.closeDialog) {
        closeWithCommand(out.command);
        return;
    }
    setEnabled(true);
    showGrid();
    showFields();
    showMethods();
}

void frmOrderSplitt2::saveGuests() {
    m_session->guestText = txtGast->text();
    setEnabled(false);
    std::optional<SettleOutcome> out;
    if (!runSessionStep([&out](PaymentSession& s) { out = s.saveGuests(); })) return;
    if (!out) {
        setEnabled(true);
        txtGast->setStyleSheet(QStringLiteral("background: %1;").arg(colorFromRgbNumber(0x8080FF).name()));
        return;
    }
    pbGast->hide();
    afterSettle(*out);
}

void frmOrderSplitt2::printTalons(int kind) {
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    if (!runSessionStep([kind](PaymentSession& s) { s.printTalons(kind); })) return;
    unsetCursor();
    setEnabled(true);
    showGrid();
}

void frmOrderSplitt2::openCustomerDialog() {
    if (m_session->ctx.order.kassenStatus == 2 && !m_session->ctx.order.hauptkasseOnline) {
        MsgCstm2(QStringLiteral("WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."),
                 QStringLiteral("WARNUNG!"), 3, 1, false, {QStringLiteral("Ok")});
        return;
    }
    const QString name = poswindows::CustomerBox;
    // A window of its own: this dialog disables itself while the box is open.
    QWidget* dialog = createPosWindow(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This dialog's own: it stays above it, acts on it only, and goes with it.
    ownWindow(dialog, this);
    dialog->setProperty("intKundenMode", 1);
    dialog->setProperty("intZahlMode", 2);
    // The customer dialog enables this one again when it ends; a placeholder
    // cannot, so the dialog stays usable then.
    if (hasPosWindow(name)) setEnabled(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void frmOrderSplitt2::linkCustomer(const CustomerLink& link) {
    m_session->linkCustomer(link);
    if (!link.address.isEmpty()) txtAdress->setPlainText(m_session->address);
    setEnabled(true);
    showGrid();
    showFields();
}

void frmOrderSplitt2::customerDialogClosed() {
    setEnabled(true);
}

void frmOrderSplitt2::leave() {
    closeWithCommand(m_session->leave());
}

void frmOrderSplitt2::closeEvent(QCloseEvent* event) {
    // However the dialog closes, the POS screen gets its input back (the
    // hold of frmMain::openPaymentDialog).  The POS screen closes the dialog
    // when it changes screens; that does nothing more.  The window system's
    // close (close box, Alt+F4) is "zurück zum Tisch", except while an order
    // terminal waits for the main till's answer to the bill: its end closes
    // the dialog.
    if (event->spontaneous() && !m_closing) {
        // A print or a box of a press is still running: its end decides
        // whether the dialog goes.
        if (m_runningSteps > 0 || waitingForMainTill()) {
            event->ignore();
            return;
        }
        m_closing = true;
        event->accept();
        // The command word runs once the close is done.
        const auto restart = m_session->ctx.restartCommand;
        const QString word = m_session->leave();
        if (restart) QTimer::singleShot(0, qApp, [restart, word] { restart(word); });
        return;
    }
    m_closing = true;
    event->accept();
}

PaymentContext paymentContextOf(frmMain& screen) {
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = intKassenID;
    c.order.kassenStatus = intKassenStatus;
    c.order.hauptkasseOnline = blnHauptkasseOnline;
    c.order.kellnerID = strKellnerID;
    c.order.ebeneID = strEbeneID;
    c.order.bonNr = screen.lngBonNr;
    c.order.tischNr = screen.intTischNr;
    c.order.orderMode = screen.intOrderMode;
    c.order.tischCaption = screen.lblTisch()->text();
    c.order.kundenID = screen.lngKundenID;
    c.order.kundenRabatt = screen.dblKRabatt;
    c.order.sendTerminalMessage = posServices().sendTerminalMessage;
    c.kundenText = screen.strKundenText;
    // The bill is given the discount that the grid shows.
    c.kundenRabatt = screen.dblKRabatt;
    c.splittMode = screen.intSplittMode;
    c.posTotal = screen.txtTotal()->text();
    c.restartCommand = postPosCommand;
    c.setPosEnabled = setPosScreenEnabled;
    c.customerChanged = [](const PaymentContext& ctx) {
        if (frmMain* s = frmMain::instance()) {
            s->lngKundenID = ctx.order.kundenID;
            s->strKundenText = ctx.kundenText;
            s->dblKRabatt = ctx.order.kundenRabatt;
        }
    };
    return c;
}
