/*
 * Checks the screen geometry as plain arithmetic: each test fills an input or passes a few
 * numbers, calls one of the compute functions and compares the rectangles it returns. No window,
 * database or shared state is involved, so the tests can run in any order. The tests for the
 * function screen, the order screen, the table plan and the keyboard all read parts of the one
 * layout that computePosScreenLayout returns. They build on the work area that the frame test pins
 * down, so a wrong margin there shows up in several tests at once. Where a figure is written as a
 * sum, its terms follow the steps of the layout.
 */
#include "pos/loginlayout.h"
#include "pos/poslayout.h"

#include <QtTest>

// Expected values are worked out by hand from the layout rules (twips, 15 per
// pixel), so a changed constant or a swapped operand shows as a wrong number.
class TestPosLayout : public QObject {
    Q_OBJECT
private slots:
    // Each test has a partner ending in _data that Qt Test runs first to fill the table; keyboard
    // is the exception and checks a single screen.
    void frame_data();
    void frame();
    void functionScreen_data();
    void functionScreen();
    void orderScreen_data();
    void orderScreen();
    void tablePlan_data();
    void tablePlan();
    void keyboard();
    void keyGrids_data();
    void keyGrids();
    void orderColumns_data();
    void orderColumns();
    void login_data();
    void login();
};

// The resolution column is the setting: 0 uses the full screen, 1 and 2 ask for a fixed size, and
// another value falls back to the designed frame. A logoLeft of -1.0 only fills the column in rows
// without a logo and is not compared.
void TestPosLayout::frame_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QRectF>("pbMain");
    QTest::addColumn<QSizeF>("hinterGrund");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<double>("logoLeft");
    QTest::addColumn<QRectF>("work");
    QTest::addColumn<QRectF>("adminErr");

    // 12000 - 1480 = 10520 and 9000 - 1080 = 7920 give the background. The work area lies 120
    // inside it on each side: 1320 + 120 = 1440 and 10520 - 240 = 10280. The error box is centred:
    // (12000 - 4335) / 2 = 3832.5.
    QTest::newRow("800x600 full screen: no logo, no scale")
        << 800 << 600 << 0 << QRectF(0, 0, 12000, 9000) << QSizeF(10520, 7920) << 1.0 << false << -1.0
        << QRectF(1440, 960, 10280, 7680) << QRectF(3832.5, 3150, 4335, 2700);
    QTest::newRow("1024x768 full screen")
        << 1024 << 768 << 0 << QRectF(0, 0, 15360, 11520) << QSizeF(13880, 10440) << 1.0 << true << 12720.0
        << QRectF(1440, 960, 13640, 10200) << QRectF(5512.5, 4410, 4335, 2700);
    // The scale is the width over 15360, here 1.25, and the inset of the work area grows with it:
    // 120 x 1.25 = 150, so the left edge is 1320 + 150 = 1470 and the width 17720 - 300 = 17420.
    QTest::newRow("1280x1024 full screen: 1480 margin up to 1280")
        << 1280 << 1024 << 0 << QRectF(0, 0, 19200, 15360) << QSizeF(17720, 14280) << 1.25 << true << 16560.0
        << QRectF(1470, 990, 17420, 13980) << QRectF(7432.5, 6330, 4335, 2700);
    // The inset is written out with the scale because 20490 / 15360 is no round number. The logo
    // keeps its distance of 2640 from the right edge: 20490 - 2640 = 17850.
    QTest::newRow("1366x768 full screen: 1510 margin above 1280")
        << 1366 << 768 << 0 << QRectF(0, 0, 20490, 11520) << QSizeF(18980, 10440) << 20490.0 / 15360 << true
        << 17850.0
        << QRectF(1320 + 120 * 20490.0 / 15360, 840 + 120 * 20490.0 / 15360, 18980 - 240 * 20490.0 / 15360,
                  10440 - 240 * 20490.0 / 15360)
        << QRectF(8077.5, 4410, 4335, 2700);
    // The inset is 120 x 1.875 = 225, hence 1320 + 225 = 1545 and 27290 - 450 = 26840.
    QTest::newRow("1920x1080 full screen: scale 1.875")
        << 1920 << 1080 << 0 << QRectF(0, 0, 28800, 16200) << QSizeF(27290, 15120) << 1.875 << true << 26160.0
        << QRectF(1545, 1065, 26840, 14670) << QRectF(12232.5, 6750, 4335, 2700);
    // The frame is centred, (28800 - 12000) / 2 = 8400, and the work area includes that offset:
    // 8400 + 1320 + 120 = 9840. The error box is centred on the whole screen instead of the frame.
    // The fixed sizes also have margins of their own, here 12000 - 10580 = 1420.
    QTest::newRow("setting 800x600 on 1920x1080: centred, scale 1")
        << 1920 << 1080 << 1 << QRectF(8400, 3600, 12000, 9000) << QSizeF(10580, 8070) << 1.0 << false << -1.0
        << QRectF(9840, 4560, 10340, 7830) << QRectF(12232.5, 6750, 4335, 2700);
    QTest::newRow("setting 1024x768 on 1280x1024: centred, scale 1")
        << 1280 << 1024 << 2 << QRectF(1920, 1920, 15360, 11520) << QSizeF(13930, 10570) << 1.0 << true
        << 12840.0 << QRectF(3360, 2880, 13690, 10330) << QRectF(7432.5, 6330, 4335, 2700);
    // Same pixels as the full-screen row for 1024x768, but the setting has its own margins: 13930
    // instead of 13880 for the width, and the logo 2520 from the right edge instead of 2640.
    QTest::newRow("setting 1024x768 on 1024x768")
        << 1024 << 768 << 2 << QRectF(0, 0, 15360, 11520) << QSizeF(13930, 10570) << 1.0 << true << 12840.0
        << QRectF(1440, 960, 13690, 10330) << QRectF(5512.5, 4410, 4335, 2700);
    // The designed frame of 14280 x 9000 is centred: (15360 - 14280) / 2 = 540 and (11520 - 9000)
    // / 2 = 1260. Its logo shows although the frame is narrower than 15360.
    QTest::newRow("unknown setting keeps the design")
        << 1024 << 768 << 7 << QRectF(540, 1260, 14280, 9000) << QSizeF(12800, 7920) << 1.0 << true << 11640.0
        << QRectF(1980, 2220, 12560, 7680) << QRectF(5512.5, 4410, 4335, 2700);
}

