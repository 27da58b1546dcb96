#pragma once

#include <QString>

class QObject;
class QWidget;

// User-interface texts from the language file language/<strLanguage>.lng of
// the program folder (an INI text file; UTF-8, older files in Windows-1252).
// The texts built into the windows are German and stay wherever the file
// gives none.

// Qt's own texts (file dialogs, standard buttons, context menus) in German,
// the language of the windows, from Qt's translations (qtbase_de.qm of the
// Qt installation).  false when they are not installed: those dialogs then
// speak English.
bool installQtTranslations();

// The language file of the current language (strLanguage).
QString languageFilePath();

// The text of a four-digit code from section "Strings"; "" when the file,
// the section or the key is missing.  At most 511 characters.
QString getLangText(const QString& code);

// Replaces the captions of a window and its controls from the section named
// after the window (its objectName, else its class name):
//   <form>.Caption           the title, only when the window has one
//   <form>.Tag               the window's "Tag" property
//   <control>.Caption        a control's caption (kept when the file has none)
//   <control>(<i>).Caption   a member of a control array (see below)
//   <control>.TabCaption(n)  tab n of a tab widget (set even when empty)
void translateForm(QWidget* form, const QString& formName = QString());

// Marks a control as member `index` of the control array `arrayName` (several
// controls share the name; each reads "<arrayName>(<index>).Caption").
void setControlArrayMember(QObject* control, const QString& arrayName, int index);
// -1 for a control that is no array member.
int controlArrayIndex(const QObject* control);

// The profile read the language file uses, for any INI text file: section
// and key ignore case, the first of duplicates counts, blanks around the value
// and one pair of matching quotes around it are removed; "" when missing.
// The result is cut at its first NUL and to 511 characters.
QString readProfileString(const QString& file, const QString& section, const QString& key);
