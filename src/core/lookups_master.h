#pragma once

#include "core/dropdown.h"

#include <QDateTime>
#include <QString>

class QComboBox;

// Small questions about articles, categories, customers, bills, payment
// methods, cancellation reasons and closings, the shared drop-down lists and
// the switch between back-office child windows.  Each gives its "none" value
// (0, empty text, the stated fallback) for a missing row or a database error.

// --- Articles and categories ---------------------------------------------------

int artikelExists(const QString& oid); // -1 or 0
// Price of the article; a missing article or a failing query is shown in a
// message box ("number : description") and gives 0.
double getArtikelPreis(const QString& oid);
// Mode 1: PriceHH of the article with that PLU as "#,##0.00;" ("0" when NULL
// or unknown); any other mode: empty text.
QString getHHPrice(const QString& plu, int mode);
int isHappyHour(int catId, int weekday); // -1 when a rule exists for that day
int countArtikelInKategorie(int catId);
QString getKategorieName(int catId);

// --- Customers -----------------------------------------------------------------

// The first free customer number above GLOBAL/DefaultKundenNr; empty when none.
QString newKundenNummer();
int existsKundenNummer(qint64 number); // -1 or 0
// Customers whose KNummer (mode 1) or KKarte (mode 2) equals the value.
int countKunden(const QString& value, int mode);
QString getKundenNummer(qint64 oKID);
// "Kunden-Nr.: n", then company, name, street, "postcode town", each on a new
// line (CR LF) when not empty.
QString getKundenAdresse(qint64 oKID);
int countKundenBons(qint64 kundenId);
double getKundenUmsatz(qint64 kundenId);
QString getKundenLastDate(qint64 kundenId); // "dd.mm.yyyy"

// --- Bills ---------------------------------------------------------------------

qint64 getBonIdByRechnungsnr(const QString& rechnungsnr);
QString getBestellungId(const QString& rechnungsnr);
// The customer discount (what 0) or customer (what 1) of the open order with
// that number; when there is no such open order, of the bill whose number is
// the decimal text of `number`.  0 when neither exists or the value is NULL.
double getBonKundenInfo(qint32 number, int what);
// The newest bill (no cash deposit or withdrawal) of the logged-in person.
QString getLastBonID();

// --- Payment methods and cancellation reasons ------------------------------------

QString getZahlungName(int zmid);
// which 1 ZMDRAWER, 2 ZMMESSAGE, 3 ZMBAR of the method with that ZMID (byName
// 0) or ZMNAME (byName 1).
int getZahlungFlag(const QString& key, int byName, int which);
// Id of the first reason whose text contains `text`.
int getStornoGrundID(const QString& text);

// --- Closings, sales and the storno journal --------------------------------------

QDateTime getLastZAbschlagDate();
QDateTime getFirstSaleDateOrNow();
QString getFirstSaleDate(); // "dd.mm.yyyy hh:nn:ss"
int getMonitoringAnzahl(const QDateTime& from, const QDateTime& to, int mode);
double getMonitoringSumme(const QDateTime& from, const QDateTime& to, int mode);

// GLOBAL/StartGeld rounded to two decimals; 0 when it is no number.
double getStartGeld();

// --- Drop-down lists -----------------------------------------------------------

// First text, then the named categories (item data ID).
DropDownList kategorieEntries(const QString& selectedName, const QString& firstText);
void fillComboKategorie(QComboBox& list, const QString& selectedName, const QString& firstText);
// First text, then the reasons; each reason's id is the item data of the
// entry BEFORE its own (callers read position - 1).
DropDownList stornoGrundEntries(const QString& selectedText, const QString& firstText);
void fillComboStornoGrund(QComboBox& list, const QString& selectedText, const QString& firstText);
// The VAT rates (item data ID), no header entry.
DropDownList taxEntries(const QString& selectedRate);
void setTax(QComboBox& list, const QString& selectedRate);
// "Alle", then the closings newest first, limited by the dates when given.
DropDownList zAbschlagEntries(const QString& fromDate, const QString& toDate);
void fillComboZAbschlag(QComboBox& list, int unused, const QString& fromDate, const QString& toDate);
// First text, then "number - name" of the terminals of GLOBAL/NetzNummer and
// GLOBAL/NetzName (item data the number).
DropDownList kasseEntries(const QString& selectedNumber, const QString& firstText);
void fillComboKasse(QComboBox& list, const QString& selectedNumber, const QString& firstText);

// --- Back office -----------------------------------------------------------------

// The class name of the back-office child window number `page`; empty for
// numbers without a window.
QString officeChildWindowName(int page);
// Closes the child window that intOfficePage names (the article import, 6, is
// only hidden so that it keeps its file and mapping).
void unloadOfficeChild();