void TestPosLayout::frame() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, resolution);
    QFETCH(QRectF, pbMain);
    QFETCH(QSizeF, hinterGrund);
    QFETCH(double, scale);
    QFETCH(bool, logo);
    QFETCH(double, logoLeft);
    QFETCH(QRectF, work);
    QFETCH(QRectF, adminErr);

    PosLayoutInput in;
    in.screenWidthPx = w;
    in.screenHeightPx = h;
    in.screenResolution = resolution;
    const PosScreenLayout l = computePosScreenLayout(in);
    QCOMPARE(l.form, QRectF(0, 0, w * 15.0, h * 15.0));
    QCOMPARE(l.pbMain, pbMain);
    // The background is placed relative to the main frame, so its corner stays the same even when
    // the frame itself is centred on a larger screen.
    QCOMPARE(l.pbHinterGrund, QRectF(QPointF(1320, 840), hinterGrund));
    QCOMPARE(l.scaleX, scale);
    QCOMPARE(l.logoVisible, logo);
    // The position counts only when the logo shows.
    if (logo) QCOMPARE(l.imgLogo.left(), logoLeft);
    QCOMPARE(l.work, work);
    QCOMPARE(l.pbAdminErr, adminErr);
    // The navigation keeps its designed places at every size.
    QCOMPARE(l.nav.btnPic1, QRectF(120, 960, 1230, 1200));
    QCOMPARE(l.nav.btnPicExit, QRectF(120, 7410, 1230, 1200));
    QCOMPARE(l.nav.btnLogoff, QRectF(4320, 60, 1575, 855));
    QCOMPARE(l.lblVersionTop, pbMain.height() - 300);
    // Below 1024 pixels the order screen is that of 1024x768 made smaller
    // (25/32 at 800), with the list's text to match: 14 points become 11.
    const double orderScale = pbMain.width() < 15360 ? pbMain.width() / 15360 : scale;
    // Differs from scaleX below 15360 only: at 12000 the order screen shrinks to 0.78125 while
    // scaleX stays at 1.
    QCOMPARE(l.orderScale, orderScale);
    // 14 x 0.78125 = 10.94, rounded to 11. The next check shows the other side: on a larger screen
    // the text is not enlarged, even at scale 1.875.
    if (pbMain.width() == 12000) QCOMPARE(orderListPointSize(14, l.orderScale), 11.0);
    if (pbMain.width() >= 15360) QCOMPARE(orderListPointSize(14, l.orderScale), 14.0);
}

