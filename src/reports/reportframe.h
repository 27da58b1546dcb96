#pragma once

#include "reports/reporthost.h"
#include "reports/reportperiod.h"
#include "reports/reportperiodpopup.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolButton;

// The frame the back-office report windows share: the top bar pbLeiste2 with
// the report's filters, "Zeitraum:" and the two period fields, the period
// pop-up that a click into either field opens, the image buttons with their
// hand pointer, and the background.  A window adds its lists and buttons and
// says what "übernehmen" runs afterwards (periodTaken).
class ReportWindowFrame : public QWidget {
    Q_OBJECT
public:
    struct Design {
        int fromLeft = 6180; // twips, in the top bar
        int toLeft = 7780;
        int fieldTop = 160;
        int fieldWidth = 1605; // at least as wide as a period text needs
        QString periodCaption = QStringLiteral("Zeitraum:"); // "": none from the frame
        int captionLeft = -1; // -1: right-aligned just left of the start field
        QPoint popupPlace = QPoint(4800, 600);
        PeriodPopupDesign popup = reportPeriodPopupDesign();
        bool withPeriod = true;
        // A panel of the administration area: no bar, no period fields of
        // its own (the area's pop-up serves them), the area's colours.
        bool adminPanel = false;
    };
    ReportWindowFrame(const Design& design, ReportHost host, QWidget* parent = nullptr);
    // A report that is a back-office window with the period fields in its
    // bar (2100 twips wide), or an administration-area panel that adds its
    // own (addPanelPeriodFields).
    static Design periodDesign(bool adminPanel, int fromLeft, int toLeft, QPoint popupPlace);
    // A window or panel without period fields.
    static Design plainDesign(bool adminPanel = false);

    QWidget* topBar() const { return pbLeiste2; }
    QLineEdit* periodFrom() const { return txtUserDatumVon1; }
    QLineEdit* periodTo() const { return txtUserDatumBis1; }
    // The period fields the report reads: a panel's own, else the bar's.
    QLineEdit* fromField() const { return m_panelFrom ? m_panelFrom : txtUserDatumVon1; }
    QLineEdit* toField() const { return m_panelTo ? m_panelTo : txtUserDatumBis1; }
    ReportPeriodPopup* periodPopup() const { return m_popup; }
    const ReportHost& host() const { return m_host; }

    // Reads the period fields; an inverted or unreadable period marks both
    // fields light red (kept until a search with a usable period).
    ReportPeriod readPeriodFields();
    void markPeriodFields(bool bad);

    // An image button in the top bar at `left` (twips) with a tooltip.
    QToolButton* addImageButton(const QString& name, const QString& caption, const QString& tooltip, int left,
                                int width = 900);
    // A label in the top bar.
    QLabel* addBarLabel(const QString& text, int left, int top, int width);

protected:
    // "übernehmen" wrote the fields: the window's follow-up.
    virtual void periodTaken() {}
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int barHeight() const;
    // The bar's visible captions, lists, fields and keys in the order the
    // window placed them.
    QList<QWidget*> barRow() const;
    // Lays `row` out along the bar (layoutPanelRow), on further lines where
    // the window is too narrow.
    void layOutBar(const QList<QWidget*>& row);
    // A panel's two period fields at `top` (twips, 2100 x 375 each).
    void addPanelPeriodFields(const char* fromName, int fromLeft, const char* toName, int toLeft, int top);

private:
    Design m_design;
    ReportHost m_host;
    QWidget* pbLeiste2;
    QLineEdit* txtUserDatumVon1 = nullptr;
    QLineEdit* txtUserDatumBis1 = nullptr;
    ReportPeriodPopup* m_popup = nullptr;
    QLineEdit* m_panelFrom = nullptr;
    QLineEdit* m_panelTo = nullptr;
};

// The background of a period field (white, or light red when marked).
void setPeriodFieldMarked(QLineEdit* field, bool marked);

// The top row of an administration-area panel or a report's bar (labels,
// period fields, combos, touch buttons), left to right at their texts'
// widths; the buttons share what is left (at most 1500 twips each).  With a
// `lineHeight` the row goes on in further lines of that height where it
// does not fit (a caption with the field after it) and the panel grows to
// hold them; without, it takes a smaller font, down to a readable size.
void layoutPanelRow(QWidget* panel, const QList<QWidget*>& row, int lineHeight = 0);

// A touch button of an administration-area panel (dark, caption red under
// the mouse); place in twips.
class QPushButton;
QPushButton* makePanelButton(QWidget* panel, const char* name, const QString& caption, const QRect& place);
