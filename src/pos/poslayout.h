#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// Places and sizes of the POS screen, worked out from the screen and the
// settings without any widget, so that every screen size can be checked in a
// table.  All values are twips (15 twips = 1 pixel at 96 dpi); the screen
// converts them to pixels once, when it moves its widgets.
//
// A rectangle's place is relative to its parent panel, as the screen nests
// them: the frames and the password panel lie on the form, the working panels
// inside their frame, the keys inside their panel.

namespace poslayout {

// Designed sizes that the rules take over unchanged.
constexpr double kDesignedMainWidth = 14280;
constexpr double kDesignedMainHeight = 9000;
constexpr double kHinterGrundLeft = 1320;
constexpr double kHinterGrundTop = 840;
// The work area's size in the design (the rules set it for every known
// resolution setting; an unknown setting keeps this one).
constexpr double kDesignedHinterGrundWidth = kDesignedMainWidth - 1480;
constexpr double kDesignedHinterGrundHeight = kDesignedMainHeight - 1080;
constexpr double kTischMenuWidth = 1500;
constexpr double kAdminErrWidth = 4335;
constexpr double kAdminErrHeight = 2700;
constexpr double kKeyboardReferenceWidth = 9015;
constexpr double kLogoWidth = 2400;
constexpr double kLogoHeight = 735;

// The least height of a row a finger touches (36 pixels) and the least
// width of a field that takes a quantity or an amount (100 pixels).
constexpr double kTouchRowHeight = 540;
constexpr double kTouchFieldWidth = 1500;

// The twips-per-pixel of a usual screen.
constexpr double kTwipsPerPixel = 15;

// Nearest whole number with halves to the even neighbour (the program's
// conversion wherever a formula says "nearest").
double nearest(double value);

} // namespace poslayout

struct PosLayoutInput {
    int screenWidthPx = 1024;
    int screenHeightPx = 768;
    double twipsPerPixelX = poslayout::kTwipsPerPixel;
    double twipsPerPixelY = poslayout::kTwipsPerPixel;
    int screenResolution = 0; // PROGRAMM/screenresolution: 0 full screen, 1 800x600, 2 1024x768
    int tischFunktion = 0;    // GLOBAL/TischFunktion: 0 numbered tables, else floor levels
    bool orderTerminal = false;
    int artikelPosition = 0; // GLOBAL/ArtikelPosition: not 0 = category keys above the article keys
};

// The places of one row of navigation buttons and labels that the frame keeps
// as designed.
struct NavigationLayout {
    QRectF btnPic1, btnPic2, btnPic3, btnPic6, btnPic5, btnPicExit;
    QRectF btnOffice, btnLogoff;
    QRectF lblBediener, lblTisch, txtTotal, txtHiddenKey;
};

struct TablePlanLayout { // inside frameM1
    QRectF pbAktTische, pbAktTheke, pbAktBestell, pbTischMenu;
};

struct OrderScreenLayout { // inside frameM2
    QRectF LvWare, pb10Key, pbButton1, Picture2, pbCat1Group, pbCat1Prod, pbMenu2, picBoxKeyboard, pbPlu;
    QRectF pbFreeText; // inside picBoxKeyboard
    // Keys of Picture2
    QRectF cmdArtikelEdit, cmdHH, cmdExtraText, cmdPLU, cmdSaldo, cmdZwRechnung, cmdRechnung;
    // Keys of pbMenu2
    QRectF cmdTischUmbuchen, cmdBestellSplitt2;
    // cmd10key 0..8 in pb10Key, key 9 in pbButton1
    QVector<QRectF> cmd10key;
    // Keys of pbButton1
    QRectF cmdMenge, cmdSitz, cmdWareUnten, cmdWareOben, cmdNewKunde, cmdArtDelete, cmdGang;
    // Controls of pbPlu
    double txtPLUArtLeft = 0, txtPLUArtWidth = 0, txtPLUMengeLeft = 0, cmdPLUDoneLeft = 0, cmdPLUExitLeft = 0;
    // Controls of pbFreeText
    QRectF txtFreeText, cmdSaveFreeText;
    // Height of the print and storno keys of the bill panel
    double billKeyHeight = 0;
};