// The right-hand column ends one gap before the edge of the work area: at 800 wide, 9010 + 1150 +
// 120 = 10280. The wide key is the fifth of its row, so its left edge is 4 x (1658 + 120) + 120 =
// 7232.
void TestPosLayout::functionScreen_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<double>("gap");
    QTest::addColumn<QRectF>("lastBon");
    QTest::addColumn<double>("mUmsatzTop");
    QTest::addColumn<QRectF>("eingabe");
    QTest::addColumn<QRectF>("panels");

    // 800 wide: gap 120, the panels keep their designed place.
    QTest::newRow("800x600") << 800 << 600 << 0 << 120.0 << QRectF(9010, 120, 1150, 1380) << 6120.0
                             << QRectF(7232, 120, 1658, 1140) << QRectF(90, 1380, 8830, 6315);
    // The work area of the fixed setting is 10340 wide, so the column moves to 9062.5. The five
    // keys share what six gaps leave: (9062.5 - 720) / 5 = 1668.5, cut to 1668.
    QTest::newRow("setting 800x600 on a large screen")
        << 1920 << 1080 << 1 << 120.0 << QRectF(9062.5, 120, 1157.5, 1405) << 6220.0
        << QRectF(7272, 120, 1668, 1165) << QRectF(90, 1380, 8830, 6315);
    // 1024 wide: gap 180, the panels fill the space left of the column.
    QTest::newRow("1024x768") << 1024 << 768 << 0 << 180.0 << QRectF(11957.5, 180, 1502.5, 1730) << 7580.0
                              << QRectF(9600, 180, 2175, 1490) << QRectF(180, 1850, 11597.5, 8170);
    // Scale 1.875: the gaps of the column and the row width grow with it.
    QTest::newRow("1920x1080") << 1920 << 1080 << 0 << 180.0 << QRectF(23507.5, 180, 3152.5, 2685) << 11820.0
                               << QRectF(4 * (4296 + 180) + 180, 180, 4296, 2235)
                               << QRectF(180, 2595, 23147.5, 11895);
}

// The column's fifth key starts at gap + 4 x (height + 120 x scale): at 1024 wide 180 + 4 x (1730
// + 120) = 7580, and at 1920 wide 180 + 4 x (2685 + 225) = 11820. The step thus uses 120 even
// where the outer gap is 180.
void TestPosLayout::functionScreen() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, resolution);
    QFETCH(double, gap);
    QFETCH(QRectF, lastBon);
    QFETCH(double, mUmsatzTop);
    QFETCH(QRectF, eingabe);
    QFETCH(QRectF, panels);
    PosLayoutInput in;
    in.screenWidthPx = w;
    in.screenHeightPx = h;
    in.screenResolution = resolution;
    const FunctionScreenLayout f = computePosScreenLayout(in).functions;
    QCOMPARE(f.gap, gap);
    QCOMPARE(f.cmdLastBon2, lastBon);
    QCOMPARE(f.cmdMUmsatz.top(), mUmsatzTop);
    // The first and the last key of the column must not differ in size, so the width and height
    // are given once in the table.
    QCOMPARE(f.cmdMUmsatz.size(), lastBon.size());
    QCOMPARE(f.cmdEingabe, eingabe);
    QCOMPARE(f.cmdRechnungSuche.left(), gap);
    // From 1024 wide on, the panels start below the key row and fill the rest: 180 + 1490 + 180 =
    // 1850 from the top, and 10200 - 1850 - 180 = 8170 high.
    QCOMPARE(f.pbF, panels);
}

