#include "backoffice/of_mdiMain.h"
#include "backoffice/officenavigation.h"
#include "backoffice/officepages.h"
#include "billing/billinginstall.h"
#include "billing/frmordersplitt2.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/orderlist.h"
#include "pos/orderpanel.h"
#include "pos/poskeyboard.h"
#include "pos/poslayout.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/reservationpanel.h"
#include "pos/reservations.h"
#include "pos/splittgrid.h"
#include "pos/tableplanpanel.h"
#include "pos/touchbutton.h"
#include "posscreensession.h"
#include "reports/reportlist.h"
#include "settings/settingsinstall.h"
#include "stafffixture.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtTest>

// Every screen a waiter touches, at the three screen sizes: each key shows
// its whole caption, no two controls lie on each other and every amount of
// the order list and the payment grid can be read whole.

class TestScreenCaptions : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void wholeAtEveryScreenSize_data();
    void wholeAtEveryScreenSize();
    void officeInsideTheScreen_data();
    void officeInsideTheScreen();
};

namespace {

const QString kLongName = QStringLiteral("Zwiebelrostbraten mit Bratkartoffeln XXL"); // 40 characters
const QString kZuercher = QStringLiteral("Zürcher Geschnetzeltes mit Rösti");

// Key names a waiter met cut or broken before.
const QStringList kOwnCaptions = {"Rechnung",           "Funktion",     "beenden",         "Storno",
                                  "Texteingabe",        "Happy - Hour", "Hauptgerichte",   "letzte Rechnung",
                                  "Reservierung",       "Monatsumsatz", "Tisch übergeben", "neu außer Haus",
                                  "Bestellung splitten"};

// The part of a widget that can be seen: its rectangle clipped by every
// parent and by the screen, in the window's coordinates.
QSize g_screen;
QRect seenRect(const QWidget* w) {
    QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        r &= QRect(p->isWindow() ? QPoint(0, 0) : p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return r & QRect(-w->window()->pos(), g_screen);
}

QString nameOf(const QWidget* w) {
    QString n =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QRect r = seenRect(w);
    n += QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return n + " \"" + b->text() + '"';
    if (auto* l = qobject_cast<const QLabel*>(w)) return n + " \"" + l->text() + '"';
    return n;
}

bool isControl(const QWidget* w) {
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractItemView*>(w))
        return true;
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && !l->text().isEmpty();
}

bool isControl(const QWidget* w);

// What a person sees of a widget: its clipped rectangle less the panels
// stacked above it or above one of its parents (a panel raised over another
// hides it; keys lying on keys are what the overlap check finds).
QRegion seenRegion(const QWidget* w) {
    QRegion r(seenRect(w));
    for (const QWidget* a = w; a && !a->isWindow(); a = a->parentWidget()) {
        const QObjectList& siblings = a->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (s && s->isVisible() && !s->isWindow() && !isControl(s)) r -= seenRect(s);
        }
    }
    return r;
}

bool inside(const QWidget* w, const QWidget* ancestor) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == ancestor) return true;
    return false;
}

// The visible controls of one window: keys, fields, lists and texts (the
// parts of a list, its header and scroll bars, belong to the list).
QList<QWidget*> visibleControls(QWidget* window) {
    QList<QWidget*> all;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !isControl(w) || seenRegion(w).isEmpty()) continue;
        bool partOfList = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView*>(p)) partOfList = true;
        if (!partOfList) all << w;
    }
    return all;
}

// One key or table label: its fitted caption is whole, inside the space it
// is fitted to and where the widget can be seen.
template <typename Key> void checkCaptionWhole(Key* k, const QString& where) {
    const KeyCaptionFit fit = k->captionFit();
    QVERIFY2(!fit.elided, qPrintable(where + ": " + nameOf(k) + " shows " + fit.lines.join('|')));
    // The screens' own key names keep their words whole (only a long
    // article name may break one with a hyphen): a line ends with a hyphen
    // only where the caption has one.
    if (kOwnCaptions.contains(k->text()))
        for (const QString& line : fit.lines)
            QVERIFY2(!line.endsWith('-') || k->text().contains(line),
                     qPrintable(where + ": " + nameOf(k) + " breaks a word: " + fit.lines.join('|')));
    const QRect caption = k->captionRect();
    QVERIFY2(fit.used.width() <= caption.width() && fit.used.height() <= caption.height(),
             qPrintable(where + ": " + nameOf(k)));
    // What the caption covers lies where the key can be seen.
    QRect drawn(caption.topLeft() + QPoint((caption.width() - fit.used.width()) / 2,
                                           (caption.height() - fit.used.height()) / 2),
                fit.used);
    drawn.translate(k->mapTo(k->window(), QPoint(0, 0)));
    const QRect seen = seenRegion(k).boundingRect();
    QVERIFY2(seenRegion(k).intersected(drawn) == QRegion(drawn),
             qPrintable(QStringLiteral("%1: %2 is cut by its panel: %3x%4 of %5x%6")
                            .arg(where, nameOf(k))
                            .arg(seen.width())
                            .arg(seen.height())
                            .arg(k->width())
                            .arg(k->height())));
}

