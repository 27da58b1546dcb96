/*
 * Computes where the parts of the POS screen stand, as plain rectangles in twips, without touching
 * a widget. computePosScreenLayout first settles the main frame's size, takes the scale from it,
 * and then derives the work area, the order panel, the keyboard and the function panel, each from
 * results before it. The key grids, the cash keypad and the list columns are separate calculations
 * for panels whose size or scale is already known. Most rectangles count from the corner of the
 * panel that holds them. twipsToPixels is the last step, so rounding to pixels does not build up
 * through the calculation.
 */
#include "pos/poslayout.h"

#include "core/convert.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace poslayout {

// Gives the grids one whole key size in twips, shared by their cells, instead of a fraction that
// differs from key to key.
double nearest(double value) {
    return vbRound(value, 0);
}

} // namespace poslayout

using namespace poslayout;

namespace {

// Integer division of the original: both sides whole, truncated towards zero.
int intDiv(int a, int b) {
    return a / b;
}
// Mod of the original: the sign follows the dividend.
int intMod(int a, int b) {
    // computeArticleKeys relies on the sign: with 4 columns intMod(-1, 4) is -1 while intDiv(-1,
    // 4) is 0, which puts key 0 one column left of the grid in the first row.
    return a % b;
}

// Only the left edge follows from r; the top is passed in, so a key can start a row at another
// height. QRectF's right() and bottom() are exact sums, without the one-pixel offset of QRect.
QRectF rightOf(const QRectF& r, double gap, double top, double width, double height) {
    return QRectF(r.left() + r.width() + gap, top, width, height);
}

// Fixed twips that do not follow the screen's scale. The picture keys are 1200 high at steps of
// 1290, which leaves 90 between them; the array sets their order from top to bottom, with btnPic6
// above btnPic5.
NavigationLayout navigationLayout() {
    NavigationLayout n;
    const double tops[] = {960, 2250, 3540, 4830, 6120, 7410};
    QRectF* buttons[] = {&n.btnPic1, &n.btnPic2, &n.btnPic3, &n.btnPic6, &n.btnPic5, &n.btnPicExit};
    for (int i = 0; i < 6; ++i)
        *buttons[i] = QRectF(120, tops[i], 1230, 1200);
    n.btnOffice = QRectF(2700, 60, 1575, 855);
    n.btnLogoff = QRectF(4320, 60, 1575, 855);
    n.lblBediener = QRectF(120, 60, 2655, 255);
    n.lblTisch = QRectF(120, 330, 2535, 495);
    n.txtTotal = QRectF(9240, 120, 2655, 615);
    n.txtHiddenKey = QRectF(9765, 120, 135, 285);
    return n;
}

// `os` scales the order list and the keys around it: the screen's scale,
// or below 1024 pixels the frame's share of 1024, so that the article keys
// keep their share of the screen and their captions a readable size.
OrderScreenLayout orderScreenLayout(const QSizeF& m2, double s, double os, int artikelPosition,
                                    bool smallFrame) {
    // The left column is stacked from the list downwards. The list gives up 1665 and 2490 times
    // os, exactly the heights of Picture2 and the key panels, so Picture2 ends on the panel's
    // bottom edge.
    OrderScreenLayout o;
    o.LvWare = QRectF(0, 0, 5130 * os, m2.height() - 1665 * os - 2490 * os);
    o.pb10Key = QRectF(0, o.LvWare.height(), o.LvWare.width() / 2, 2490 * os);
    o.pbButton1 = QRectF(o.pb10Key.right(), o.pb10Key.top(), o.LvWare.width() / 2, 2490 * os);
    o.Picture2 = QRectF(0, o.pb10Key.bottom(), o.LvWare.width(), 1665 * os);

    const double catLeft = o.LvWare.width();
    const double catWidth = m2.width() - o.LvWare.width();
    // With artikelPosition set, categories and articles stand one above the other, each with half
    // the height over the menu. Otherwise both get the same rectangle, so only one of them can be
    // seen at a time.
    if (artikelPosition != 0) {
        const double h = (m2.height() - o.Picture2.height() / 2) / 2;
        o.pbCat1Group = QRectF(catLeft, 0, catWidth, h);
        o.pbCat1Prod = QRectF(catLeft, o.pbCat1Group.height() + 15, catWidth, h);
    } else {
        const double h = m2.height() - o.Picture2.height() / 2 - 15;
        o.pbCat1Group = QRectF(catLeft, 0, catWidth, h);
        o.pbCat1Prod = QRectF(catLeft, 0, catWidth, h);
    }
    // The menu keys start under the lower panel when the two are stacked, else under the shared
    // rectangle.
    const double menuTop = artikelPosition != 0 ? o.pbCat1Prod.bottom() : o.pbCat1Group.height();
    o.pbMenu2 = QRectF(o.LvWare.width() + 30, menuTop, o.pbCat1Group.width() - 45, o.Picture2.height() / 2);

    // On a small frame the keyboard covers the whole order panel, list included; otherwise it
    // leaves the list and the menu keys free.
    if (smallFrame)
        o.picBoxKeyboard = QRectF(0, 0, m2.width(), m2.height());
    else
        o.picBoxKeyboard = QRectF(o.LvWare.width(), 0, m2.width() - o.LvWare.width(),
                                  m2.height() - o.Picture2.height() / 2 - 15);

    o.pbPlu = QRectF(o.Picture2.left() - 15, o.Picture2.top(), o.Picture2.width() + 15, o.Picture2.height());
    // The 240 are four gaps of 60. With os = 1 the panel is 5145 wide, so the name field is 3075
    // wide and the quantity starts at 1215 + 3075 + 60 = 4350, which leaves 735 and a last gap of
    // 60.
    o.txtPLUArtWidth = o.pbPlu.width() - 240 - 1095 - 735;
    // The PLU number field (1095 wide) stands first at its designed left 60,
    // the article name field 60 right of it.
    o.txtPLUArtLeft = 60 + 1095 + 60;
    o.txtPLUMengeLeft = o.txtPLUArtLeft + o.txtPLUArtWidth + 60;
    // Centres a width of 2055 in the left half of the panel, and the next line does the same in
    // the right half.
    o.cmdPLUDoneLeft = (o.pbPlu.width() / 2 - 2055) / 2;
    o.cmdPLUExitLeft = o.pbPlu.width() / 2 + (o.pbPlu.width() / 2 - 2055) / 2;

    o.pbFreeText = QRectF(360 * s, 450 * s, 7155 * s, 1185 * s);
    o.txtFreeText = QRectF(240 * s, 240 * s, 4215 * s, 360 * s);
    // Centred on the text field's middle, since the key is taller than the field: with s = 1 the
    // middle is 420 and the key's top 157.5.
    o.cmdSaveFreeText =
        QRectF(o.txtFreeText.right() + 60, o.txtFreeText.center().y() - 525 * s / 2, 1815 * s, 525 * s);

    // Keys of Picture2: two rows.
    const double keyH = o.Picture2.height() / 2 - 20;
    o.cmdArtikelEdit = QRectF(15, 0, 1260 * os, keyH);
    o.cmdHH = rightOf(o.cmdArtikelEdit, 15, 0, 1410 * os, keyH);
    o.cmdExtraText = rightOf(o.cmdHH, 30, 0, (1635 - 15) * os, keyH);
    o.cmdPLU = rightOf(o.cmdExtraText, 15, 0, 780 * os, keyH);
    const double row2 = o.Picture2.height() / 2;
    o.cmdSaldo = QRectF(15, row2, 1260 * os, keyH);
    o.cmdZwRechnung = rightOf(o.cmdSaldo, 25, row2, 2070 * os, keyH);
    const double rechLeft = o.cmdZwRechnung.right() + 25;
    // Takes what the first two keys leave and ends 5 twips before the edge of Picture2: with os =
    // 1 it starts at 3395 and is 1730 wide, in a panel of 5130.
    o.cmdRechnung = QRectF(rechLeft, row2, o.Picture2.width() - o.cmdZwRechnung.right() - 30, keyH);

    const double half = o.pbMenu2.width() / 100 * 50 - 15;
    o.cmdTischUmbuchen = QRectF(15, 15, half, keyH);
    o.cmdBestellSplitt2 = QRectF(half + 60, 15, o.pbMenu2.width() - (half + 60), keyH);

    // Numeric keys: three columns in pb10Key, key 9 in pbButton1.
    const int q = intDiv(static_cast<int>(nearest(o.pb10Key.width())), 3);
    for (int i = 0; i < 9; ++i)
        o.cmd10key.append(QRectF(q * (i % 3) + 15, 825 * os * (i / 3), q - 30, 795 * os));
    // Must stay the tenth entry: it is read back as cmd10key[9] below, and its rectangle counts
    // from pbButton1, unlike the nine before it.
    o.cmd10key.append(QRectF(15, 0, q - 15, o.cmd10key[0].height()));

    const QRectF k9 = o.cmd10key[9];
    const double third = o.pbButton1.height() / 3 - 30;
    // The arrow and storno keys end 15 twips inside the panel, as key 0
    // starts: their right borders stay on the panel.
    const double halfKey = (o.pbButton1.width() - k9.right() - 2 * 30 - 15) / 2;
    o.cmdMenge = QRectF(15, k9.bottom() + 30, k9.width(), third);
    o.cmdSitz = QRectF(15, o.cmdMenge.bottom() + 30, k9.width(), third);
    o.cmdWareUnten = rightOf(k9, 30, 0, halfKey, k9.height());
    o.cmdWareOben = rightOf(o.cmdWareUnten, 30, 0, halfKey, k9.height());
    o.cmdNewKunde =
        QRectF(o.cmdWareUnten.left(), o.cmdMenge.top(), o.cmdWareUnten.width(), o.cmdMenge.height());
    o.cmdArtDelete =
        QRectF(o.cmdWareOben.left(), o.cmdMenge.top(), o.cmdWareOben.width(), o.cmdMenge.height());
    // Spans both columns above it, from the left edge of cmdNewKunde to the right edge of
    // cmdArtDelete.
    o.cmdGang = QRectF(o.cmdNewKunde.left(), o.cmdSitz.top(), o.cmdArtDelete.right() - o.cmdNewKunde.left(),
                       o.cmdSitz.height());
    o.billKeyHeight = 615 * s;
    return o;
}

// The fields and their label keys count from pbDiverse, the remaining keys from the keyboard
// panel. pbDiverse is sized after its contents, and the character keys start under it, so taller
// field rows push the whole keyboard down.
KeyboardLayout keyboardLayout(const QRectF& box, double s) {
    KeyboardLayout k;
    // Free-article entry.
    // Rows a finger can hit and fields that hold a quantity and an amount:
    // the designed 340s / 1.5 rows (15 pixels) and 560s and 760s wide
    // fields were too small to touch and shrank the captions of their keys.
    const double fieldLeft = 1335 * s + 360;
    const double fieldH = std::max(340 * s / 1.5, kTouchRowHeight);
    k.txtWare = QRectF(fieldLeft, 120 * s, 3000 * s, fieldH);
    k.txtMenge = QRectF(fieldLeft, k.txtWare.bottom() + 120 * s, std::max(560 * s, kTouchFieldWidth), fieldH);
    k.txtPreis =
        QRectF(fieldLeft, k.txtMenge.bottom() + 120 * s, std::max(760 * s, kTouchFieldWidth), fieldH);
    k.cmdOAWare = QRectF(0, k.txtWare.top(), 1335 * s, fieldH);
    k.cmdOAMenge = QRectF(0, k.txtMenge.top(), 1335 * s, fieldH);
    k.cmdOAPreis = QRectF(0, k.txtPreis.top(), 1335 * s, fieldH);
    k.cmdMwst = QRectF(0, k.cmdOAPreis.bottom() + 120 * s, 1335 * s, std::max(405.0, fieldH));
    k.pbDiverse = QRectF(120 * s, 525 * s + 120 * s, k.txtWare.right() + 120, k.cmdMwst.bottom() + 120);
    k.cmdOASave = QRectF(k.txtWare.right() + 360 * s, k.pbDiverse.top() + 120 * s, 2175 * s,
                         k.cmdMwst.bottom() - k.cmdOAMenge.top());

    // Character keys: 4 rows of 11, scaled to the panel width.
    const double f = box.width() / kKeyboardReferenceWidth;
    // Steps of 795 and 630 leave 60 between keys of 735 by 570, all times f. Index 13 falls in
    // column 2 of row 1, both counted from 0.
    for (int i = 0; i < 44; ++i)
        k.cmd1all.append(QRectF(120 * s + 795 * f * (i % 11), k.pbDiverse.bottom() + 120 + 630 * f * (i / 11),
                                735 * f, 570 * f));
    const double rowTop = k.cmd1all[43].bottom() + 60 * f;
    const double rowH = 570 * f;
    double left = 120 * s;
    // Each call moves left past the key it returns, so the order of the calls below is the order
    // on the screen. The seven keys and their gaps add up to 8700 f, against 8685 f for a
    // character row.
    auto next = [&](double width) {
        const QRectF r(left, rowTop, width, rowH);
        left += width + 60 * f;
        return r;
    };
    k.chbShif = next(735 * f);
    k.cmdCancel = next(1520 * f);
    k.cmdSpace = next(3145 * f);
    k.cmdClear = next(735 * f);
    k.cmdBack2 = next(735 * f);
    k.cmdMal = next(735 * f);
    k.cmdGeteilt = next(735 * f);
    k.cmdSonstigeExit = QRectF(box.width() - 855 * s - 30, 0, 855 * s, 525 * s);
    return k;
}

// Divides the panel into eight columns with nine gaps and six rows with seven gaps. cmdLastBon2
// takes the right-hand column, and the keys below it copy its left edge and size.
FunctionScreenLayout functionScreenLayout(const QSizeF& m4, double s, bool smallFrame) {
    FunctionScreenLayout f;
    const double g = smallFrame ? 120 : 180;
    f.gap = g;
    const double b = (m4.width() - 9 * g) / 8;
    const double h = (m4.height() - 7 * g) / 6;
    f.cmdLastBon2 = QRectF(m4.width() - g - b, g, b, h + 240 * s);
    QRectF* column[] = {&f.cmdTischReservieren, &f.cmdTischUebergeben, &f.cmdXAb, &f.cmdMUmsatz};
    QRectF prev = f.cmdLastBon2;
    for (QRectF* r : column) {
        *r = QRectF(prev.left(), prev.bottom() + 120 * s, prev.width(), prev.height());
        prev = *r;
    }
    // Five keys and six gaps share the space left of cmdLastBon2. With s = 1, a gap of 180 and a
    // left edge of 10080 each key is 1800 wide, and the fifth ends at 9900, one gap before that
    // column.
    const double w = intDiv(static_cast<int>(nearest(f.cmdLastBon2.left() - 6 * g * s)), 5);
    QRectF* row[] = {&f.cmdRechnungSuche, &f.cmdFBonStorno, &f.cmdZAb, &f.cmdAusgabe, &f.cmdEingabe};
    double left = g;
    for (QRectF* r : row) {
        *r = QRectF(left, g, w, h);
        left += w + g;
    }
    if (smallFrame) {
        f.pbF = QRectF(90, 1380, 8830, 6315);
    } else {
        const double top = f.cmdRechnungSuche.bottom() + g;
        // Fills the space under the top row and left of the right-hand column, with one gap on
        // each side.
        f.pbF = QRectF(g, top, f.cmdLastBon2.left() - 2 * g, m4.height() - top - g);
    }
    // Handover panel: pbUE stands at its designed top 600, cmdUETisch at 120.
    f.pbUEHeight = f.pbF.height() - 1200;
    f.lvTischUserTop = 60;
    f.lvTischUserHeight = f.pbUEHeight - 120;
    f.label12Top = 600 + f.pbUEHeight + 120;
    f.lvUserEbeneOrderTop = 120;
    f.lvUserEbeneOrderHeight = f.label12Top - f.lvUserEbeneOrderTop - 120;
    f.lvStat1Top = 120 * s;
    f.lvStat1Height = f.pbF.height() - 240 * s;
    return f;
}

} // namespace