// The sizes at 1024 wide are the base and are multiplied by the order scale: the list is 5130 wide
// there, 5130 x 0.78125 = 4007.8125 at 800 and 5130 x 1.875 = 9618.75 at 1920. Small gaps such as
// 15, 25 and 30 stay as they are.
void TestPosLayout::orderScreen_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("artikelPosition");
    QTest::addColumn<QRectF>("list");
    QTest::addColumn<QRectF>("group");
    QTest::addColumn<QRectF>("prod");
    QTest::addColumn<QRectF>("menu2");
    QTest::addColumn<QRectF>("keyboardBox");
    QTest::addColumn<QRectF>("rechnung");

    // 800x600, one place: the keyboard covers the whole order screen; the
    // list and the keys under it are those of 1024x768 at 800/1024 (25/32),
    // so the article keys keep their share of the screen.
    QTest::newRow("800 one place") << 800 << 0 << QRectF(0, 0, 4007.8125, 7680 - 1300.78125 - 1945.3125)
                                   << QRectF(4007.8125, 0, 6272.1875, 7680 - 650.390625 - 15)
                                   << QRectF(4007.8125, 0, 6272.1875, 7680 - 650.390625 - 15)
                                   << QRectF(4037.8125, 7680 - 650.390625 - 15, 6227.1875, 650.390625)
                                   << QRectF(0, 0, 10280, 7680)
                                   << QRectF(15 + 984.375 + 25 + 1617.1875 + 25, 650.390625,
                                             4007.8125 - (15 + 984.375 + 25 + 1617.1875) - 30, 630.390625);
    // The space above the menu row is halved, categories on top and articles 15 below them. That
    // moves the menu row down too, to 15 below the halved space instead of 15 above it.
    QTest::newRow("800 categories above")
        << 800 << 1 << QRectF(0, 0, 4007.8125, 7680 - 1300.78125 - 1945.3125)
        << QRectF(4007.8125, 0, 6272.1875, (7680 - 650.390625) / 2)
        << QRectF(4007.8125, (7680 - 650.390625) / 2 + 15, 6272.1875, (7680 - 650.390625) / 2)
        << QRectF(4037.8125, 7680 - 650.390625 + 15, 6227.1875, 650.390625) << QRectF(0, 0, 10280, 7680)
        << QRectF(15 + 984.375 + 25 + 1617.1875 + 25, 650.390625,
                  4007.8125 - (15 + 984.375 + 25 + 1617.1875) - 30, 630.390625);
    // 1024x768: the keyboard sits right of the list.
    QTest::newRow("1024 one place") << 1024 << 0 << QRectF(0, 0, 5130, 6045) << QRectF(5130, 0, 8510, 9352.5)
                                    << QRectF(5130, 0, 8510, 9352.5) << QRectF(5160, 9352.5, 8465, 832.5)
                                    << QRectF(5130, 0, 8510, 9352.5) << QRectF(3395, 832.5, 1730, 812.5);
    // 1920x1080, scale 1.875.
    QTest::newRow("1920 one place") << 1920 << 0 << QRectF(0, 0, 9618.75, 14670 - 3121.875 - 4668.75)
                                    << QRectF(9618.75, 0, 17221.25, 14670 - 1560.9375 - 15)
                                    << QRectF(9618.75, 0, 17221.25, 14670 - 1560.9375 - 15)
                                    << QRectF(9648.75, 14670 - 1560.9375 - 15, 17176.25, 1560.9375)
                                    << QRectF(9618.75, 0, 17221.25, 14670 - 1560.9375 - 15)
                                    << QRectF(15 + 2362.5 + 25 + 3881.25 + 25, 1560.9375,
                                              9618.75 - (15 + 2362.5 + 25 + 3881.25) - 30, 1540.9375);
}

// The list gets the height that the two key panels leave: at 1024 wide 10200 - 1665 - 2490 = 6045.
void TestPosLayout::orderScreen() {
    QFETCH(int, w);
    QFETCH(int, artikelPosition);
    QFETCH(QRectF, list);
    QFETCH(QRectF, group);
    QFETCH(QRectF, prod);
    QFETCH(QRectF, menu2);
    QFETCH(QRectF, keyboardBox);
    QFETCH(QRectF, rechnung);
    PosLayoutInput in;
    in.screenWidthPx = w;
    // The table gives only the width, so a new width needs its height added here. Otherwise it is
    // taken as 1080 high.
    in.screenHeightPx = w == 800 ? 600 : w == 1024 ? 768 : 1080;
    in.artikelPosition = artikelPosition;
    const OrderScreenLayout o = computePosScreenLayout(in).order;
    QCOMPARE(o.LvWare, list);
    QCOMPARE(o.pbCat1Group, group);
    QCOMPARE(o.pbCat1Prod, prod);
    QCOMPARE(o.pbMenu2, menu2);
    QCOMPARE(o.picBoxKeyboard, keyboardBox);
    QCOMPARE(o.cmdRechnung, rechnung);
    // The two key panels below the list split its width and touch it.
    QCOMPARE(o.pb10Key.top(), list.bottom());
    QCOMPARE(o.pbButton1.left(), list.width() / 2);
    // The lower panel begins where the digit keys end, so a gap or an overlap between the two
    // fails here.
    QCOMPARE(o.Picture2.top(), o.pb10Key.bottom());
}