struct KeyboardLayout { // inside picBoxKeyboard
    QRectF pbDiverse;
    // inside pbDiverse
    QRectF txtWare, txtMenge, txtPreis, cmdOAWare, cmdOAMenge, cmdOAPreis, cmdMwst;
    QRectF cmdOASave;
    QVector<QRectF> cmd1all; // 44 character keys
    QRectF chbShif, cmdCancel, cmdSpace, cmdClear, cmdBack2, cmdMal, cmdGeteilt, cmdSonstigeExit;
};

struct FunctionScreenLayout { // inside frameM4
    double gap = 0;
    QRectF cmdLastBon2, cmdTischReservieren, cmdTischUebergeben, cmdXAb, cmdMUmsatz;
    QRectF cmdRechnungSuche, cmdFBonStorno, cmdZAb, cmdAusgabe, cmdEingabe;
    QRectF pbF; // pbF1 .. pbF6 share one place
    // handover panel pbF6
    double pbUEHeight = 0, lvTischUserTop = 0, lvTischUserHeight = 0, label12Top = 0, lvUserEbeneOrderTop = 0,
           lvUserEbeneOrderHeight = 0;
    // X-report list
    double lvStat1Top = 0, lvStat1Height = 0;
};

struct PosScreenLayout {
    QRectF form;          // the whole screen
    QRectF pbMain;        // on the form
    QRectF pbHinterGrund; // inside pbMain
    bool logoVisible = true;
    QRectF imgLogo;    // inside pbMain
    double scaleX = 1; // dblScaleX
    // Scale of the order list and the keys under it: scaleX, or below 1024
    // pixels the frame's width / 1024 (the 1024x768 order screen made
    // smaller as a whole, so the article keys are not squeezed alone).
    double orderScale = 1;
    bool floorMode = false;
    QRectF pbAdminErr;                     // on the form
    QRectF work;                           // W: frameM1, frameM2, frameM4 (on the form)
    QRectF frameTischEbene, frameBtnEbene; // floor mode, on the form
    NavigationLayout nav;                  // inside pbMain
    TablePlanLayout tablePlan;
    OrderScreenLayout order;
    KeyboardLayout keyboard;
    FunctionScreenLayout functions;
    double lblVersionTop = 0;
};

PosScreenLayout computePosScreenLayout(const PosLayoutInput& in);

// A grid of keys: the place of every key and of the one key that stands
// before the grid (cmdFreiProd or cmdBack), and whether that key shows.
struct KeyGrid {
    double keyWidth = 0, keyHeight = 0;
    QRectF leadKey;
    bool leadKeyVisible = false;
    QVector<QRectF> keys;
};

// Category keys of pbCat1Group (columns and rows from PROGRAMM/WGTasteSpalten
// and WGTasteZeilen); the lead key is cmdFreiProd.
KeyGrid computeCategoryKeys(const QSizeF& panel, int columns, int rows);
// Article keys of pbCat1Prod (PROGRAMM/ArtTasteSpalten, ArtTasteZeilen); the
// lead key is cmdBack, shown only when categories and articles share a place.
// With the categories above the articles there is one key more: key 0 lies
// outside the grid and stays hidden.
KeyGrid computeArticleKeys(const QSizeF& panel, int columns, int rows, int artikelPosition);

// The twelve keys of the cash keypad imgEA in pbF3.
QVector<QRectF> computeCashKeypad();
QStringList cashKeypadCaptions();

// The columns of the order list LvWare.
struct OrderColumn {
    QString header; // a language code ("0515") is marked by `headerTextCode`
    QString headerTextCode;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};
struct OrderColumns {
    bool gangVisible = false;
    bool sitzVisible = false;
    QVector<OrderColumn> columns; // 14 columns
};
OrderColumns computeOrderColumns(int gangVisibleSetting, int sitzVisibleSetting, double scaleX);

// The order list's font size for the set size: below 1024 pixels it shrinks
// with the list (to half points), so the list shows as many rows and as
// much of a name per line as at 1024x768.
double orderListPointSize(int setPointSize, double orderScale);

// Whole pixels of a twip rectangle.
QRect twipsToPixels(const QRectF& twips, double twipsPerPixelX = poslayout::kTwipsPerPixel,
                    double twipsPerPixelY = poslayout::kTwipsPerPixel);