// The order of the steps matters: frame, scale, work area, then the panels inside it. Both
// twips-per-pixel values must be non-zero, since the frame's width is divided by one of them and
// the screen size is multiplied by both.
PosScreenLayout computePosScreenLayout(const PosLayoutInput& in) {
    PosScreenLayout l;
    const double tx = in.twipsPerPixelX;
    const double ty = in.twipsPerPixelY;
    const double formW = in.screenWidthPx * tx;
    const double formH = in.screenHeightPx * ty;
    l.form = QRectF(0, 0, formW, formH);
    l.floorMode = in.tischFunktion != 0;

    double mainW = kDesignedMainWidth, mainH = kDesignedMainHeight;
    double hgW = kDesignedHinterGrundWidth, hgH = kDesignedHinterGrundHeight;
    double logoLeft = kDesignedMainWidth - kLogoWidth - 240;
    l.logoVisible = true;
    // 1 and 2 give a fixed frame of 800 x 600 or 1024 x 768 pixels, 0 fills the screen, and any
    // other value keeps the designed sizes set above.
    switch (in.screenResolution) {
    case 1:
        mainW = 800 * tx;
        mainH = 600 * ty;
        hgW = mainW - 1420;
        hgH = mainH - 930;
        l.logoVisible = false;
        break;
    case 2:
        mainW = 1024 * tx;
        mainH = 768 * ty;
        hgW = mainW - 1430;
        hgH = mainH - 950;
        logoLeft = mainW - kLogoWidth - 120;
        break;
    case 0:
        mainW = formW;
        mainH = formH;
        hgH = mainH - 1080;
        hgW = mainW - (in.screenWidthPx <= 1280 ? 1480 : 1510);
        if (in.screenWidthPx <= 800)
            l.logoVisible = false;
        else
            logoLeft = mainW - kLogoWidth - 240;
        break;
    default:
        break;
    }
    const double mainWidthPx = mainW / tx;
    // Up to 1024 pixels the scale stays 1; a full-screen frame of 1920 pixels gives 1.875. The
    // numerator is the form's width, not the frame's.
    l.scaleX = mainWidthPx > 1024 ? formW / (1024 * tx) : 1.0;
    const double s = l.scaleX;
    const bool smallFrame = mainWidthPx <= 800;

    l.pbMain = QRectF((formW - mainW) / 2, (formH - mainH) / 2, mainW, mainH);
    l.pbHinterGrund = QRectF(kHinterGrundLeft, kHinterGrundTop, hgW, hgH);
    l.imgLogo = QRectF(logoLeft, 60, kLogoWidth, kLogoHeight);
    l.pbAdminErr =
        QRectF((formW - kAdminErrWidth) / 2, (formH - kAdminErrHeight) / 2, kAdminErrWidth, kAdminErrHeight);
    l.nav = navigationLayout();

    // Counts from the form, so the frame's offset is added here; pbHinterGrund above counts from
    // pbMain. The margin is 120 s on each side.
    l.work = QRectF(l.pbMain.left() + kHinterGrundLeft + 120 * s, l.pbMain.top() + kHinterGrundTop + 120 * s,
                    hgW - 240 * s, hgH - 240 * s);
    // Only one branch runs, so the rectangles of the other mode keep their initial values. The two
    // floor frames with their gap of 90 s add up to the width of the work area.
    if (l.floorMode) {
        l.frameTischEbene =
            QRectF(l.work.left(), l.work.top(), hgW - 90 * s - 1695 * s - 240 * s, l.work.height());
        l.frameBtnEbene = QRectF(l.frameTischEbene.right() + 90 * s, l.work.top(), 1695 * s, l.work.height());
    } else {
        const QSizeF m1 = l.work.size();
        TablePlanLayout& t = l.tablePlan;
        const double w = m1.width() - kTischMenuWidth - 240;
        // An order terminal has no table menu, so the table plan takes nearly the full width; the
        // two other plans keep the narrower one.
        t.pbAktTische = QRectF(0, 0, in.orderTerminal ? m1.width() - 60 : w, m1.height() - 45);
        t.pbAktTheke = QRectF(0, 0, w, m1.height() - 45);
        t.pbAktBestell = t.pbAktTheke;
        t.pbTischMenu = in.orderTerminal ? QRectF(0, 0, 0, 0)
                                         : QRectF(m1.width() - kTischMenuWidth - 120 * s, 120 * s,
                                                  kTischMenuWidth, m1.height() - 240 * s);
    }
    // A frame of 800 pixels gives 0.78125, which narrows the order list from 5130 to about 4008
    // twips. At exactly 1024 both branches would give 1.
    l.orderScale = mainWidthPx < 1024 ? mainWidthPx / 1024 : s;
    l.order = orderScreenLayout(l.work.size(), s, l.orderScale, in.artikelPosition, smallFrame);
    // Needs picBoxKeyboard from the order layout, so it cannot move above the line before.
    l.keyboard = keyboardLayout(l.order.picBoxKeyboard, s);
    l.functions = functionScreenLayout(l.work.size(), s, smallFrame);
    l.lblVersionTop = mainH - 300;
    return l;
}

