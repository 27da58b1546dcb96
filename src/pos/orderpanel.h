#pragma once

#include "pos/poslayout.h"

#include <QList>
#include <QWidget>

class PosKeyboard;
class QLineEdit;
class QTreeWidget;
class TouchButton;

// frameM2 of the POS screen: order entry.  The order list LvWare with its
// numeric and line keys on the left, the category and article keys on the
// right, the order keys (Saldo, interim bill, bill) below, the move and split
// keys, the free-article entry with the on-screen keyboard, the PLU entry and
// the free-text entry.  This class builds and places them (the screen's
// layout rules); what the keys do is order entry's.
class OrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderPanel(QWidget* parent = nullptr);

    // Places every child from the layout; builds the category and article
    // keys for the grid settings (PROGRAMM/WGTaste*, ArtTaste*).
    void applyLayout(const PosScreenLayout& layout, int wgCols, int wgRows, int artCols, int artRows,
                     int artikelPosition);
    // setOrderColumns: the columns of LvWare from GLOBAL/GangVisible and
    // SitzVisible; shows or hides the course and seat keys.
    void setOrderColumns(double scaleX);
    // The list's font at its set size (the screen's text font, scaled to a
    // small screen).
    void setWareFont(const QFont& font);
    // After a refill of LvWare: the line number (up to 999 at least, beside
    // the printer picture), quantity and amount columns as wide as their
    // widest value and title; seat and course columns only while a line has
    // a seat or a course; the article name takes the rest, at a smaller
    // font or on a line of its own under the numbers where its longest word
    // does not fit (fitNameList).
    void fitWareColumns();
    // The order-entry state of a new load.
    virtual void resetEntryState();

    // The food (1) or drinks (2) screen: pictures and caption of the free
    // article key, the free article's preset name, then the category and
    // article keys of that kind.
    void showProductScreen(int prodMode);
    // Back from the article keys to the category keys.
    void backToCategories();
    // clearArticleKeys: empty captions, the button back colour.
    void clearArticleKeys();

    // Filled by order entry: the keys of the categories of a kind, the
    // article keys of a category, the order list, the badges of open counter
    // and takeaway orders.
    virtual void fillCategoryKeys(int prodMode);
    virtual void fillArticleKeys(int categoryId);
    virtual void populateWare();
    virtual void updateParkingButtons();

    // Children by their names on the screen.
    QTreeWidget* LvWare() const { return m_lvWare; }
    QWidget* pb10Key() const { return m_pb10Key; }
    QWidget* pbButton1() const { return m_pbButton1; }
    QWidget* Picture2() const { return m_picture2; }
    QWidget* pbCat1Group() const { return m_pbCat1Group; }
    QWidget* pbCat1Prod() const { return m_pbCat1Prod; }
    QWidget* pbMenu2() const { return m_pbMenu2; }
    QWidget* pbPlu() const { return m_pbPlu; }
    QWidget* pbFreeText() const { return m_pbFreeText; }
    PosKeyboard* picBoxKeyboard() const { return m_keyboard; }
    QLineEdit* txtFreeText() const { return m_txtFreeText; }
    TouchButton* button(const QString& name) const; // any key by its name (cmdSaldo, cmdHH, ...)
    QList<TouchButton*> categoryKeys() const { return m_cmdCat1; }
    QList<TouchButton*> articleKeys() const { return m_cmdArtikel; }
    int prodMode() const { return m_prodMode; }

    // Order-entry state (reset by a load).
    int intLineSent = 0;
    QString strGangOn = QStringLiteral("0");
    QString strNumInput, strMengeX, strMenge, strSitz;
    int intKeyTarget = 0;

private:
    TouchButton* makeKey(QWidget* parent, const QString& name, const QString& text);

    int m_prodMode = 1;
    QVector<int> m_wareWidths; // the widths setOrderColumns gives
    QFont m_wareFont;          // the list's font at its set size
    QTreeWidget* m_lvWare;
    QWidget* m_pb10Key;
    QWidget* m_pbButton1;
    QWidget* m_picture2;
    QWidget* m_pbCat1Group;
    QWidget* m_pbCat1Prod;
    QWidget* m_pbMenu2;
    QWidget* m_pbPlu;
    QWidget* m_pbFreeText;
    QLineEdit* m_txtFreeText;
    PosKeyboard* m_keyboard;
    QList<TouchButton*> m_cmd10key;
    QList<TouchButton*> m_cmdCat1;
    QList<TouchButton*> m_cmdArtikel;
};
