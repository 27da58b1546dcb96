#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"
#include "reports/salescharts.h"
#include "reports/salesstatistics.h"

class QComboBox;
class QLabel;
class QToolButton;

// One chart panel (picArtStat, picArtStat2): title, article line and the
// bar chart, painted from the chart's twips geometry, scaled down only when
// the panel is too small to show it whole.
class SalesChartPanel : public QWidget {
    Q_OBJECT
public:
    SalesChartPanel(SalesChartKind kind, QWidget* parent = nullptr);
    SalesChartDrawing& drawing() { return m_drawing; }
    const SalesChartDrawing& drawing() const { return m_drawing; }
    // The factor (at most 1) the panel paints its twips with.
    double fitScale() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    SalesChartDrawing m_drawing;
};

// "Verkaufsstatistik" (page code 15): quantity, value and share per PLU for
// a period or a month, for all staff or one, with the hour and day charts of
// a clicked article and the A4 prints of the list and the chart.  The rules
// live in reports/salesstatistics.h and reports/salescharts.h.
class of_frmVerkaufsstatistik : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit of_frmVerkaufsstatistik(ReportHost host, QWidget* parent = nullptr);

    bool monthly() const;
    // The search button.  False when nothing was built (an unreadable
    // period marks the fields; a failed query says so): the list is empty
    // then.
    bool imgBBerichtSuche_Click();
    void ComboZeit_Click();
    void ComboShow_Click();
    // A click on a list row: a PLU that is no number changes nothing.
    void lvArtikelName_ItemClick(int row);
    bool printList();  // imgPrint2
    bool printChart(); // imgPrint: the chart shown

    ReportListView* lvArtikelName() const { return m_list; }
    QComboBox* ComboBediener2() const { return m_staff; }
    QComboBox* ComboZeit() const { return m_periodKind; }
    QComboBox* ComboMonat() const { return m_month; }
    QComboBox* ComboJahr() const { return m_year; }
    QComboBox* ComboShow() const { return m_show; }
    SalesChartPanel* picArtStat() const { return m_hourPanel; }
    SalesChartPanel* picArtStat2() const { return m_dayPanel; }
    QString strStatVon() const { return m_von; }
    QString strStatBis() const { return m_bis; }
    QString strStatPLU() const { return m_plu; }
    const SalesStats& stats() const { return m_stats; }

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    qint64 chosenStaff() const;
    SalesStatsFilter searchFilter(bool* ok) const;
    void drawChart();
    void setTitles();
    void clearCharts();
    void placeListAndCharts();

    ReportListView* m_list;
    QLabel* m_staffLabel;
    QComboBox* m_staff;
    QComboBox* m_periodKind;
    QComboBox* m_month;
    QComboBox* m_year;
    QComboBox* m_show;
    QToolButton* m_search;
    QToolButton* m_printList;
    QToolButton* m_printChart;
    SalesChartPanel* m_hourPanel;
    SalesChartPanel* m_dayPanel;
    ReportColumnSort m_sort;
    SalesStats m_stats;
    QString m_von, m_bis, m_plu;
    QString m_currency;
};
