#pragma once

#include "backoffice/startpage.h"
#include "printing/deviceexchange.h"

#include <QHash>
#include <QWidget>

class OfficeHost;
class QChartView;
class QLabel;
class QPushButton;
class QToolButton;
class ReportListView;

// The back office's start page and the administration area's dashboard
// panel pbStart, one widget.  The page shows the running turnover since the
// last closing with its four prints, the staff chart, the five-day chart and
// this terminal's open orders with the paid/open chart, one panel at a time
// up to 1024 pixels, all four on a wider page.  The panel shows the three
// views (every terminal's open orders) chosen by three buttons.  Both
// compute everything once, when they load.
class of_frm_Start : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool adminPanel = false;
    };
    // The page loads at once; the panel when the area first shows it.
    of_frm_Start(const Options& options, OfficeHost* host, QWidget* parent = nullptr);

    // The load: turnover lists, header, the three views, the turnover panel.
    void loadStartPage();

    void setBedienerChart();
    void setTageChart();
    void setUpOpenOrderList();
    void sayUnreadParts();
    void setOffeneTischeView();

    // The page's panel buttons (cmdStat1 ...) and the panel's view buttons
    // (cmdStart1 ...).
    void choosePanel(const QString& button);
    void chooseView(const QString& button);
    void layoutStartPage();

    // The four prints of the turnover lists.
    PrintResult printTotalsBon();
    PrintResult printCategoriesBon();
    bool printTotalsA4();
    bool printCategoriesA4();

    double dblGesamtUmsatz() const { return m_gesamtUmsatz; }
    double dblOffenSumme() const { return m_offenSumme; }
    int intTischFunktion() const { return m_tischFunktion; }
    const StartPageControls& controls() const { return m_controls; }
    ReportListView* lvStat1() const { return m_lvStat1; }
    ReportListView* lvStat2() const { return m_lvStat2; }
    ReportListView* lvOpenOrder() const { return m_lvOpenOrder; }
    QChartView* chart(int number) const; // 1 staff, 2 five days, 3 paid/open
    QString headerText() const;

public slots:
    // The administration area runs it whenever it shows the panel; the
    // views are filled the first time only.
    void showPanel();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void buildAdminPanel();
    QWidget* control(const QString& name) const { return m_named.value(name); }
    template <typename T>
    T* named(T* widget, const char* name);
    void colourPanelButtons(const QString& chosen);
    void applyPlaces();
    bool printA4(ReportListView* list, const QString& titleKey);

    Options m_options;
    OfficeHost* m_host;
    bool m_loaded = false;
    QString m_unread; // why a part of the page could not be read ("" when all was)
    int m_tischFunktion = 0;
    double m_gesamtUmsatz = 0;
    double m_offenSumme = 0;
    StartPageControls m_controls;
    QHash<QString, QWidget*> m_named;
    QLabel* m_dateTime = nullptr;
    ReportListView* m_lvStat1 = nullptr;
    ReportListView* m_lvStat2 = nullptr;
    ReportListView* m_lvOpenOrder = nullptr;
    QChartView* m_charts[3] = {nullptr, nullptr, nullptr};
};