// Every caption reads at 9 points or more, and stands out from its face as
// drawn (WCAG AA, 4.5:1): the text pixel that differs most from the face,
// inside the caption's space, against the face.
constexpr double kMinCaptionPoints = 9;
template <typename Key> void checkCaptionReadable(Key* k, const QString& where) {
    const KeyCaptionFit fit = k->captionFit();
    QVERIFY2(
        fit.font.pointSizeF() >= kMinCaptionPoints,
        qPrintable(QStringLiteral("%1: %2 at %3 points").arg(where, nameOf(k)).arg(fit.font.pointSizeF())));
    if (!k->isEnabled()) return;
    const QImage img = k->grab().toImage();
    const QColor face = img.pixelColor(1, 1);
    const QRect caption = k->captionRect() & img.rect();
    double best = 1;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            best = std::max(best, contrastRatio(face, img.pixelColor(x, y)));
    QVERIFY2(best >= kMinTextContrast, qPrintable(QStringLiteral("%1: %2 drawn at %3:1 on %4")
                                                      .arg(where, nameOf(k))
                                                      .arg(best, 0, 'f', 1)
                                                      .arg(face.name())));
}

template <typename Key> int checkCaptionsWhole(QWidget* window, const QString& where) {
    int keys = 0;
    for (Key* k : window->findChildren<Key*>()) {
        if (!k->isVisible() || k->text().isEmpty() || seenRegion(k).isEmpty()) continue;
        ++keys;
        checkCaptionWhole(k, where);
        if (QTest::currentTestFailed()) break;
        checkCaptionReadable(k, where);
        if (QTest::currentTestFailed()) break;
    }
    return keys;
}

void checkKeysWhole(QWidget* window, const QString& where) {
    const int keys = checkCaptionsWhole<TouchButton>(window, where);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(keys > 0, qPrintable(where));
    // The table plan's labels and order badges follow the same rule.
    checkCaptionsWhole<TischLabel>(window, where);
}

void checkNoOverlap(QWidget* window, const QString& where) {
    const QList<QWidget*> controls = visibleControls(window);
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (inside(a, b) || inside(b, a)) continue;
            const QRegion common = seenRegion(a) & seenRegion(b);
            QVERIFY2(common.isEmpty(),
                     qPrintable(where + ": " + nameOf(a) + " and " + nameOf(b) + " overlap"));
        }
}

// Text of an item view's cell must fit its column (with the view's cell
// margins).
bool cellWhole(const QFontMetrics& fm, const QString& text, int columnWidth) {
    return text.isEmpty() || fm.horizontalAdvance(text) + 8 <= columnWidth;
}

// What a list draws, as a paint engine receives it: each run of text and
// the rectangle it covers in the list's viewport.
struct DrawnText {
    QString text;
    QRectF rect;
};

class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<DrawnText> drawn;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        drawn << DrawnText{item.text(), m_transform.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(),
                                                                   item.ascent() + item.descent()))};
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecorder engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
};

// Every name as the list draws it: its runs of text in its row (the row's
// other cells left out) read in order give the name with its words whole
// (a line breaks at a blank or after a hyphen), and each run lies inside
// the list and inside its row, on no other text of the row.
void checkNamesDrawnWhole(QAbstractItemView* view, int nameColumn, const QString& where) {
    QCoreApplication::processEvents();
    QAbstractItemModel* model = view->model();
    const QRectF inside(view->viewport()->rect());
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, nameColumn).data().toString();
        if (name.isEmpty()) continue;
        // The row into the list's view.
        QScrollBar* bar = view->verticalScrollBar();
        for (bar->setValue(0);
             view->visualRect(model->index(r, nameColumn)).bottom() >= view->viewport()->height() &&
             bar->value() < bar->maximum();)
            bar->setValue(bar->value() + 1);
        QRect row;
        QStringList others;
        for (int c = 0; c < model->columnCount(); ++c) {
            row |= view->visualRect(model->index(r, c));
            if (c != nameColumn) others << model->index(r, c).data().toString();
        }
        row.setLeft(0);
        row.setRight(view->viewport()->width() - 1);
        TextRecordingDevice device(view->viewport()->size());
        view->viewport()->render(&device);
        QList<DrawnText> runs, rest;
        for (const DrawnText& t : device.engine.drawn) {
            if (!QRectF(row).contains(t.rect.center())) continue;
            (others.contains(t.text) ? rest : runs) << t;
        }
        std::sort(runs.begin(), runs.end(), [](const DrawnText& a, const DrawnText& b) {
            return a.rect.top() + 2 < b.rect.top() ||
                   (std::abs(a.rect.top() - b.rect.top()) <= 2 && a.rect.left() < b.rect.left());
        });
        QString read;
        QStringList lines;
        for (const DrawnText& t : runs) {
            const QString line = t.text.trimmed();
            if (!read.isEmpty() && !read.endsWith('-')) read += ' ';
            read += line;
            lines << line;
        }
        QVERIFY2(read == name.simplified(),
                 qPrintable(QStringLiteral("%1: \"%2\" drawn as \"%3\"").arg(where, name, lines.join('|'))));
        for (const DrawnText& t : runs) {
            QVERIFY2(inside.contains(t.rect.adjusted(0, 1, 0, -1)) && row.top() <= t.rect.top() + 1 &&
                         t.rect.bottom() <= row.bottom() + 2,
                     qPrintable(QStringLiteral(
                                    "%1: \"%2\" of \"%3\" at %4,%5 %6x%7 outside its row %8..%9 in %10x%11")
                                    .arg(where, t.text, name)
                                    .arg(t.rect.x())
                                    .arg(t.rect.y())
                                    .arg(t.rect.width())
                                    .arg(t.rect.height())
                                    .arg(row.top())
                                    .arg(row.bottom())
                                    .arg(inside.width())
                                    .arg(inside.height())));
            for (const DrawnText& o : rest)
                QVERIFY2(!t.rect.adjusted(1, 1, -1, -1).intersects(o.rect),
                         qPrintable(QStringLiteral("%1: \"%2\" drawn on \"%3\"").arg(where, t.text, o.text)));
        }
    }
}