// An empty rectangle stands for an area that the mode does not use. The numbered plan fills the
// first three rectangles and the floor levels fill the last two.
void TestPosLayout::tablePlan_data() {
    QTest::addColumn<bool>("orderTerminal");
    QTest::addColumn<int>("tischFunktion");
    QTest::addColumn<QRectF>("tische");
    QTest::addColumn<QRectF>("theke");
    QTest::addColumn<QRectF>("menu");
    QTest::addColumn<QRectF>("ebene");
    QTest::addColumn<QRectF>("ebeneButtons");

    // 1024x768 full screen: frameM1 is 13640 x 10200.
    QTest::newRow("numbered") << false << 0 << QRectF(0, 0, 11900, 10155) << QRectF(0, 0, 11900, 10155)
                              << QRectF(12020, 120, 1500, 9960) << QRectF() << QRectF();
    // Without the menu column the tables widen to 13640 - 60 = 13580, while the counter area keeps
    // its 11900.
    QTest::newRow("numbered order terminal")
        << true << 0 << QRectF(0, 0, 13580, 10155) << QRectF(0, 0, 11900, 10155) << QRectF(0, 0, 0, 0)
        << QRectF() << QRectF();
    // The plan and its level keys share the work area with 90 between them: 11855 + 90 + 1695 =
    // 13640.
    QTest::newRow("floor levels") << false << 1 << QRectF() << QRectF() << QRectF()
                                  << QRectF(1440, 960, 13880 - 90 - 1695 - 240, 10200)
                                  << QRectF(1440 + 11855 + 90, 960, 1695, 10200);
}

void TestPosLayout::tablePlan() {
    QFETCH(bool, orderTerminal);
    QFETCH(int, tischFunktion);
    QFETCH(QRectF, tische);
    QFETCH(QRectF, theke);
    QFETCH(QRectF, menu);
    QFETCH(QRectF, ebene);
    QFETCH(QRectF, ebeneButtons);
    // The screen size is left at the defaults, which give the 1024x768 frame on which the table's
    // figures rest.
    PosLayoutInput in;
    in.orderTerminal = orderTerminal;
    in.tischFunktion = tischFunktion;
    const PosScreenLayout l = computePosScreenLayout(in);
    QCOMPARE(l.floorMode, tischFunktion != 0);
    QCOMPARE(l.tablePlan.pbAktTische, tische);
    QCOMPARE(l.tablePlan.pbAktTheke, theke);
    // The order area is expected in the same place as the counter area, so one column serves both
    // checks.
    QCOMPARE(l.tablePlan.pbAktBestell, theke);
    QCOMPARE(l.tablePlan.pbTischMenu, menu);
    QCOMPARE(l.frameTischEbene, ebene);
    QCOMPARE(l.frameBtnEbene, ebeneButtons);
}

