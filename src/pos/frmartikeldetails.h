#pragma once

// frmArtikelDetails: the ingredient options of one order line.  It takes the
// place of the order entry (frameM2) while the POS screen is disabled: the
// line's figures and its options on the left, one button per ingredient of
// the line's kind on the right.  "übernehmen" stores the options and the new
// price into the line; "abbrechen" leaves the line as it was.

#include "pos/lineoptions.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

class frmMain;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TouchButton;

class frmArtikelDetails : public QWidget {
    Q_OBJECT
public:
    // `screen` may be nullptr (tests): `ctx` then gives the database and role.
    frmArtikelDetails(frmMain* screen, const QString& lineId, int zutatMode, int artHHRabatt,
                      const OrderContext& ctx);

    // Opening from the POS screen's "Zutaten" key; nullptr when no line is selected.
    static frmArtikelDetails* open(frmMain* screen, const QString& lineId, int zutatMode, int artHHRabatt);

    // --- What it shows --------------------------------------------------------
    QLabel* lblArtikelName() const { return m_lblArtikelName; }
    QLineEdit* txtPreis() const { return m_txtPreis; }
    QLineEdit* txtHHPreis() const { return m_txtHHPreis; }
    QLineEdit* txtMenge() const { return m_txtMenge; }
    QLineEdit* txtTax() const { return m_txtTax; }
    QTreeWidget* lvDefault() const { return m_lvDefault; }
    const QList<TouchButton*>& zutatButtons() const { return m_cmdZutaten; }
    TouchButton* priceButton(int k) const { return m_cmdZutatenPreis[size_t(k)]; }
    QWidget* frameZTPreis() const { return m_frameZTPreis; }
    TouchButton* key(const QString& name) const; // cmdZutatenText1/2, cmdZutatenDelete, cmdExit, cmdClose
    QList<ZutatOption> options() const;
    QString prefixWord() const { return m_prefix; }

    // --- What the keys do -------------------------------------------------------
    void cmdZutaten_Click(int index);
    void cmdZutatenText_Click(const QString& word); // "ohne", "extra"
    void addZutatModifier(int k);
    void selectOption(int row); // from 0; -1 none
    void cmdZutatenDelete_Click();
    void cmdExit_Click();  // "übernehmen"
    void cmdClose_Click(); // "abbrechen"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLeftColumn(double f, int heightTwips);
    void showLineDetails();
    void fillZutatenButtons();
    void showZutatPrices(qint64 id);
    void showOptions(const QList<ZutatOption>& list, int current);
    void setPrefix(const QString& word);
    void leave(bool saved);

    QPointer<frmMain> m_screen;
    OrderContext m_ctx;
    QString m_strTempID;
    int m_zutatMode = 0;
    int m_artHHRabatt = 0;
    std::optional<LineDetails> m_line;
    QString m_zutatName;
    qint64 m_zutatId = 0;
    QString m_prefix;
    std::array<double, 4> m_priceValues{};

    QLabel* m_lblArtikelName = nullptr;
    QLineEdit* m_txtPreis = nullptr;
    QLineEdit* m_txtHHPreis = nullptr;
    QLineEdit* m_txtMenge = nullptr;
    QLineEdit* m_txtTax = nullptr;
    QTreeWidget* m_lvDefault = nullptr;
    QWidget* m_frameZTPreis = nullptr;
    std::array<TouchButton*, 4> m_cmdZutatenPreis{};
    QWidget* m_pbZutaten = nullptr;
    QList<TouchButton*> m_cmdZutaten;
    QList<TouchButton*> m_keys;
};