// Without columns or rows the grid comes back without keys, which also avoids the division by
// zero. For a width of 8060 and 4 columns the keys are 8000 / 4 - 45 = 1955 wide and stand at
// steps of 2000.
KeyGrid computeCategoryKeys(const QSizeF& panel, int columns, int rows) {
    KeyGrid g;
    if (columns <= 0 || rows <= 0) return g;
    g.keyWidth = nearest((panel.width() - 60) / columns - 45);
    g.keyHeight = nearest((panel.height() - 30) / rows - 45);
    // The lead key has the same rectangle as keys[0], so the two lie on top of each other.
    g.leadKey = QRectF(45, 45, g.keyWidth, g.keyHeight);
    g.leadKeyVisible = true;
    for (int i = 0; i < columns * rows; ++i)
        g.keys.append(QRectF(45 + (g.keyWidth + 45) * (i % columns), 45 + (g.keyHeight + 45) * (i / columns),
                             g.keyWidth, g.keyHeight));
    return g;
}

KeyGrid computeArticleKeys(const QSizeF& panel, int columns, int rows, int artikelPosition) {
    KeyGrid g;
    if (columns <= 0 || rows <= 0) return g;
    g.keyWidth = nearest((panel.width() - 60) / columns - 45);
    g.keyHeight = nearest((panel.height() - 90) / rows - 45);
    g.leadKey = QRectF(45, 45, g.keyWidth, g.keyHeight);
    if (artikelPosition != 0) {
        g.leadKeyVisible = false;
        // Key 1 takes the first cell; key 0 falls outside the grid.
        for (int i = 0; i <= columns * rows; ++i)
            g.keys.append(QRectF(45 + (g.keyWidth + 45) * intMod(i - 1, columns),
                                 30 + (g.keyHeight + 45) * intDiv(i - 1, columns), g.keyWidth, g.keyHeight));
    } else {
        g.leadKeyVisible = true;
        for (int i = 0; i < columns * rows; ++i)
            g.keys.append(QRectF(45 + (g.keyWidth + 45) * (i % columns),
                                 30 + (g.keyHeight + 45) * (i / columns), g.keyWidth, g.keyHeight));
    }
    return g;
}

