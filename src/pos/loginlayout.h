#pragma once

#include <QRectF>
#include <QVector>

// Places and sizes of the login window, worked out from the screen alone (in
// twips, relative to the parent: the panels on the window, the controls inside
// pbHG, the keys inside their pad).
struct LoginLayoutInput {
    int screenWidthPx = 1024;
    int screenHeightPx = 768;
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    int btnFont = 14;  // intKassenBtnFont
    int formFont = 12; // intKassenFormFont
};

namespace loginlayout {
// Designed sizes of the window's controls.
constexpr double kPanelWidth = 8190;
constexpr double kPanelHeight = 4695;
constexpr double kPanelScaledHeight = 4680; // the height the panel is resized to (times fy)
constexpr double kButtonWidth = 2415;
constexpr double kButtonHeight = 855;
constexpr double kPassWidth = 4215;
constexpr double kPassHeight = 735;
constexpr double kKeyButtonWidth = 735;
constexpr double kKeyButtonHeight = 615;
constexpr double kLabelWidth = 1575;
constexpr double kLabelHeight = 375;
constexpr double kTipButtonSize = 480;
} // namespace loginlayout

struct LoginLayout {
    double fx = 1, fy = 1, fk = 1;
    QRectF window;
    QRectF pbHG; // on the window
    QRectF pbZKey, pbBKey;
    // inside pbHG
    QRectF btnLogin, cmdExit, pbPass, cmdKey, lblPass, imgErr, lblErr, Image2;
    int buttonFont = 14; // btnLogin and cmdExit
    int labelFont = 12;  // lblPass and lblErr
    int keyFont = 18;    // every key of both pads
    // inside pbZKey
    QRectF cmdClear, cmdSpace, chbShif;
    QVector<QRectF> cmd1all; // 16 keys
    // inside pbBKey
    QVector<QRectF> cmd1allB; // 30 keys
};

LoginLayout computeLoginLayout(const LoginLayoutInput& in);