// Every header with a text reads whole (but that of the name column, which
// gives way to the amounts).
void checkHeadersWhole(QHeaderView* header, QAbstractItemModel* model, const QString& where,
                       int nameColumn = -1) {
    const QFontMetrics fm(header->font());
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || c == nameColumn) continue;
        const QString t = model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(
            t.isEmpty() || fm.horizontalAdvance(t) + 8 <= header->sectionSize(c),
            qPrintable(
                QStringLiteral("%1: header \"%2\" in %3 pixels").arg(where, t).arg(header->sectionSize(c))));
    }
}

// The article keys at 800x600 keep at least the caption size their keys of
// 1024x768 have, made smaller by 800/1024 (to the fitting's half points,
// less two steps), and break no word of the menu.
void checkKeysReadableAt800(const QList<TouchButton*>& keys, int columns, int rows, const QString& where) {
    PosLayoutInput in;
    in.screenWidthPx = 1024;
    in.screenHeightPx = 768;
    const KeyGrid grid =
        computeArticleKeys(computePosScreenLayout(in).order.pbCat1Prod.size(), columns, rows, 0);
    const QSize at1024 = twipsToPixels(grid.keys.value(0)).size();
    int seen = 0;
    for (TouchButton* k : keys) {
        if (!k->isVisible() || k->text().isEmpty()) continue;
        ++seen;
        TouchButton probe(k->text());
        probe.setFontSize(intKassenBtnFont);
        probe.resize(at1024);
        // The half-point size the fitting takes at or below the scaled size,
        // less two steps (the narrow screen's fixed margins take a few
        // pixels more from the keys than the scaling does).
        const double floor = std::floor(probe.captionFit().font.pointSizeF() * 800 / 1024 * 2) / 2 - 1;
        const KeyCaptionFit fit = k->captionFit();
        QVERIFY2(fit.font.pointSizeF() >= floor,
                 qPrintable(QStringLiteral("%1: %2 at %3 points, less than %4")
                                .arg(where, nameOf(k))
                                .arg(fit.font.pointSizeF())
                                .arg(floor)));
        if (k->text() != kLongName)
            for (const QString& line : fit.lines)
                QVERIFY2(!line.endsWith('-') || k->text().contains(line),
                         qPrintable(where + ": " + nameOf(k) + " breaks a word: " + fit.lines.join('|')));
    }
    QVERIFY2(seen > 0, qPrintable(where));
}

void checkScreen(QWidget* window, const QString& where) {
    checkKeysWhole(window, where);
    if (QTest::currentTestFailed()) return;
    checkNoOverlap(window, where);
}

} // namespace