// Fixed twips, three keys to a row. The order must match cashKeypadCaptions, which is paired by
// index: key 11, the comma, stands at 7230, 4005.
QVector<QRectF> computeCashKeypad() {
    QVector<QRectF> keys;
    for (int i = 0; i < 12; ++i)
        keys.append(QRectF(5040 + 1095 * (i % 3), 1440 + 855 * (i / 3), 975, 735));
    return keys;
}

QStringList cashKeypadCaptions() {
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),  QStringLiteral("8"),
            QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("00"), QStringLiteral(",")};
}

// Only a setting of 1 shows a column. Seat and course take their 450 from the article name, so the
// total stays 400 + 4410 s: with both shown and s = 1 the name has 2010 instead of 2910.
OrderColumns computeOrderColumns(int gangVisibleSetting, int sitzVisibleSetting, double s) {
    OrderColumns c;
    c.gangVisible = gangVisibleSetting == 1;
    c.sitzVisible = sitzVisibleSetting == 1;
    const double g = c.gangVisible ? 450 : 0;
    const double p = c.sitzVisible ? 450 : 0;
    auto add = [&](const QString& header, const QString& code, double width, Qt::Alignment a) {
        c.columns.append(OrderColumn{header, code, width, a});
    };
    add(QString(), QString(), 400, Qt::AlignLeft);
    add(QString(), QString(), 0, Qt::AlignHCenter);
    add(QStringLiteral("Sitz"), QString(), p * s, Qt::AlignHCenter);
    add(QStringLiteral("Gang"), QString(), g * s, Qt::AlignHCenter);
    add(QString(), QStringLiteral("0515"), (2910 - g - p) * s, Qt::AlignLeft);
    add(QString(), QStringLiteral("0516"), 700 * s, Qt::AlignHCenter);
    add(QString(), QStringLiteral("0517"), 800 * s, Qt::AlignRight);
    // Hidden columns are added with width 0 rather than left out, so there are 14 in every case
    // and a column's index does not depend on the settings.
    for (int i = 8; i <= 14; ++i)
        add(QString(), QString(), 0, Qt::AlignHCenter);
    return c;
}

double orderListPointSize(int setPointSize, double orderScale) {
    if (orderScale >= 1) return setPointSize;
    // Rounds to half points and does not go below 1: a set size of 11 at 0.78125 is 8.59 and
    // becomes 8.5.
    return std::max(1.0, std::round(setPointSize * orderScale * 2) / 2);
}

// Position and size are rounded separately, halves away from zero, so touching rectangles can end
// up a pixel apart. At 15 twips per pixel, left 20 and width 20 give 1 and 1, while a neighbour at
// 40 starts at 3.
QRect twipsToPixels(const QRectF& t, double tx, double ty) {
    return QRect(static_cast<int>(std::lround(t.left() / tx)), static_cast<int>(std::lround(t.top() / ty)),
                 static_cast<int>(std::lround(t.width() / tx)),
                 static_cast<int>(std::lround(t.height() / ty)));
}
