#pragma once

#include "backoffice/happyhour.h"

#include <QWidget>
#include <array>
#include <functional>

class OfficeHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The happy-hour editor.  One widget serves as the back-office page (page
// code 10) and as the panel pbHH of the administration area; the options
// carry the differences between the two.
class of_frmHH : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The administration-area panel: lists end at "23:30", the delete
        // question is the touch message box, no status bar text.
        bool adminPanel = false;
    };

    // `host` is the back-office window (its status bar); nullptr for the panel.
    of_frmHH(const Options& options, OfficeHost* host, QWidget* parent = nullptr);

    void updateTree();
    void clearHappyHour();
    void setHappyHourView(int catId);
    // The panel runs this every time the administration area shows it.
    Q_INVOKABLE void showPanel();

    // The grid as a week, and a week into the grid.
    HappyHourWeek shownWeek() const;
    void showWeek(const HappyHourWeek& week);

    int selectedCategory() const { return m_catId; }
    QTreeWidget* tree() const { return TvwBestell; }
    QCheckBox* dayBox(int i) const { return chWoche[size_t(i)]; }
    QComboBox* fromList(int i) const { return ComboVon[size_t(i)]; }
    QComboBox* toList(int i) const { return ComboBis[size_t(i)]; }
    QCheckBox* discountBox() const { return chbHHPreis; }
    QLineEdit* discountField() const { return txtHHRabatt; }
    QPushButton* saveButton() const { return cmdHHSave; }
    QPushButton* deleteButton() const { return cmdHHDelete; }

    // Replaces the delete question (tests): true deletes.
    void setDeleteQuestion(std::function<bool(QWidget*)> ask) { m_askDelete = std::move(ask); }

public slots:
    void TvwBestell_NodeClick(QTreeWidgetItem* node);
    void cmdHHSave_Click();
    void cmdHHDelete_Click();

private:
    void buildControls();
    void selectItem(QComboBox* list, const QString& item);

    Options m_options;
    OfficeHost* m_host;
    int m_catId = 0;
    std::function<bool(QWidget*)> m_askDelete;

    QTreeWidget* TvwBestell;
    std::array<QCheckBox*, 7> chWoche{};
    std::array<QComboBox*, 7> ComboVon{};
    std::array<QComboBox*, 7> ComboBis{};
    QCheckBox* chbHHPreis;
    QLineEdit* txtHHRabatt;
    QPushButton* cmdHHSave;
    QPushButton* cmdHHDelete;
};
