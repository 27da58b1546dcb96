#pragma once

#include <QWidget>
#include <array>

class ListColumnSorter;
class OfficeHost;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the ingredient and side-dish pages share.
namespace masterdatapage {
// The page's own light grey over the workspace colour of the page area.
void paintPage(QWidget* page);
// The header bar pbLeiste2.
QWidget* makeBar(QWidget* page);
// A language text, or the built-in German text when the file lacks it.
QString text(const QString& code, const char* fallback);
// The delete question (OK / Abbrechen); true for OK.
bool confirmDelete(QWidget* page, const QString& prompt, const QString& title);
// A write that failed: what was not done and why.
void sayFailed(QWidget* page, const QString& what, const QString& reason, const QString& title);
} // namespace masterdatapage

// The ingredients page of the back office (page code 5): the ingredients of
// the kitchen ("Speisen") or the counter ("Theke") with up to four prices.
// The rules are in ingredients.h.
class of_frmZutaten : public QWidget {
    Q_OBJECT
public:
    explicit of_frmZutaten(OfficeHost* host, QWidget* parent = nullptr);

    void populateZutaten();
    void clearZutatFields();
    void setZutatView(qint64 id);

    int mode() const { return m_mode; }
    qint64 heldId() const { return m_id; }
    QTreeWidget* list() const { return lvZutaten; }
    QLineEdit* nameField() const { return txtZutName; }
    QLineEdit* priceField(int i) const { return txtZutPreis[size_t(i)]; }
    QPushButton* modeButton(int mode) const { return mode == 2 ? cmbCatMode2 : cmbCatMode1; }
    QPushButton* newButton() const { return cmdZutatenNew; }
    QPushButton* deleteButton() const { return cmdZutatenDelete; }
    QPushButton* saveButton() const { return cmdZutatenSave; }

public slots:
    void lvZutaten_ItemClick(QTreeWidgetItem* item);
    void cmdZutatenSave_Click();
    void cmdZutatenDelete_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void modePressed(int mode, bool pressed);
    void showModeStatus();
    void markName(qint64 colour);
    void fitColumns();

    OfficeHost* m_host;
    int m_mode = 1;
    qint64 m_id = 0;

    QWidget* pbLeiste2;
    QPushButton* cmbCatMode1;
    QPushButton* cmbCatMode2;
    QTreeWidget* lvZutaten;
    ListColumnSorter* m_sorter;
    QLineEdit* txtZutName;
    std::array<QLineEdit*, 4> txtZutPreis{};
    QPushButton* cmdZutatenNew;
    QPushButton* cmdZutatenDelete;
    QPushButton* cmdZutatenSave;
};
