#include "pos/loginlayout.h"

#include "core/convert.h"

#include <algorithm>

using namespace loginlayout;

LoginLayout computeLoginLayout(const LoginLayoutInput& in) {
    LoginLayout l;
    const double winW = in.screenWidthPx * in.twipsPerPixelX;
    const double winH = in.screenHeightPx * in.twipsPerPixelY;
    l.window = QRectF(0, 0, winW, winH);
    l.fx = in.screenWidthPx >= 1024 ? 1.0 : 0.8;
    l.fy = in.screenHeightPx >= 768 ? 1.0 : 0.8;
    l.fk = winW / 12000;

    // The panel is centred by its designed size, then resized: on a small
    // screen it keeps the centred top-left corner.
    l.pbHG = QRectF((winW - kPanelWidth) / 2, (winH - kPanelHeight) / 2, kPanelWidth * l.fx,
                    kPanelScaledHeight * l.fy);

    const double bTop = l.pbHG.bottom() + 120;
    if (l.fk < 2) {
        l.pbZKey.setSize(QSizeF(winW - l.pbHG.left() - l.pbHG.width(), 630 * l.fk * 5 - 60 * l.fk));
        l.pbBKey =
            QRectF(l.pbHG.left(), bTop, winW - l.pbHG.left() - 120, winH - l.pbHG.top() - l.pbHG.height());
    } else {
        l.pbZKey.setSize(QSizeF(6240, 6180));
        l.pbBKey = QRectF(l.pbHG.left(), bTop, 15780, 3660);
    }
    l.pbZKey.moveTopLeft(QPointF(l.pbHG.right() + 120, l.pbBKey.top() - l.pbZKey.height()));
    // Those sizes leave no room for the gaps: the pads would reach 120 past
    // the screen's right and bottom edges and cut their outer keys.  They
    // move back onto the screen with their sizes kept.
    const double overRight = l.pbZKey.right() - winW;
    if (overRight > 0) l.pbZKey.translate(-overRight, 0);
    const double overBottom = l.pbBKey.bottom() - winH;
    if (overBottom > 0) {
        l.pbBKey.translate(0, -overBottom);
        l.pbZKey.translate(0, -overBottom);
    }

    const double hgW = l.pbHG.width();
    const double hgH = l.pbHG.height();
    const double btnW = kButtonWidth * l.fx;
    const double btnH = kButtonHeight * l.fy;
    const double btnTop = hgH / 5 * 3 - 360;
    l.buttonFont = static_cast<int>(vbRound(in.btnFont * l.fy));
    l.labelFont = static_cast<int>(vbRound(in.formFont * l.fy));
    l.keyFont = in.btnFont + 4;
    l.btnLogin = QRectF((hgW - btnW - btnW - 600) / 2, btnTop, btnW, btnH);
    l.cmdExit = QRectF(l.btnLogin.right() + 600, btnTop, btnW, btnH);

    l.pbPass = QRectF((hgW - kPassWidth) / 2, hgH / 3, kPassWidth, kPassHeight);
    // On a small screen the panel shrinks but the box keeps its height: it
    // moves up so that it leaves the keys below it free.
    if (l.pbPass.bottom() + 120 > btnTop) l.pbPass.moveTop(std::max(0.0, btnTop - 120 - kPassHeight));
    const double keyH = kKeyButtonHeight * l.fy;
    l.cmdKey = QRectF(l.pbPass.right() + 120, l.pbPass.top() + (l.pbPass.height() - keyH) / 2,
                      kKeyButtonWidth * l.fx, keyH);
    l.lblPass = QRectF(l.pbPass.left() - 60 - kLabelWidth, l.pbPass.top() + 60, kLabelWidth, kLabelHeight);
    l.imgErr = QRectF(l.btnLogin.left(), l.btnLogin.bottom() + 240, 480, 480);
    l.lblErr =
        QRectF(l.imgErr.right() + 120, l.btnLogin.bottom() + 360, hgW - l.imgErr.right() - 240, kLabelHeight);
    l.Image2 = QRectF(hgW - kTipButtonSize, 0, kTipButtonSize, kTipButtonSize);

    // Digit pad: a top row of clear, space and shift, then 4 x 4 keys.
    const double fk = l.fk;
    const double zW = l.pbZKey.width();
    const double zH = l.pbZKey.height();
    l.cmdClear = QRectF(0, 0, 735 * fk, 450 * fk);
    l.cmdSpace = QRectF(l.cmdClear.right() + 60 * fk, 0, zW - 1590 * fk, 450 * fk);
    l.chbShif = QRectF(zW - 735 * fk, 0, 735 * fk - 15, 450 * fk);
    const double dw = (zW - 360) / 4;
    const double dh = (zH - 600) / 5;
    for (int i = 0; i < 16; ++i)
        l.cmd1all.append(QRectF((dw + 120) * (i % 4), 60 + dh + (dh + 120) * (i / 4), dw, dh));
    // Letter pad: 3 rows of 10.
    const double lw = (l.pbBKey.width() - 1080) / 10;
    const double lh = (l.pbBKey.height() - 240) / 3;
    for (int i = 0; i < 30; ++i)
        l.cmd1allB.append(QRectF((lw + 120) * (i % 10), (lh + 120) * (i / 10), lw, lh));
    return l;
}
