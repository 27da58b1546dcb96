#pragma once

#include "backoffice/floorplanrules.h"

#include <QList>
#include <QPointF>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class OfficeHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TouchButton;

// A table on the plan area: reports press, move and release with the mouse
// position in the plan area's twips.
class PlanTischButton : public QPushButton {
    Q_OBJECT
public:
    explicit PlanTischButton(QWidget* parent = nullptr);

signals:
    void pressedAt(QPointF twips);
    void movedTo(QPointF twips);
    void releasedAt();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

signals:
    void focused();
};

// pbKopf: the plan area in the level's colour or picture.
class EbenePlanArea : public QWidget {
    Q_OBJECT
public:
    explicit EbenePlanArea(QWidget* parent = nullptr);
    void setBackColour(qint64 colour);
    qint64 backColour() const { return m_back; }
    // A file that does not exist shows no picture.
    void setPicture(const QString& file, bool stretched);
    void clearPicture();
    bool hasPicture() const { return !m_picture.isNull(); }
    bool pictureStretched() const { return m_stretched; }

signals:
    void emptyClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qint64 m_back = 0xFFFFFF;
    QPixmap m_picture;
    bool m_stretched = false;
};

// "Tisch - Ebene" (page code 30, its menu entry hidden): the levels of the
// floor-level table plan and the tables on each.  The rules live in
// backoffice/floorplanrules.h and pos/floorlevels.h; the page holds the
// level shown, its tables as model values (twips) and the buttons that show
// them.
class of_frmTischEbene : public QWidget {
    Q_OBJECT
public:
    // The dialogs of the page; tests put their own answers in.
    struct Dialogs {
        // A colour number, -1 when cancelled.
        std::function<qint64(QWidget*, qint64 current)> chooseColour;
        // A file path, "" when cancelled.
        std::function<QString(QWidget*, const QString& filter)> choosePicture;
        // The chosen font and text colour, nullopt when cancelled.
        std::function<std::optional<EbeneFont>(QWidget*, const EbeneFont& current)> chooseFont;
        // OK / Cancel question: true for OK.
        std::function<bool(const QString& text, const QString& title)> confirm;
        // A message with an OK button.
        std::function<void(const QString& text)> inform;
    };
    explicit of_frmTischEbene(OfficeHost* host, QWidget* parent = nullptr, Dialogs dialogs = {});
    ~of_frmTischEbene() override;

    // --- Levels ----------------------------------------------------------
    void populateEbenen();
    void btnEbene_Click(int index);
    void setEbeneView(qint64 id, int index);
    void cmdNewEbene_Click();
    void cmdSaveEbene_Click();
    void cmdDetailsAus_Click();
    void cmdEbeneDelete_Click();
    void imgSortOben_Click();
    void imgSortUnten_Click();
    // --- Tables ------------------------------------------------------------
    void populateTische(qint64 id);
    void cmdTischEdit_Click();
    void cmdTischBlock_Click();
    void cmdRTisch_Click();
    void selectTisch(int index, bool showPanels = true);
    void deselectTisch();
    void txtTischName_Change(const QString& text);
    void cmdTischDelete_Click();
    void arrowStep(int direction); // a click of cmdO (1), cmdR (2), cmdU (3), cmdL (4)
    void arrowPressed(int direction);
    void arrowReleased();
    void cmdRefresh_Click();
    void cmdSerieDelete_Click();
    void cmdSave_Click(); // both "Tische speichern"
    // --- Access and appearance ---------------------------------------------
    void cmdPersonal_Click();
    void CheckAlle_Click();
    void cmdPersonalSave_Click();
    void cmdPersonalCancel_Click();
    void cmdHFarbe_Click();
    void cmdHBild_Click();
    void CheckBild_Click();
    void cmdTFarbe_Click(bool seriesPanel);
    void cmdFont_Click(bool seriesPanel);

    // --- What tests and the window look at ---------------------------------
    QString currentEbeneID() const { return m_currentEbene; }
    int currentIndex() const { return m_currentIndex; }
    int selectedTisch() const { return m_selected; }
    const QList<PlanTisch>& tables() const { return m_tables; }
    QList<PlanTischButton*> tableButtons() const { return m_tableButtons; }
    QList<TouchButton*> levelButtons() const { return m_levelButtons; }
    QSizeF planSize() const { return m_planSize; }
    QString levelStaffList() const { return m_personal; }
    QString levelFontSpec() const { return m_fontSpec; }
    QString levelPicture() const { return m_bild; }
    EbenePlanArea* pbKopf() const { return m_pbKopf; }
    QWidget* widget(const QString& name) const;
    QLineEdit* field(const QString& name) const;
    QTreeWidget* LvPersonal() const { return m_lvPersonal; }
    // The plan area's size as a screen mode gives it (tests set the mode).
    void setScreenMode(int mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void loadPage();
    void layoutPage();
    void setUpEbenePersonalList();
    void populateEbenePersonal();
    void tickStaff(const QString& list);
    void setMoveButtons();
    void highlightLevel();
    void showDetails(bool show);
    void showTools(bool show, bool seriesPanel);
    void clearTables();
    PlanTischButton* makeTableButton(int index);
    void showTable(int index);
    void placeSizeHandles();
    void hideHandles();
    void startDrag(int index, QPointF twips);
    void dragMove(int index, QPointF twips);
    void applyLevelBackground(const EbeneRow& row);
    QFont defaultTableFont() const;
    EbeneDetails details(bool levelSave) const;
    QList<qint64> levelOids() const;
    void showInfo(const QString& text);
    void markField(QLineEdit* field, qint64 colour);
    QString text(const char* code) const;

    OfficeHost* m_host;
    Dialogs m_dialogs;
    int m_screenMode = 0;
    QSizeF m_planSize;
    QString m_currentEbene; // E_OID as text, "" for none or a new level
    int m_currentIndex = 0;
    int m_selected = -1;
    QList<PlanTisch> m_tables;
    QList<PlanTischButton*> m_tableButtons;
    QList<TouchButton*> m_levelButtons;
    QList<QWidget*> m_handles;
    QString m_bild;
    QString m_fontSpec;
    QString m_personal;
    qint64 m_hFarbe = 12632256;
    qint64 m_tFarbe = 12632256;
    int m_direction = 0;
    bool m_dragging = false;
    bool m_inMove = false;
    QPointF m_press;
    QTimer m_timer1;

    QWidget* m_pbTools = nullptr;
    QWidget* m_frameEbene = nullptr;
    QWidget* m_frameEbeneDetails = nullptr;
    QWidget* m_frameTools = nullptr;
    QWidget* m_pbTischDetails = nullptr;
    QWidget* m_pbTischSerie = nullptr;
    QWidget* m_pbPersonal = nullptr;
    EbenePlanArea* m_pbKopf = nullptr;
    QLineEdit* m_txtEbeneName = nullptr;
    QComboBox* m_comboTModus = nullptr;
    QComboBox* m_comboTStart = nullptr;
    QCheckBox* m_checkBild = nullptr;
    QCheckBox* m_checkAlle = nullptr;
    QTreeWidget* m_lvPersonal = nullptr;
    QLineEdit* m_txtTischName = nullptr;
    QLineEdit* m_txtTischSpalte = nullptr;
    QLineEdit* m_txtTischZeile = nullptr;
    QLineEdit* m_txtSeriename = nullptr;
    QLineEdit* m_txtTischAbstand = nullptr;
};
