/*
 * Edits the header and footer of two printed documents, number 1 the receipt and number 2 the
 * hospitality receipt, on a page that shows one of them at a time. The constructor builds both
 * sets of controls but loads only document 1; document 2 is filled when its button calls
 * showDocument. Texts enter through loadBonTexts and leave through saveDocument, with the
 * alignment numbers kept in the Document struct beside the boxes. The hidden field txtSettingsMode
 * holds the number of the document on show, and shownDocument reads it from there.
 */
#include "settings/of_frmSettBon.h"

#include "backoffice/officehost.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "printing/printercodes.h"
#include "settings/of_frmBonSettings.h"
#include "settings/pagewidgets.h"
#include "settings/receiptsetup.h"
#include "settings/testreceipt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QTextEdit* textBox(const QString& name, QWidget* parent) {
    auto* t = new QTextEdit(parent);
    t->setObjectName(name);
    // Pasted text arrives without its formatting. Saving takes only the plain text, so pasted
    // fonts or colours would show here and then be lost.
    t->setAcceptRichText(false);
    // Wrapped at the box width: centring is then measured against the box.
    t->setLineWrapMode(QTextEdit::WidgetWidth);
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    t->setFont(f);
    return t;
}

// The boxes hold "\n"; the files and the printer get CR LF.
QString boxText(QString text) {
    // The parameter is a copy, so replacing in place leaves the caller's string alone. "A\r\nB"
    // becomes "A\nB".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void setBoxText(QPlainTextEdit* box, const QString& text) {
    box->setPlainText(boxText(text));
}

} // namespace

of_frmSettBon::of_frmSettBon(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmSettBon"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pbLeiste"));
    auto* barLayout = new QHBoxLayout(bar);
    btnBon = namedButton(QStringLiteral("btnBon"), QStringLiteral("Bon / Rechnung"), bar);
    btnBBeleg = namedButton(QStringLiteral("btnBBeleg"), QStringLiteral("Bewirtungsbeleg"), bar);
    txtSettingsMode = new QLineEdit(bar);
    txtSettingsMode->setObjectName(QStringLiteral("txtSettingsMode"));
    txtSettingsMode->hide();
    for (QPushButton* b : {btnBon, btnBBeleg}) {
        b->setCheckable(true);
        barLayout->addWidget(b);
    }
    barLayout->addStretch();
    layout->addWidget(bar);
    // A click on a checkable button toggles it, so pressing the active one would switch it off.
    // showDocument sets both check states again, which keeps exactly one of them pressed.
    connect(btnBon, &QPushButton::clicked, this, [this] { showDocument(1); });
    connect(btnBBeleg, &QPushButton::clicked, this, [this] { showDocument(2); });

    buildDocument(m_bon, 1);
    buildDocument(m_bbeleg, 2);
    layout->addWidget(m_bon.frame, 1);
    layout->addWidget(m_bbeleg.frame, 1);
    translateForm(this, QStringLiteral("of_frmSettBon"));

    // Read once per page and handed to each test print; a later change of these settings is not
    // picked up by a page that is already open.
    m_specialChars = SpecialChars::fromSettings();
    btnBon->setChecked(true);
    btnBBeleg->setChecked(false);
    m_bon.frame->show();
    m_bbeleg.frame->hide();
    // Also fills the receipt's preview, which printTest takes for both documents.
    loadBonTexts(1);
    txtSettingsMode->setText(QStringLiteral("1"));
    if (host) host->setStatusPanels(getLangText(QStringLiteral("0344")), QStringLiteral(" "));
}