void TestPosLayout::keyboard() {
    // 800x600: the keyboard box is 10280 wide, k = 10280 / 9015.
    PosLayoutInput in;
    in.screenWidthPx = 800;
    in.screenHeightPx = 600;
    const KeyboardLayout k = computePosScreenLayout(in).keyboard;
    // The factor applies to the letter keys and the gaps between them. The free-article fields
    // above are expected in fixed sizes and do not use it.
    const double f = 10280.0 / 9015.0;
    // The free-article rows are 540 high (a finger's row), the quantity and
    // price fields 1500 wide (an amount of four digits and its cents).
    QCOMPARE(k.pbDiverse, QRectF(120, 645, 1695 + 3000 + 120, 4 * 540 + 5 * 120));
    QCOMPARE(k.txtWare, QRectF(1695, 120, 3000, 540));
    // Each row starts 540 + 120 = 660 below the one before: 120, 780, 1440, 2100.
    QCOMPARE(k.txtMenge, QRectF(1695, 780, 1500, 540));
    QCOMPARE(k.txtPreis, QRectF(1695, 1440, 1500, 540));
    QCOMPARE(k.cmdOAPreis, QRectF(0, 1440, 1335, 540));
    QCOMPARE(k.cmdMwst, QRectF(0, 2100, 1335, 540));
    QCOMPARE(k.cmdOASave, QRectF(4695 + 360, 765, 2175, 2640 - 780));
    QCOMPARE(k.cmd1all.size(), 44);
    // The letter keys start 120 below the free-article box: 645 + 2760 + 120 = 3525.
    QCOMPARE(k.cmd1all[0], QRectF(120, 3525, 735 * f, 570 * f));
    // 44 keys stand in four rows of eleven, so key 43 is column 10 of row 3. A step is the key
    // plus a gap of 60: 795 across and 630 down, times the factor.
    QCOMPARE(k.cmd1all[43], QRectF(120 + 795 * f * 10, 3525 + 630 * f * 3, 735 * f, 570 * f));
    // The keyboard still ends inside its box (the whole order screen).
    QVERIFY(k.cmdGeteilt.bottom() <= 7680);
    QCOMPARE(k.chbShif.top(), k.cmd1all[43].bottom() + 60 * f);
    // The bottom row runs left to right with 60k between the keys.
    QCOMPARE(k.cmdSpace.left(), 120 + (735 + 60 + 1520 + 60) * f);
    // Seven keys and six gaps make 8700 units, which is 120 + 8700 x f, or about 10041, and so
    // still inside the 10280 of the box.
    QCOMPARE(k.cmdGeteilt.right(), 120 + (735 + 1520 + 3145 + 4 * 735 + 6 * 60) * f);
    QCOMPARE(k.cmdSonstigeExit, QRectF(10280 - 855 - 30, 0, 855, 525));
}

// A keyH of 0.0 means that the height is not compared, and a probe of -1 that no key position is
// checked.
void TestPosLayout::keyGrids_data() {
    QTest::addColumn<bool>("articles");
    QTest::addColumn<int>("artikelPosition");
    QTest::addColumn<QSizeF>("panel");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("keyW");
    QTest::addColumn<double>("keyH");
    QTest::addColumn<bool>("leadVisible");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("probe");
    QTest::addColumn<QPointF>("probeAt");

    // (5150 - 60) / 3 - 45 = 1651.67 -> 1652; (6832.5 - 30) / 7 - 45 = 926.79 -> 927
    QTest::newRow("categories 3x7") << false << 0 << QSizeF(5150, 6832.5) << 3 << 7 << 1652.0 << 927.0 << true
                                    << 21 << 4 << QPointF(45 + 1697, 45 + 972);
    // (6832.5 - 90) / 7 - 45 = 918.21 -> 918; 4 columns: (5150-60)/4-45 = 1227.5 -> 1228 (half to even)
    QTest::newRow("articles one place") << true << 0 << QSizeF(5150, 6832.5) << 4 << 7 << 1228.0 << 918.0
                                        << true << 28 << 5 << QPointF(45 + 1273, 30 + 963);
    // (5090 - 60) / 4 - 45 = 1212.5 -> 1212 (half to even)
    QTest::newRow("articles below categories: key 1 takes the first cell")
        << true << 1 << QSizeF(5090, 3423.75) << 4 << 7 << 1212.0 << 0.0 << false << 29 << 1
        << QPointF(45, 30);
    // This arrangement has one key more than its 4 x 7 cells. Key 0 stands one step of 1212 + 45 =
    // 1257 to the left of the first cell, so its right edge falls on the panel's left edge and it
    // is out of sight.
    QTest::newRow("articles below categories: key 0 outside")
        << true << 1 << QSizeF(5090, 3423.75) << 4 << 7 << 1212.0 << 0.0 << false << 29 << 0
        << QPointF(45 - 1257, 30);
    // Zero columns must give an empty grid and no division by zero.
    QTest::newRow("no columns: no keys")
        << false << 0 << QSizeF(5150, 6832.5) << 0 << 7 << 0.0 << 0.0 << false << 0 << -1 << QPointF();
}

void TestPosLayout::keyGrids() {
    QFETCH(bool, articles);
    QFETCH(int, artikelPosition);
    QFETCH(QSizeF, panel);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(double, keyW);
    QFETCH(double, keyH);
    QFETCH(bool, leadVisible);
    QFETCH(int, count);
    QFETCH(int, probe);
    QFETCH(QPointF, probeAt);
    const KeyGrid g = articles ? computeArticleKeys(panel, cols, rows, artikelPosition)
                               : computeCategoryKeys(panel, cols, rows);
    QCOMPARE(g.keyWidth, keyW);
    if (keyH != 0) QCOMPARE(g.keyHeight, keyH);
    QCOMPARE(g.leadKeyVisible, leadVisible);
    QCOMPARE(g.keys.size(), count);
    // Keys run row by row. With three columns, key 4 is the second key of the second row: 45 +
    // 1652 + 45 across and 45 + 927 + 45 down.
    if (probe >= 0) QCOMPARE(g.keys[probe].topLeft(), probeAt);
}