void TestScreenCaptions::wholeAtEveryScreenSize_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestScreenCaptions::wholeAtEveryScreenSize() {
    QFETCH(QSize, screen);
    g_screen = screen;
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeTestStaff().isEmpty());
    setSetting("GLOBAL", "Status", "0");
    strLanguage = "german";
    intKassenStatus = 0;
    intKassenBtnFont = 14;
    intKassenTextFont = 14;
    intKassenFormFont = 12;
    applyColorScheme(1);
    // A long article name on a key of the demo menu, at a price of four digits.
    fx.exec("UPDATE tbl_artikel SET ProdName = ?, Price = 1234.5 WHERE PLU = '0203'", {kLongName});
    // Keys coloured by the menu: a dark category and a dark article under
    // the black captions of the scheme.
    fx.exec("UPDATE tbl_kategorien SET Catcolor = ? WHERE Catname = 'Hauptgerichte'", {0x202020});
    fx.exec("UPDATE tbl_artikel SET ProdColor = ? WHERE PLU = '0201'", {0x404040});

    // The login with both pads open.
    Login* login = showLoginAt(screen);
    QVERIFY(login);
    if (login->pbBKey()->isHidden()) login->cmdKey_Click();
    QVERIFY(login->pbBKey()->isVisible());
    checkScreen(login, "login");
    if (QTest::currentTestFailed()) return;

    frmMain* m = logIn(login, "anna");
    QVERIFY(m);
    PosScreenCloser closeScreens{m};
    // Tables held by another waiter and by another till show who holds them
    // on a second line.
    fx.exec("UPDATE tbl_personal SET Login = 'Servicekraft' WHERE PersonalID = 17");
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (901, 2, 0, 17, 1, 1, 1)");
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (902, 3, 0, 17, 1, 1, 2)");
    m->setScreenLayout(screen);
    m->showTischplan();
    {
        TischLabel* held = m->findChild<TischLabel*>("lblSTische_1");
        QVERIFY(held && held->isVisible());
        QVERIFY2(held->text().endsWith(" Bediener: Servicekraft"), qPrintable(held->text()));
        QVERIFY(m->findChild<TischLabel*>("lblSTische_2")->text().endsWith(" Kasse: 2"));
        // As drawn: no stroke of the caption runs into the label's sides
        // (a label that centres and clips its text shows "ediener: Servi").
        for (int i : {0, 1, 2}) {
            TischLabel* l = m->findChild<TischLabel*>(QStringLiteral("lblSTische_%1").arg(i));
            const QImage img = l->grab().toImage();
            const QRgb back = l->palette().color(QPalette::Window).rgb();
            for (int x : {1, img.width() - 2})
                for (int y = 1; y < img.height() - 1; ++y)
                    QVERIFY2(img.pixel(x, y) == back,
                             qPrintable(QStringLiteral("table plan: %1 drawn into its side at %2,%3")
                                            .arg(nameOf(l))
                                            .arg(x)
                                            .arg(y)));
        }
    }
    checkScreen(m, "table plan");
    if (QTest::currentTestFailed()) return;

    // Table 5: the food screen, the main courses with the long name, and the
    // order list with a line of four-digit amounts.
    m->selectTisch(5);
    OrderPanel* e = m->orderPanel();
    QVERIFY(e->isVisible());
    checkScreen(m, "food screen");
    if (QTest::currentTestFailed()) return;
    // The keys beside the order list lie whole on their panels, borders
    // included ("▲" and "Storno" ended past the panel's edge).
    for (QWidget* panel : {e->findChild<QWidget*>("pb10Key"), e->findChild<QWidget*>("pbButton1")}) {
        QVERIFY(panel);
        for (TouchButton* k : panel->findChildren<TouchButton*>())
            if (k->isVisible())
                QVERIFY2(panel->rect().contains(k->geometry()),
                         qPrintable(QStringLiteral("food screen: %1 %2 wide past its panel of %3")
                                        .arg(nameOf(k))
                                        .arg(k->geometry().right() + 1)
                                        .arg(panel->width())));
    }
    {
        // The free-article entry: fields a finger hits and wide enough for
        // an amount, captions at a readable size.
        QTest::mouseClick(e->findChild<TouchButton*>("cmdFreiProd"), Qt::LeftButton);
        PosKeyboard* kb = e->picBoxKeyboard();
        QVERIFY(kb->isVisible());
        checkScreen(m, "free article");
        if (QTest::currentTestFailed()) return;
        for (QLineEdit* f : {kb->txtWare(), kb->txtMenge(), kb->txtPreis()})
            QVERIFY2(f->width() >= 100 && f->height() >= 36, qPrintable("free article: " + nameOf(f)));
        for (TouchButton* k : {kb->cmdOAWare(), kb->cmdOAMenge(), kb->cmdOAPreis(), kb->cmdMwst()})
            QVERIFY2(k->captionFit().font.pointSizeF() >= intKassenBtnFont * 800.0 / 1024 - 0.5,
                     qPrintable(QStringLiteral("free article: %1 at %2 points")
                                    .arg(nameOf(k))
                                    .arg(k->captionFit().font.pointSizeF())));
        QTest::mouseClick(kb->cmdSonstigeExit(), Qt::LeftButton);
        QVERIFY(!kb->isVisible());
    }
    TouchButton* mains = nullptr;
    for (TouchButton* k : e->categoryKeys())
        if (k->isVisible() && k->text() == QStringLiteral("Hauptgerichte")) mains = k;
    QVERIFY(mains);
    QTest::mouseClick(mains, Qt::LeftButton);
    TouchButton* longKey = nullptr;
    for (TouchButton* k : e->articleKeys())
        if (k->isVisible() && k->text() == kLongName) longKey = k;
    QVERIFY2(longKey, "the long article has a key");
    fx.addOrderLine(m->lngBonNr, "0203", kLongName, 1234.5, 1, 7.7, 2.5);
    fx.addOrderLine(m->lngBonNr, "0203", kLongName, 1234.5, 12, 7.7, 2.5);
    fx.addOrderLine(m->lngBonNr, "0201", "Wiener Schnitzel mit Pommes frites", 32, 1, 7.7, 2.5);
    fx.addOrderLine(m->lngBonNr, "2301", "Tee", 4.5, 1, 7.7, 2.5);
    fx.addOrderLine(m->lngBonNr, "0202", kZuercher, 38.5, 1, 7.7, 2.5);
    // Six articles of two words each, and a line sent to the kitchen whose
    // number has three digits.
    const QStringList twoWords = {"Wiener Schnitzel", "Spaghetti Bolognese", "Zürcher Geschnetzeltes",
                                  "Gemischter Salat", "Kartoffel Suppe",     "Pfeffer Steak"};
    for (const QString& name : twoWords)
        fx.addOrderLine(m->lngBonNr, "0201", name, 14.5, 1, 7.7, 2.5);
    fx.exec("UPDATE tbl_temp SET ID = 999, tpBestellPrint = 1 WHERE tpProdName = 'Tee'");
    m->postCommand("start");
    QCOMPARE(e->LvWare()->topLevelItemCount(), 11);
    checkScreen(m, "article keys");
    if (QTest::currentTestFailed()) return;
    if (screen == QSize(800, 600)) {
        checkKeysReadableAt800(e->articleKeys(), 4, 7, "article keys");
        if (QTest::currentTestFailed()) return;
    }
    {
        QTreeWidget* lv = e->LvWare();
        const QFontMetrics fm(lv->font());
        for (int r = 0; r < lv->topLevelItemCount(); ++r)
            for (int c : {wareCol::Menge, wareCol::Betrag}) {
                const QString t = lv->topLevelItem(r)->text(c);
                QVERIFY2(
                    cellWhole(fm, t, lv->columnWidth(c)),
                    qPrintable(
                        QStringLiteral("order list: \"%1\" in %2 pixels").arg(t).arg(lv->columnWidth(c))));
            }
        QCOMPARE(lv->topLevelItem(1)->text(wareCol::Betrag), QStringLiteral("14.814,00"));
        // Line numbers read whole beside the printer picture.
        bool sawNumber999 = false;
        for (int r = 0; r < lv->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = lv->topLevelItem(r);
            const int picture = item->icon(wareCol::ID).isNull() ? 0
                                : lv->iconSize().isValid()       ? lv->iconSize().width()
                                                                 : 16;
            sawNumber999 = sawNumber999 || (item->text(wareCol::ID) == "999" && picture > 0);
            QVERIFY2(cellWhole(fm, item->text(wareCol::ID), lv->columnWidth(wareCol::ID) - picture - 4),
                     qPrintable(QStringLiteral("order list: line number \"%1\" in %2 pixels")
                                    .arg(item->text(wareCol::ID))
                                    .arg(lv->columnWidth(wareCol::ID))));
        }
        QVERIFY(sawNumber999);
        // Seat and course columns that no line fills leave their room to the
        // names.
        QVERIFY(lv->isColumnHidden(wareCol::Sitz) || lv->columnWidth(wareCol::Sitz) == 0);
        QVERIFY(lv->isColumnHidden(wareCol::Gang) || lv->columnWidth(wareCol::Gang) == 0);
    }
    // Every line with a seat and a course (both columns are shown by
    // default), a seat of two digits among them.
    fx.exec("UPDATE tbl_temp SET tpSitzplatz = '2', tpGang = '1' WHERE tpBonID = ?", {m->lngBonNr});
    fx.exec("UPDATE tbl_temp SET tpSitzplatz = '12', tpGang = '2' WHERE tpProdName = 'Tee'");
    m->postCommand("start");
    QCOMPARE(e->LvWare()->topLevelItemCount(), 11);
    {
        QTreeWidget* lv = e->LvWare();
        const QFontMetrics fm(lv->font());
        QVERIFY(!lv->isColumnHidden(wareCol::Sitz) && !lv->isColumnHidden(wareCol::Gang));
        for (int r = 0; r < lv->topLevelItemCount(); ++r)
            for (int c : {wareCol::Sitz, wareCol::Gang, wareCol::Menge, wareCol::Betrag}) {
                const QString t = lv->topLevelItem(r)->text(c);
                QVERIFY2(!t.isEmpty() || c == wareCol::Menge, qPrintable(QString::number(c)));
                QVERIFY2(
                    cellWhole(fm, t, lv->columnWidth(c)),
                    qPrintable(
                        QStringLiteral("order list: \"%1\" in %2 pixels").arg(t).arg(lv->columnWidth(c))));
            }
        // The names read whole, broken at blanks only, where the list draws
        // them.
        checkNamesDrawnWhole(lv, wareCol::Name, "order list");
        if (QTest::currentTestFailed()) return;
        // The six two-word articles fit the list at once.
        int twoWordHeight = 0;
        for (int r = 0; r < lv->topLevelItemCount(); ++r)
            if (twoWords.contains(lv->topLevelItem(r)->text(wareCol::Name)))
                twoWordHeight += lv->visualItemRect(lv->topLevelItem(r)).height();
        QVERIFY2(twoWordHeight <= lv->viewport()->height(),
                 qPrintable(QStringLiteral("order list: six two-word articles take %1 of %2 pixels")
                                .arg(twoWordHeight)
                                .arg(lv->viewport()->height())));
        checkHeadersWhole(lv->header(), lv->model(), "order list", wareCol::Name);
        if (QTest::currentTestFailed()) return;
        // A list of one-line names shows eleven lines even at 800x600.
        const int lineHeight = QFontMetrics(lv->font()).height() + 4; // a one-line row
        QVERIFY2(lv->viewport()->height() / lineHeight >= 11,
                 qPrintable(QStringLiteral("order list: %1 rows of %2 pixels in %3")
                                .arg(lv->viewport()->height() / lineHeight)
                                .arg(lineHeight)
                                .arg(lv->viewport()->height())));
        // The columns keep the list's total width.
        int total = 0;
        for (int c = 0; c < lv->columnCount(); ++c)
            if (!lv->isColumnHidden(c)) total += lv->columnWidth(c);
        QVERIFY(total <= lv->width());
    }

    // The function screen.
    m->btnPic5_Click();
    QVERIFY(m->functionPanel()->isVisible());
    checkScreen(m, "function screen");
    if (QTest::currentTestFailed()) return;
    {
        // The bill list of a day without bills: its headers whole, and
        // "Keine Daten" in one cell that holds it.
        auto* bills = m->functionPanel()->findChild<QTreeWidget*>("lvRechList");
        QVERIFY(bills && bills->isVisible());
        QCOMPARE(bills->topLevelItemCount(), 1);
        QCOMPARE(bills->topLevelItem(0)->text(2), QStringLiteral("Keine Daten"));
        QVERIFY(bills->topLevelItem(0)->text(1).isEmpty());
        QVERIFY2(QFontMetrics(bills->font()).horizontalAdvance("Keine Daten") + 8 <= bills->columnWidth(2),
                 "bill list: \"Keine Daten\" cut");
        checkHeadersWhole(bills->header(), bills->model(), "bill list");
        if (QTest::currentTestFailed()) return;
        checkHeadersWhole(m->functionPanel()->findChild<QTreeWidget*>("lvSWare")->header(),
                          m->functionPanel()->findChild<QTreeWidget*>("lvSWare")->model(), "bill lines");
        if (QTest::currentTestFailed()) return;
    }
    {
        // Reservations: every column named, the name whole, the end within
        // the list; a time list opens at the first time from now on.
        const ReservationEntry evening{4,
                                       QDate::currentDate().addDays(1).toString("dd.MM.yyyy"),
                                       "19:00",
                                       "22:30",
                                       "Familie Mustermann-Oberhuber",
                                       ""};
        QCOMPARE(int(saveReservation(objConn(), evening, "181", 1).status), int(ReservationSave::Saved));
        QTest::mouseClick(m->functionPanel()->button("cmdTischReservieren"), Qt::LeftButton);
        auto* panel = m->functionPanel()->findChild<ReservationPanel*>();
        QVERIFY(panel && panel->isVisible());
        checkScreen(m, "reservations");
        if (QTest::currentTestFailed()) return;
        QTreeWidget* list = panel->LvTischReserve;
        QCOMPARE(list->topLevelItemCount(), 1);
        for (int c = 0; c < list->columnCount(); ++c)
            QVERIFY2(!list->headerItem()->text(c).isEmpty(), qPrintable(QStringLiteral("column %1").arg(c)));
        checkHeadersWhole(list->header(), list->model(), "reservations");
        if (QTest::currentTestFailed()) return;
        checkNamesDrawnWhole(list, 3, "reservations");
        if (QTest::currentTestFailed()) return;
        for (int c = 0; c < list->columnCount(); ++c) {
            const QRect cell = list->visualRect(list->model()->index(0, c));
            QVERIFY2(
                list->viewport()->rect().contains(cell),
                qPrintable(
                    QStringLiteral("reservations: \"%1\" off the list").arg(list->topLevelItem(0)->text(c))));
        }
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("22:30"));
        for (QComboBox* times : {panel->ComboReservierenVon, panel->ComboReservierenBis}) {
            const int expected = reservationTimeIndexFrom(QTime::currentTime());
            times->showPopup();
            QCoreApplication::processEvents();
            const QModelIndex at = times->view()->currentIndex();
            const int shown = at.row();
            times->hidePopup();
            // A minute may pass between the two readings of the clock.
            QVERIFY2(shown == expected || shown == expected + 1, qPrintable(times->objectName()));
            QCOMPARE(times->currentIndex(), -1); // opening chose no time
        }
        // A chosen start and end read whole in their boxes ("09:0" before).
        for (QComboBox* times : {panel->ComboReservierenVon, panel->ComboReservierenBis}) {
            QStyleOptionComboBox opt;
            opt.initFrom(times);
            opt.editable = times->isEditable();
            const QRect field = times->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                               QStyle::SC_ComboBoxEditField, times);
            for (int i = 0; i < times->count(); ++i)
                QVERIFY2(QFontMetrics(times->font()).horizontalAdvance(times->itemText(i)) <= field.width(),
                         qPrintable(QStringLiteral("reservations: \"%1\" in %2 pixels of %3")
                                        .arg(times->itemText(i))
                                        .arg(field.width())
                                        .arg(nameOf(times))));
        }
    }

    // The payment dialog on the table's order.
    m->selectTisch(5);
    m->btnPic6_Click();
    QPointer<frmOrderSplitt2> dlg =
        qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
    QVERIFY(dlg);
    QVERIFY(dlg->loaded());
    checkScreen(dlg, "payment dialog");
    if (QTest::currentTestFailed()) return;
    // The dialog stacks no screens: none of its keys lies under a panel (the
    // payment methods over the talon keys), and its hint reads whole.
    for (QPushButton* k : dlg->findChildren<QPushButton*>()) {
        if (!k->isVisible()) continue;
        QVERIFY2(seenRegion(k) == QRegion(seenRect(k)) && seenRect(k).size() == k->size(),
                 qPrintable("payment dialog: " + nameOf(k) + " is covered"));
    }
    {
        QLabel* hint = dlg->findChild<QLabel*>("lblTischSplitten");
        QVERIFY(hint && hint->isVisible());
        QVERIFY2(QFontMetrics(hint->font()).horizontalAdvance(hint->text()) <= hint->contentsRect().width(),
                 qPrintable("payment dialog: " + nameOf(hint)));
    }
    // Total, cash, tip and change each have a whole caption right above them.
    for (const auto& [captionName, fieldName] :
         {std::pair{"lblCaptionTotal", "lblTotal"}, std::pair{"lblCaptionBar", "txtBar"},
          std::pair{"lblCaptionTrinkgeld", "txtTrinkgeld"}, std::pair{"lblCaptionRest", "lblRest"}}) {
        auto* caption = dlg->findChild<QLabel*>(captionName);
        QWidget* field = dlg->findChild<QWidget*>(fieldName);
        QVERIFY2(caption && field && caption->isVisible(), captionName);
        QVERIFY2(caption->geometry().bottom() < field->geometry().top() &&
                     caption->geometry().left() == field->geometry().left(),
                 qPrintable("payment dialog: " + nameOf(caption)));
        QVERIFY2(QFontMetrics(caption->font()).horizontalAdvance(caption->text()) <= caption->width() &&
                     QFontMetrics(caption->font()).height() <= caption->height(),
                 qPrintable("payment dialog: " + nameOf(caption)));
    }
    QTableWidget* grid = dlg->MSFlexDefault;
    const QFontMetrics fm(grid->font());
    bool sawLongPrice = false;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : {int(paygrid::Anzahl), int(paygrid::Preis)}) {
            const QString t = grid->item(r, c) ? grid->item(r, c)->text() : QString();
            sawLongPrice = sawLongPrice || t == QStringLiteral("1.234,50");
            QVERIFY2(
                cellWhole(fm, t, grid->columnWidth(c)),
                qPrintable(
                    QStringLiteral("payment grid: \"%1\" in %2 pixels").arg(t).arg(grid->columnWidth(c))));
        }
    QVERIFY(sawLongPrice);
    // Seat and course read whole beside names that break at blanks only, as
    // in the order list.
    bool sawZuercher = false;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString name = grid->item(r, paygrid::Name) ? grid->item(r, paygrid::Name)->text() : QString();
        if (name.isEmpty()) continue;
        sawZuercher = sawZuercher || name == kZuercher;
        for (int c : {int(paygrid::Sitz), int(paygrid::Gang)}) {
            const QString t = grid->item(r, c) ? grid->item(r, c)->text() : QString();
            QVERIFY2(!t.isEmpty() && !grid->isColumnHidden(c) && cellWhole(fm, t, grid->columnWidth(c)),
                     qPrintable(QStringLiteral("payment grid: \"%1\" in %2 pixels of column %3")
                                    .arg(t)
                                    .arg(grid->columnWidth(c))
                                    .arg(c)));
        }
    }
    QVERIFY(sawZuercher);
    checkNamesDrawnWhole(grid, paygrid::Name, "payment grid");
    if (QTest::currentTestFailed()) return;
    checkHeadersWhole(grid->horizontalHeader(), grid->model(), "payment grid", paygrid::Name);
    if (QTest::currentTestFailed()) return;
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The move dialog on the same order: its list as the order list, names
    // whole beside seat and course, the price clear of the scroll bar.
    m->selectTisch(5);
    m->runOrderKey(posactions::TischUmbuchen);
    QWidget* move = findTopLevelWindow(poswindows::MoveDialog);
    QVERIFY(move);
    auto* moveGrid = move->findChild<QTableWidget*>("MSFlexDefault");
    QVERIFY(moveGrid && moveGrid->rowCount() > 0);
    const QFontMetrics mfm(moveGrid->font());
    bool moveSawZuercher = false;
    for (int r = 0; r < moveGrid->rowCount(); ++r) {
        const QString name =
            moveGrid->item(r, splitgrid::Name) ? moveGrid->item(r, splitgrid::Name)->text() : "";
        moveSawZuercher = moveSawZuercher || name == kZuercher;
        for (int c :
             {int(splitgrid::Sitz), int(splitgrid::Gang), int(splitgrid::Anzahl), int(splitgrid::Preis)}) {
            const QString t = moveGrid->item(r, c) ? moveGrid->item(r, c)->text() : QString();
            QVERIFY2(t.isEmpty() ||
                         (!moveGrid->isColumnHidden(c) && cellWhole(mfm, t, moveGrid->columnWidth(c))),
                     qPrintable(QStringLiteral("move dialog: \"%1\" in %2 pixels of column %3")
                                    .arg(t)
                                    .arg(moveGrid->columnWidth(c))
                                    .arg(c)));
        }
    }
    QVERIFY(moveSawZuercher);
    checkNamesDrawnWhole(moveGrid, splitgrid::Name, "move dialog");
    if (QTest::currentTestFailed()) return;
    checkHeadersWhole(moveGrid->horizontalHeader(), moveGrid->model(), "move dialog", splitgrid::Name);
    if (QTest::currentTestFailed()) return;
    {
        int total = 0;
        for (int c = 0; c < moveGrid->columnCount(); ++c)
            if (!moveGrid->isColumnHidden(c)) total += moveGrid->columnWidth(c);
        const int room = moveGrid->width() - 2 * moveGrid->frameWidth() -
                         moveGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, moveGrid);
        QVERIFY2(total <= room,
                 qPrintable(QStringLiteral("move dialog: columns %1 of %2 pixels").arg(total).arg(room)));
    }
    move->close();
}