void of_frmSettBon::buildDocument(Document& d, int n) {
    const bool bon = n == 1;
    auto name = [bon](const char* receipt, const char* hospitality) {
        return QString::fromLatin1(bon ? receipt : hospitality);
    };
    d.frame = new QWidget(this);
    d.frame->setObjectName(name("FrameBon", "FrameBBeleg"));
    auto* grid = new QGridLayout(d.frame);
    d.header = textBox(name("txtBonHeader", "txtBBelegHeader"), d.frame);
    d.footer = textBox(name("txtBonFooter", "txtBBelegFooter"), d.frame);
    d.preview = new QPlainTextEdit(d.frame);
    d.preview->setObjectName(name("txtBonInhalt", "txtBBelegInhalt"));
    // For display only: the box is disabled, and without wrapping a long line keeps its columns
    // instead of breaking.
    d.preview->setEnabled(false);
    d.preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    d.preview->setFont(d.header->font());
    d.preview->setStyleSheet(QStringLiteral("background-color: #FFFFC0; color: black;"));
    d.headerFont = new QLineEdit(d.frame);
    d.headerFont->setObjectName(name("txtFontHeader", "txtBBFontHeader"));
    d.footerFont = new QLineEdit(d.frame);
    d.footerFont->setObjectName(name("txtFontFooter", "txtBBFontFooter"));
    for (QLineEdit* e : {d.headerFont, d.footerFont})
        e->setMaximumWidth(60);

    // Called once for the header and once for the footer. It may capture by reference because it
    // runs only inside this function; the click handlers run later and therefore copy n and
    // footer. The 0 and 2 they pass are the numbers applyAlignment turns into left and centred.
    auto alignRow = [&](const char* left, const char* centre, const char* leftBB, const char* centreBB,
                        QLineEdit* font, bool footer) {
        auto* row = new QHBoxLayout;
        auto* l = namedButton(name(left, leftBB), QStringLiteral("links"), d.frame);
        auto* c = namedButton(name(centre, centreBB), QStringLiteral("zentriert"), d.frame);
        connect(l, &QPushButton::clicked, this, [this, n, footer] { setAlignment(n, footer, 0); });
        connect(c, &QPushButton::clicked, this, [this, n, footer] { setAlignment(n, footer, 2); });
        row->addWidget(l);
        row->addWidget(c);
        row->addWidget(new QLabel(QStringLiteral("Druckmodus:"), d.frame));
        row->addWidget(font);
        row->addStretch();
        return row;
    };
    grid->addWidget(new QLabel(QStringLiteral("Kopfzeile"), d.frame), 0, 0);
    grid->addWidget(d.header, 1, 0);
    grid->addLayout(alignRow("cmdLeft", "cmdCenter", "cmdBBLeft", "cmdBBCenter", d.headerFont, false), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Boninhalt"), d.frame), 3, 0);
    grid->addWidget(d.preview, 4, 0);
    grid->addWidget(new QLabel(QStringLiteral("Fußzeile"), d.frame), 5, 0);
    grid->addWidget(d.footer, 6, 0);
    grid->addLayout(alignRow("cmdLeft2", "cmdCenter2", "cmdBBLeft2", "cmdBBCenter2", d.footerFont, true), 7,
                    0);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(4, 2);
    grid->setRowStretch(6, 3);

    auto* buttons = new QHBoxLayout;
    d.save = namedButton(name("cmdSaveBonFooter", "cmdSaveBBFooter"), QStringLiteral("speichern"), d.frame);
    d.testPrint =
        namedButton(name("cmdTestPrint", "cmdTestPrintBB"), QStringLiteral("Test drucken"), d.frame);
    d.layoutEditor =
        namedButton(name("cmdBonSettings", "cmdBBSettings"), QStringLiteral("Bon-Einstellung"), d.frame);
    d.layoutEditor->hide(); // the layout editor has no visible way in
    buttons->addWidget(d.save);
    buttons->addWidget(d.testPrint);
    buttons->addWidget(d.layoutEditor);
    buttons->addStretch();
    grid->addLayout(buttons, 8, 0);
    connect(d.save, &QPushButton::clicked, this, [this, n] { saveDocument(n); });
    connect(d.testPrint, &QPushButton::clicked, this, [this, n] { printTest(n); });
    if (bon) connect(d.layoutEditor, &QPushButton::clicked, this, &of_frmSettBon::cmdBonSettings_Click);
}

// Any text other than "2" counts as document 1, the same fallback that document() uses.
int of_frmSettBon::shownDocument() const {
    return txtSettingsMode->text() == QLatin1String("2") ? 2 : 1;
}

// 0 is left, 1 is right and every other number is centred. The default option covers text without
// an alignment of its own; the merge below covers the blocks already in the box.
void of_frmSettBon::applyAlignment(QTextEdit* box, int alignment) {
    const Qt::Alignment a = alignment == 0   ? Qt::AlignLeft
                            : alignment == 1 ? Qt::AlignRight
                                             : Qt::AlignHCenter;
    QTextOption option = box->document()->defaultTextOption();
    option.setAlignment(a);
    box->document()->setDefaultTextOption(option);
    // Blocks typed before keep their own format: align the whole text.
    QTextCursor all(box->document());
    all.select(QTextCursor::Document);
    // Holds nothing but the alignment, so merging it leaves the other block properties as they
    // are.
    QTextBlockFormat format;
    format.setAlignment(a);
    all.mergeBlockFormat(format);
}

// The number must be stored as well as applied: saveDocument reads it from the Document, not from
// the box, so calling applyAlignment alone would change the view but not what is saved.
void of_frmSettBon::setAlignment(int n, bool footer, int alignment) {
    Document& d = document(n);
    (footer ? d.footerAlignment : d.headerAlignment) = alignment;
    applyAlignment(footer ? d.footer : d.header, alignment);
}

// Loads the texts again on every switch, so typing that was not saved is replaced the next time
// its document is shown.
void of_frmSettBon::showDocument(int n) {
    btnBon->setChecked(n == 1);
    btnBBeleg->setChecked(n == 2);
    txtSettingsMode->setText(QString::number(n));
    m_bon.frame->setVisible(n == 1);
    m_bbeleg.frame->setVisible(n == 2);
    loadBonTexts(n);
}

// The leading :: picks the free function, which the member of the same name would otherwise hide.
// The texts go in before setAlignment because that formats the blocks present at the time, and
// setPlainText creates new ones.
void of_frmSettBon::loadBonTexts(int n) {
    Document& d = document(n);
    const BonTexts texts = ::loadBonTexts(n);
    d.header->setPlainText(boxText(texts.header.text));
    d.footer->setPlainText(boxText(texts.footer.text));
    setAlignment(n, false, texts.header.alignment);
    setAlignment(n, true, texts.footer.alignment);
    d.headerFont->setText(texts.header.printMode);
    d.footerFont->setText(texts.footer.printMode);
    pumpMessages();
    setBoxText(d.preview, bonTextsPreview(n));
}

// Refreshes only the preview of the document on show; header and footer keep what has been typed
// since the last load.
void of_frmSettBon::showBonPreview() {
    const int n = shownDocument();
    setBoxText(document(n).preview, bonTextsPreview(n));
}

// Goes to the receipt's box whichever document is on show.
void of_frmSettBon::showLayoutPreview(const QString& preview) {
    setBoxText(m_bon.preview, preview);
}

// An error ends the method before the journal entry, and the boxes keep their contents so the user
// can correct them and save again. Text, alignment and print mode of both parts go out in one
// call.
void of_frmSettBon::saveDocument(int n) {
    Document& d = document(n);
    BonTexts texts;
    texts.header = {d.header->toPlainText(), d.headerAlignment, d.headerFont->text()};
    texts.footer = {d.footer->toPlainText(), d.footerAlignment, d.footerFont->text()};
    if (const auto error = saveBonTexts(n, texts)) {
        systemMessage(*error, QString(), 3, this);
        return;
    }
    pumpMessages();
    writeJournal(getLangText(QStringLiteral("0343")));
    systemMessage(getLangText(QStringLiteral("0342")), QString(), 0, this);
}

// The host window is disabled for the length of the print, so no further key on it can be pressed
// meanwhile. It is enabled again before the error message, whose parent is this page. Without a
// host only the cursor changes.
void of_frmSettBon::printTest(int n) {
    QWidget* window = m_host ? m_host->hostWindow() : nullptr;
    if (window) window->setEnabled(false);
    setCursor(Qt::WaitCursor);
    // The header and footer in the boxes are not passed along, only the document number and the
    // preview. The box gives back "\n", so the line ends are turned into the printer's CR LF here.
    const PrintResult r =
        printTestBon(TestReceiptVariant::ReceiptTexts, n,
                     readSetting(QStringLiteral("DRUCKER"), QStringLiteral("BonPrinter")), m_specialChars,
                     m_bon.preview->toPlainText().replace('\n', QStringLiteral("\r\n")));
    unsetCursor();
    if (window) window->setEnabled(true);
    if (r.failed()) systemMessage(r.error, QString(), 3, this);
}

void of_frmSettBon::cmdBonSettings_Click() {
    if (QWidget* window = m_host ? m_host->hostWindow() : nullptr)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    auto* editor = new of_frmBonSettings();
    // Qt drops this connection when the page is destroyed, so an editor still open after that no
    // longer calls into it.
    connect(editor, &of_frmBonSettings::previewSaved, this, &of_frmSettBon::showLayoutPreview);
    editor->show();
}