void TestPosLayout::orderColumns_data() {
    QTest::addColumn<int>("gang");
    QTest::addColumn<int>("sitz");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("sitzWidth");
    QTest::addColumn<double>("gangWidth");
    QTest::addColumn<double>("nameWidth");
    QTest::addColumn<double>("priceWidth");

    // The name column takes over the width of the hidden columns: 2010 with both shown, 2010 + 450
    // = 2460 with one hidden and 2910 with both hidden. The list keeps its full width that way.
    QTest::newRow("both shown") << 1 << 1 << 1.0 << 450.0 << 450.0 << 2010.0 << 800.0;
    QTest::newRow("both hidden") << 0 << 0 << 1.0 << 0.0 << 0.0 << 2910.0 << 800.0;
    QTest::newRow("seat only") << 0 << 1 << 1.0 << 450.0 << 0.0 << 2460.0 << 800.0;
    // Only the value 1 shows a column. A 2 is treated like a 0.
    QTest::newRow("other value hides") << 2 << 1 << 1.0 << 450.0 << 0.0 << 2460.0 << 800.0;
    // Each of the four widths is multiplied: 450 x 1.875 = 843.75 and 2010 x 1.875 = 3768.75.
    QTest::newRow("scaled") << 1 << 1 << 1.875 << 843.75 << 843.75 << 3768.75 << 1500.0;
}

void TestPosLayout::orderColumns() {
    QFETCH(int, gang);
    QFETCH(int, sitz);
    QFETCH(double, scale);
    QFETCH(double, sitzWidth);
    QFETCH(double, gangWidth);
    QFETCH(double, nameWidth);
    QFETCH(double, priceWidth);
    const OrderColumns c = computeOrderColumns(gang, sitz, scale);
    // The positions matter beyond this test, because code that reads the list addresses its
    // columns by number, such as 4 for the name.
    QCOMPARE(c.columns.size(), 14);
    QCOMPARE(c.columns[0].width, 400.0); // the icon column never scales
    QCOMPARE(c.columns[2].header, QStringLiteral("Sitz"));
    QCOMPARE(c.columns[2].width, sitzWidth);
    QCOMPARE(c.columns[3].width, gangWidth);
    QCOMPARE(c.columns[4].headerTextCode, QStringLiteral("0515"));
    QCOMPARE(c.columns[4].width, nameWidth);
    QCOMPARE(c.columns[6].width, priceWidth);
    QVERIFY(c.columns[6].alignment == Qt::AlignRight);
    // Width 0 keeps the last column out of sight.
    QCOMPARE(c.columns[13].width, 0.0);
}

