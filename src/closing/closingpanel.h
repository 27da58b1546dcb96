#pragma once

#include "closing/cashsummary.h"
#include "closing/frmzaehlprotokoll.h"
#include "closing/zclosing.h"
#include "closing/zreport.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTreeWidget;
class TouchButton;

// What the closing panel needs of the POS screen that hosts it.  Every member
// may be empty (the panel then does without, as in tests).
struct ClosingPanelHost {
    std::function<double()> countedCash;               // dblBarZAb
    std::function<void(double)> setCountedCash;        // dblBarZAb = value
    std::function<void(int actionCode)> openAdminGate; // administrator prompt with a pending action
    std::function<void()> showTischplan;
    // The command word "zabrechnung": the screen waits a second and runs the
    // cash summary.  Without it the panel refreshes itself.
    std::function<void(const QString& word)> postCommand;
};

// pbF4, the closing panel of the POS function screen: the open period, its
// cash summary, a withdrawal before closing, the cash count and the start of
// the Z closing.  With GLOBAL/ZProtokol 1 a difference between counted and
// expected cash holds the closing in the difference panel pbZEntnahme until
// the operator closes anyway or corrects the count.
class ClosingPanel : public QWidget {
    Q_OBJECT
public:
    explicit ClosingPanel(QWidget* parent = nullptr);

    ClosingPanelHost& host() { return m_host; }
    // The pauses of a second after a closing and a withdrawal (screen stays
    // live); tests set 0.
    void setPauseMs(int ms) { m_pauseMs = ms; }
    // The function screen shows the panel only once the operator's right 2
    // is there; the panel then opens itself each time it is shown.
    void setOpenOnShow(bool on) { m_openOnShow = on; }

    // Opening with right 2 given (the screen checked it, or an administrator
    // typed a password): the period from getOpenPeriodStart to now, the cash
    // summary, the withdrawal amount 0, "ausführen" enabled.
    void openPanel();
    // showKassenbestand: the cash summary of the open bills in [von, bis).
    void showKassenbestand(const QDateTime& von, const QDateTime& bis);

    void cmdStart_Click();
    void cmdZabDone_Click();
    void cmdZabKorrektur_Click();
    void cmdZEntnahme_Click();
    void cmdZprotokoll_Click();

    // The closing of the last start (for the screen and tests).
    const ZClosingResult& lastClosing() const { return m_lastClosing; }
    const KassenbestandSummary& summary() const { return m_summary; }
    bool blnKassenDifferenz() const { return m_summary.kassenDifferenz; }

    QLabel* lblZAbDatum() const { return m_lblZAbDatum; }
    QTreeWidget* lvZabschlag() const { return m_lvZabschlag; }
    QTreeWidget* lvTemp() const { return m_lvTemp; }
    QLineEdit* txtZEntnahme() const { return m_txtZEntnahme; }
    TouchButton* cmdStart() const { return m_cmdStart; }
    QWidget* pbZEntnahme() const { return m_pbZEntnahme; }
    QLabel* lblZConform1() const { return m_lblZConform1; }
    QLabel* lblZConform2() const { return m_lblZConform2; }
    frmZaehlprotokoll* cashCountDialog() const { return m_count; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    double counted() const;
    void runClosingSequence();
    void wait(int ms);
    void markAmountInvalid(bool invalid);

    ClosingPanelHost m_host;
    KassenbestandSummary m_summary;
    ZClosingResult m_lastClosing;
    QString m_lastNrSeen; // newest closing when the period was shown
    QLabel* m_lblZAbDatum = nullptr;
    QTreeWidget* m_lvZabschlag = nullptr;
    QTreeWidget* m_lvTemp = nullptr;
    QLineEdit* m_txtZEntnahme = nullptr;
    TouchButton* m_cmdZEntnahme = nullptr;
    TouchButton* m_cmdZprotokoll = nullptr;
    TouchButton* m_cmdStart = nullptr;
    QWidget* m_pbZEntnahme = nullptr;
    QLabel* m_lblZConform1 = nullptr;
    QLabel* m_lblZConform2 = nullptr;
    QPointer<frmZaehlprotokoll> m_count;
    int m_pauseMs = 1000;
    bool m_openOnShow = false;
    bool m_running = false;  // a closing or withdrawal is under way
    double m_ownCounted = 0; // the counted cash when no screen hosts the panel
};

// Fills a report list widget with report rows (three columns, or as many as
// the rows have).
void showReportRows(QTreeWidget* list, const ReportRows& rows);