void TestScreenCaptions::officeInsideTheScreen_data() {
    wholeAtEveryScreenSize_data();
}

// The back office on a screen of each size: after each page has been opened
// once, every window of the program lies inside the screen, and the cash
// closings' list with no closing shows its message whole across the row.
void TestScreenCaptions::officeInsideTheScreen() {
    QFETCH(QSize, screen);
    if (QGuiApplication::primaryScreen()->size() != screen) {
        // The window system's screen is the one the window measures itself
        // against: run this case once more on an offscreen screen of that size.
        QTemporaryDir dir;
        QFile config(dir.filePath("screen.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            QStringLiteral(R"({"screens": [{"name": "till", "x": 0, "y": 0, "width": %1, "height": %2,
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(screen.width())
                .arg(screen.height())
                .toUtf8());
        config.close();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("officeInsideTheScreen:%1").arg(QTest::currentDataTag())});
        QVERIFY(run.waitForFinished(300000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains("PASS   : TestScreenCaptions::officeInsideTheScreen"), qPrintable(output));
        return;
    }
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeTestStaff().isEmpty());
    strLanguage = "german";
    intKassenStatus = 0;
    intKassenID = 1;
    strKellnerID = "181";
    // No way out of the program while the pages are walked.
    OfficeNavigation& nav = officeNavigation();
    const OfficeNavigation saved = nav;
    nav.showPosScreen = nav.showSplash = nav.closeSplash = nav.endProgramWithBackupOffer = nav.backupOnly =
        nav.quitProgram = nav.showDatabaseSettings = nav.sendLeaveMessage = [] {};
    nav.countOpenTables = [] { return 0; };
    MsgBoxAnswerer answers(QList<int>(500, 1));

    // Targets of the receipt printer and the drawer as long file paths.
    const QString longTarget =
        QStringLiteral("file:%1/kasse-geraete/kassenlade-theke-links/drawer.bin").arg(QDir::tempPath());
    setSetting("DRUCKER", "BonPrinter", longTarget);
    setSetting("DRUCKER", "CashDrawComp", longTarget);
    QPointer<of_mdiMain> office = new of_mdiMain;
    office->show();
    QVERIFY(QTest::qWaitForWindowExposed(office));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int code : officePageCodes()) {
        office->openOfficePage(code);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(office);
        const QString page = officePageInfo(code).formName;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || (w->windowFlags() & Qt::Popup) == Qt::Popup) continue;
            QVERIFY2(area.contains(w->frameGeometry()),
                     qPrintable(QStringLiteral("after %1: %2 at %3,%4 %5x%6 past the screen %7x%8")
                                    .arg(page, w->objectName())
                                    .arg(w->frameGeometry().x())
                                    .arg(w->frameGeometry().y())
                                    .arg(w->frameGeometry().width())
                                    .arg(w->frameGeometry().height())
                                    .arg(area.width())
                                    .arg(area.height())));
        }
        // On the page: every key within the page's width (the page scrolls
        // where it is larger than the window) and wide enough for its text.
        QWidget* pageArea = office->findChild<QWidget*>("officeClientArea");
        QVERIFY(pageArea);
        for (QPushButton* b : pageArea->findChildren<QPushButton*>()) {
            if (!b->isVisible() || b->text().isEmpty() || b->text().contains('\n') ||
                qobject_cast<TouchButton*>(b))
                continue;
            const QRect inPage(b->mapTo(pageArea, QPoint(0, 0)), b->size());
            QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 6 <= b->width() &&
                         inPage.right() < pageArea->width(),
                     qPrintable(QStringLiteral("%1: key \"%2\" %3x%4 at %5 of a page %6 wide")
                                    .arg(page, b->text())
                                    .arg(b->width())
                                    .arg(b->height())
                                    .arg(inPage.x())
                                    .arg(pageArea->width())));
        }
        QStringList barFaults;
        // A report's bar: captions, keys, lists and fields at a readable size,
        // each showing its whole text (a list its chosen entry).
        for (QWidget* bar : pageArea->findChildren<QWidget*>("pbLeiste2")) {
            if (!bar->isVisible()) continue;
            for (QWidget* w : bar->findChildren<QWidget*>()) {
                if (!w->isVisible() || (!isControl(w) && !qobject_cast<QComboBox*>(w))) continue;
                QString text;
                int room = w->width();
                if (auto* l = qobject_cast<QLabel*>(w)) {
                    text = l->text();
                    room = l->contentsRect().width();
                } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                    text = b->text();
                    room = w->width() - 6;
                } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                    text = c->currentText();
                    QStyleOptionComboBox opt;
                    opt.initFrom(c);
                    opt.editable = c->isEditable();
                    room = c->style()
                               ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c)
                               .width();
                } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                    text = e->text();
                    room = w->width() - 8;
                }
                const QString what = QStringLiteral("%1: \"%2\" at %3 points in %4 of %5 pixels")
                                         .arg(page, text)
                                         .arg(w->font().pointSizeF())
                                         .arg(room)
                                         .arg(QFontMetrics(w->font()).horizontalAdvance(text));
                if (w->font().pointSizeF() < kMinCaptionPoints ||
                    QFontMetrics(w->font()).horizontalAdvance(text) > room)
                    barFaults << what;
            }
        }
        QVERIFY2(barFaults.isEmpty(), qPrintable(barFaults.join("; ")));
        // Column titles read whole.
        QStringList titleFaults;
        for (QTreeView* list : pageArea->findChildren<QTreeView*>()) {
            if (!list->isVisible() || list->isHeaderHidden()) continue;
            QHeaderView* header = list->header();
            const QFontMetrics fm(header->font());
            for (int c = 0; c < header->count(); ++c) {
                const QString t = list->model()->headerData(c, Qt::Horizontal).toString();
                if (header->isSectionHidden(c) || t.isEmpty()) continue;
                if (fm.horizontalAdvance(t) + 8 > header->sectionSize(c))
                    titleFaults
                        << QStringLiteral("%1: \"%2\" in %3 pixels").arg(page, t).arg(header->sectionSize(c));
            }
        }
        QVERIFY2(titleFaults.isEmpty(), qPrintable(titleFaults.join("; ")));
        // The start page's turnover panel ("Gesamt - Abrechnung") ends
        // within the page.
        if (code == OfficePage::Start) {
            QWidget* turnover = pageArea->findChild<QWidget*>("pbUmsatz");
            QVERIFY(turnover);
            const QRect inPage(turnover->mapTo(pageArea, QPoint(0, 0)), turnover->size());
            QVERIFY2(inPage.right() < pageArea->width(),
                     qPrintable(QStringLiteral("turnover panel ends at %1 of a page %2 wide")
                                    .arg(inPage.right())
                                    .arg(pageArea->width())));
        }
        if (code == OfficePage::Hardware) {
            // The printers' and the drawer's targets read whole in their fields.
            int seen = 0;
            for (QComboBox* c : pageArea->findChildren<QComboBox*>()) {
                if (!c->isVisible() || !c->isEditable()) continue;
                seen += c->currentText() == longTarget;
                QVERIFY2(QFontMetrics(c->lineEdit()->font()).horizontalAdvance(c->currentText()) + 4 <=
                             c->lineEdit()->width(),
                         qPrintable(QStringLiteral("%1: %2 shows \"%3\" in %4 pixels")
                                        .arg(page, c->objectName(), c->currentText())
                                        .arg(c->lineEdit()->width())));
            }
            QCOMPARE(seen, 2);
        }
        if (code == OfficePage::ZClosings) {
            auto* closings = office->findChild<ReportListView*>("lvZab");
            QVERIFY(closings && closings->isVisible());
            QCOMPARE(closings->reportModel()->count(), 1);
            const QString message = closings->reportModel()->cell(0, 2);
            QVERIFY(message.startsWith("Keine Z-Abschl"));
            QVERIFY(closings->isFirstColumnSpanned(0, {}));
            QCOMPARE(closings->model()->index(0, 0).data().toString(), message);
            QVERIFY2(QFontMetrics(closings->font()).horizontalAdvance(message) + 8 <=
                         closings->visualRect(closings->model()->index(0, 0)).width(),
                     qPrintable(message));
        }
    }
    delete office;
    nav = saved;
}

QTEST_MAIN(TestScreenCaptions)
#include "tst_screencaptions.moc"
