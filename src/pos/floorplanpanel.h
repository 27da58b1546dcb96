#pragma once

// The floor-level table plan of the POS screen: the column of level buttons
// (FrameBtnEbene) and the level frame (FrameTischEbene) with the tables of
// the current level, placed, coloured and named as the floor-plan editor
// stored them.  The panel draws and answers touches; frmMain owns the order
// on screen and opens it when tischSelected arrives.

#include "pos/floorlevels.h"
#include "pos/tableplan.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class TouchButton;

// FrameTischEbene: a back colour, or a picture stretched over it or at its
// own size in the top-left corner.
class EbeneFrame : public QWidget {
    Q_OBJECT
public:
    explicit EbeneFrame(QWidget* parent = nullptr);
    void setBackColour(qint64 colourNumber);
    qint64 backColour() const { return m_back; }
    // A missing or unreadable file leaves the frame without picture.
    void setPicture(const QString& file, bool stretched);
    void clearPicture();
    bool hasPicture() const { return !m_picture.isNull(); }
    bool pictureStretched() const { return m_stretched; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_back = 0xC0C0C0;
    QPixmap m_picture;
    bool m_stretched = false;
};

class FloorPlanPanel : public QObject {
    Q_OBJECT
public:
    // `context` gives the till, operator and current level at each use.
    FloorPlanPanel(QWidget* frameBtnEbene, EbeneFrame* frameTischEbene, std::function<TischContext()> context,
                   QObject* parent = nullptr);

    // The level buttons of the operator (levels whose staff list names the
    // operator's staff id).  strFirstEbeneID becomes the first level's id
    // ("" when none) and strEbeneName its name.
    void setEbeneButtons();
    // The POS load: the first level read, drawn, current and highlighted.
    void showFirstEbene();
    // A level button: that level current, read and drawn; the refresh timer
    // on for networked terminals.
    void btnEbene_Click(int index);
    // One level's look: frame colour or picture, font, scale, mode.
    void readEbeneSettings(qint64 oid);
    // The tables of a level; the count of table buttons drawn.
    int drawEbene(qint64 eID);
    // A touched table: the takeover question on a main till, then
    // tischSelected.  false when nothing is opened.
    bool selectEbeneTisch(int index);

    // The refresh runs on the screen's Timer1 (2 s on networked terminals).
    void setRefreshTimer(QTimer* timer);
    void startRefresh();
    void stopRefresh();
    bool isRefreshing() const { return m_timer && m_timer->isActive(); }

    // State of the plan.
    QString strEbeneName;
    QString strFirstEbeneID;
    double dblEbeneScaleX = 1;
    double dblEbeneScaleY = 1;
    QString strEbeneFont;
    int intEbeneMode = 0;
    int intTischButtonCount = 1;
    int ebeneOrderMode = TableOrder; // 3 on a takeaway level

    int ebeneButtonCount() const { return int(m_levelButtons.size()); }
    TouchButton* btnEbene(int index) const { return m_levelButtons.value(index); }
    int tischButtonCount() const { return int(m_tables.size()); }
    TouchButton* btn(int index) const { return m_tables.value(index); }
    EbeneFrame* frame() const { return m_frame; }
    int refreshCount() const { return m_refreshCount; }

    // Asks whether to take over a table of another terminal; true for "ja".
    // Empty: the touch message box asks.
    std::function<bool()> askTakeover;

signals:
    // A table to open, with the caption of its button (its name).
    void tischSelected(qint64 tischNr, const QString& caption);
    // The level name for lblTisch.
    void ebeneChosen(const QString& name);

private:
    void highlight(int index);
    void timerTick();

    QWidget* m_column;
    EbeneFrame* m_frame;
    std::function<TischContext()> m_context;
    QList<TouchButton*> m_levelButtons;
    QList<TouchButton*> m_tables;
    QList<QString> m_tableNames; // caption of each table without its holder line
    QPointer<QTimer> m_timer;
    int m_refreshCount = 0;
};