// fx and fy shrink the panel to 0.8 of 8190 x 4680 separately in each direction, while fk is the
// width over 800 and enlarges the pads. A key of the digit pad takes a quarter of its width less
// 90 and a fifth of its height less 120: at 1024 wide 3585 / 4 - 90 = 806.25.
void TestPosLayout::login_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("fy");
    QTest::addColumn<double>("fk");
    QTest::addColumn<QRectF>("panel");
    QTest::addColumn<QRectF>("digitPad");
    QTest::addColumn<QRectF>("letterPad");
    QTest::addColumn<QRectF>("digit5");
    QTest::addColumn<int>("buttonFont");

    // The pads as computed reach 120 past the screen: they stand 120 further left and up.
    QTest::newRow("800x600") << 800 << 600 << 0.8 << 0.8 << 1.0 << QRectF(1905, 2152.5, 6552, 3744)
                             << QRectF(8457, 2806.5, 3543, 3090) << QRectF(1905, 5896.5, 9975, 3103.5)
                             << QRectF(915.75, 1176, 795.75, 498) << 11;
    // The digit pad fills the space right of the panel, 15360 - 11775 = 3585, and ends level with
    // the panel's bottom at 8092.5. The letter pad starts there and uses the remaining 11520 -
    // 8092.5 = 3427.5.
    QTest::newRow("1024x768") << 1024 << 768 << 1.0 << 1.0 << 1.28 << QRectF(3585, 3412.5, 8190, 4680)
                              << QRectF(11775, 8092.5 - 3955.2, 3585, 3955.2)
                              << QRectF(3585, 8092.5, 11655, 3427.5)
                              << QRectF(926.25, 60 + 671.04 + 791.04, 806.25, 671.04) << 14;
    // The panel's left edge follows from the full width, (19200 - 8190) / 2 = 5505. The button
    // font follows the height: 14 x 0.8 = 11.2 gives 11.
    QTest::newRow("1280x720: only the height shrinks")
        << 1280 << 720 << 1.0 << 0.8 << 1.6 << QRectF(5505, 3052.5, 8190, 3744)
        << QRectF(13695, 6796.5 - 4944, 5505, 4944) << QRectF(5505, 6796.5, 13575, 4003.5)
        << QRectF(1406.25, 60 + 868.8 + 988.8, 1286.25, 868.8) << 11;
    // There is room enough here, so the pads keep their own size, 3090 x 2 = 6180 high for the
    // digits, and the digit pad stands 120 away from the panel.
    QTest::newRow("1600x1200: fixed pads")
        << 1600 << 1200 << 1.0 << 1.0 << 2.0 << QRectF(7905, 6652.5, 8190, 4680)
        << QRectF(16215, 11452.5 - 6180, 6240, 6180) << QRectF(7905, 11452.5, 15780, 3660)
        << QRectF(1590, 60 + 1116 + 1236, 1470, 1116) << 14;
}

void TestPosLayout::login() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, fx);
    QFETCH(double, fy);
    QFETCH(double, fk);
    QFETCH(QRectF, panel);
    QFETCH(QRectF, digitPad);
    QFETCH(QRectF, letterPad);
    QFETCH(QRectF, digit5);
    QFETCH(int, buttonFont);
    LoginLayoutInput in;
    in.screenWidthPx = w;
    in.screenHeightPx = h;
    in.btnFont = 14;
    const LoginLayout l = computeLoginLayout(in);
    QCOMPARE(l.fx, fx);
    QCOMPARE(l.fy, fy);
    QCOMPARE(l.fk, fk);
    QCOMPARE(l.pbHG, panel);
    QCOMPARE(l.pbZKey, digitPad);
    QCOMPARE(l.pbBKey, letterPad);
    QCOMPARE(l.cmd1all.size(), 16);
    QCOMPARE(l.cmd1all[5], digit5);
    QCOMPARE(l.cmd1allB.size(), 30);
    QCOMPARE(l.buttonFont, buttonFont);
    // The key font stays at 18 on all four screens, unlike the button font.
    QCOMPARE(l.keyFont, 18);
    // The two buttons share a top 3/5 down the panel, 600 apart, centred.
    QCOMPARE(l.btnLogin.top(), panel.height() / 5 * 3 - 360);
    QCOMPARE(l.cmdExit.left() - l.btnLogin.right(), 600.0);
    // Equal margins on the left and on the right are what centres the pair.
    QCOMPARE(l.btnLogin.left(), panel.width() - l.cmdExit.right());
    // The password box a third down the panel, moved up where the shrunken
    // panel would put it onto the buttons.
    QCOMPARE(l.pbPass.top(), std::min(panel.height() / 3, l.btnLogin.top() - 120 - l.pbPass.height()));
    // At full height a third is 1560 and lies above the limit of 2448 - 120 - 735 = 1593, so the
    // third applies. In the panel of 3744 a third is 1248, but the limit is 1886.4 - 855 = 1031.4,
    // so the box moves up.
    QVERIFY(l.pbPass.bottom() + 120 <= l.btnLogin.top());
    QCOMPARE(l.pbPass.height(), 735.0);
    QCOMPARE(l.chbShif.right(), digitPad.width() - 15);
    // Both pads lie on the screen.
    const QRectF screen(0, 0, w * 15.0, h * 15.0);
    // A pad may touch the edge of the screen, since contains accepts a rectangle that ends exactly
    // there.
    QVERIFY(screen.contains(l.pbZKey) && screen.contains(l.pbBKey));
}

// Only numbers are computed, so no application object is created. A test that needs a widget would
// have to use another macro.
QTEST_APPLESS_MAIN(TestPosLayout)
#include "tst_poslayout.moc"
