-- Main database, SQLite.  Date columns hold text "yyyy-MM-dd HH:mm:ss".
-- The same tables and columns in the same order as the other backend's script.

CREATE TABLE tbl_artikel (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    oID INTEGER DEFAULT 0,
    PLU TEXT,
    ProdName TEXT,
    Price REAL DEFAULT 0,
    PriceHH REAL DEFAULT 0,
    ProdTax REAL DEFAULT 0,
    ProdTax2 REAL DEFAULT 0,
    ProdTaxID INTEGER DEFAULT 0,
    CatID INTEGER DEFAULT 0,
    ProdColor INTEGER,
    SortID INTEGER DEFAULT 0,
    Beilage INTEGER DEFAULT 0,
    bestand REAL DEFAULT 0,
    TaxMode INTEGER DEFAULT 0,
    aktiv_update INTEGER DEFAULT 0,
    RezeptDruck INTEGER DEFAULT 0,
    ProdNr TEXT,
    EKPrice REAL DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_kategorien (
    ID INTEGER PRIMARY KEY,
    Catname TEXT,
    Catcolor TEXT,
    Mode INTEGER DEFAULT 0,
    "Index" INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_zutaten (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    zOrID INTEGER DEFAULT 0,
    Zutaten TEXT,
    Preis1 REAL DEFAULT 0,
    Preis2 REAL DEFAULT 0,
    Preis3 REAL DEFAULT 0,
    Preis4 REAL DEFAULT 0,
    ArtikelMode INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_beilage (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    bOrID INTEGER DEFAULT 0,
    Beilage TEXT,
    SortID INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_happyhour (
    CatID INTEGER DEFAULT 0,
    Wochentag INTEGER DEFAULT 0,
    Zeitvon TEXT,
    Zeitbis TEXT,
    Rabatt INTEGER DEFAULT 0
);

CREATE TABLE tbl_personal (
    PersonalID INTEGER PRIMARY KEY AUTOINCREMENT,
    Login TEXT,
    Username TEXT,
    Password TEXT,
    UserSetting1 INTEGER DEFAULT 0,
    UserSetting2 INTEGER DEFAULT 0,
    UserSetting3 INTEGER DEFAULT 0,
    UserSetting4 INTEGER DEFAULT 0,
    UserSetting5 INTEGER DEFAULT 0,
    UserSetting6 INTEGER DEFAULT 0,
    UserSetting7 INTEGER DEFAULT 0,
    UserSetting8 INTEGER DEFAULT 0,
    UserSetting9 INTEGER DEFAULT 0,
    UserSetting10 INTEGER DEFAULT 0,
    UserSetting11 INTEGER DEFAULT 0,
    tischFree INTEGER DEFAULT 0,
    Status INTEGER DEFAULT 0,
    tischColor INTEGER DEFAULT 0,
    aktiv INTEGER DEFAULT 1,
    Checkprotocol TEXT
);

CREATE TABLE TBL_KUNDEN (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    oKID INTEGER DEFAULT 0,
    KNummer TEXT,
    KFirma TEXT,
    KName TEXT,
    KStrasse TEXT,
    KPLZ TEXT,
    KOrt TEXT,
    KKarte TEXT,
    KRabatt REAL DEFAULT 0,
    KComment TEXT,
    KDatum TEXT,
    KGeburtstag TEXT,
    Checkprotocol TEXT
);

CREATE TABLE tbl_Tax (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Tax REAL DEFAULT 0,
    bez TEXT,
    Descr TEXT
);

CREATE TABLE TBL_ZAHLUNG (
    ZMID INTEGER PRIMARY KEY AUTOINCREMENT,
    ZMNAME TEXT,
    ZMTEXT TEXT,
    ZMAKTIV INTEGER DEFAULT 0,
    ZMMESSAGE INTEGER DEFAULT 0,
    ZMDRAWER INTEGER DEFAULT 0,
    ZMBAR INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE TBL_STORNOGROUND (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Bezeichnung TEXT
);

CREATE TABLE tbl_tisch_settings (
    tID INTEGER PRIMARY KEY AUTOINCREMENT,
    t_Nr INTEGER DEFAULT 0,
    t_name TEXT
);

CREATE TABLE TBL_TISCH_EBENE (
    E_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    E_OID INTEGER DEFAULT 0,
    E_NAME TEXT,
    E_FARBE TEXT,
    E_BILD TEXT,
    E_BILDMODE INTEGER DEFAULT 0,
    E_SORT INTEGER DEFAULT 0,
    E_TAXMODE INTEGER DEFAULT 0,
    E_MODE INTEGER DEFAULT 0,
    E_TEXT TEXT,
    E_PERSONAL TEXT,
    E_WIDTH REAL DEFAULT 0,
    E_HEIGHT REAL DEFAULT 0,
    E_AKTIV INTEGER DEFAULT 0
);

CREATE TABLE TBL_EBENE_DETAILS (
    ED_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ED_OID INTEGER DEFAULT 0,
    E_ID INTEGER DEFAULT 0,
    ED_NAME TEXT,
    ED_FARBE INTEGER DEFAULT 0,
    ED_TEXT TEXT
);

CREATE TABLE tbl_tische (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BonNr INTEGER DEFAULT 0,
    TischNr INTEGER DEFAULT 0,
    EbeneID INTEGER DEFAULT 0,
    PersonalID INTEGER DEFAULT 0,
    Datum TEXT,
    settMode INTEGER DEFAULT 0,
    aktive INTEGER DEFAULT 0,
    TischAlias INTEGER DEFAULT 0,
    KassenID INTEGER DEFAULT 0,
    KundenNr INTEGER DEFAULT 0,
    KundenRabatt REAL DEFAULT 0,
    ReservVon TEXT,
    ReservBis TEXT,
    ReservName TEXT,
    ReservKID INTEGER DEFAULT 0
);

CREATE TABLE tbl_temp (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    tpBonID INTEGER DEFAULT 0,
    tpProdID INTEGER DEFAULT 0,
    tpPLU TEXT,
    tpProdName TEXT,
    tpProdPrice REAL DEFAULT 0,
    tpProdAltPrice REAL DEFAULT 0,
    tpProdTax REAL DEFAULT 0,
    tpProdTax2 REAL DEFAULT 0,
    tpProdVol INTEGER DEFAULT 0,
    tpDate TEXT,
    tpKellnerID TEXT,
    tpCatID INTEGER DEFAULT 0,
    tpMode INTEGER DEFAULT 0,
    tpBestellMode INTEGER DEFAULT 0,
    tpHHRabatt INTEGER DEFAULT 0,
    tpKeyID INTEGER DEFAULT 0,
    tpStorno INTEGER DEFAULT 0,
    tpBestellPrint INTEGER DEFAULT 0,
    tpBestellTalonPrint INTEGER DEFAULT 0,
    tpKundenNr INTEGER DEFAULT 0,
    tpKundenRabatt INTEGER DEFAULT 0,
    tpZutaten TEXT,
    tpZutatenText TEXT,
    tpBeilage TEXT,
    tpSitzplatz TEXT,
    tpGang TEXT,
    tpTerminalID INTEGER DEFAULT 0
);

CREATE TABLE tbl_BonNr_temp (
    tpBonNr INTEGER DEFAULT 0
);

CREATE TABLE tbl_bestellungen (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Rechnungsnr TEXT,
    PersonalID INTEGER DEFAULT 0,
    Datum TEXT,
    Artikel TEXT,
    Summe REAL DEFAULT 0,
    Gegeben REAL DEFAULT 0,
    Trinkgeld REAL DEFAULT 0,
    Bezahlt INTEGER DEFAULT 0,
    Cashmode TEXT,
    Zabschlag TEXT DEFAULT '0',
    Eingabe INTEGER DEFAULT 0,
    Ausgabe INTEGER DEFAULT 0,
    KundenID INTEGER DEFAULT 0,
    KundenRabatt REAL DEFAULT 0,
    KundenText TEXT,
    TischText TEXT,
    EbeneID INTEGER DEFAULT 0,
    TischID INTEGER DEFAULT 0,
    TischMode INTEGER DEFAULT 0,
    GastMenge INTEGER DEFAULT 0,
    BStorno INTEGER DEFAULT 0,
    KassenID INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_vwaren (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BonNr INTEGER DEFAULT 0,
    PLU TEXT,
    ProdName TEXT,
    ProdPrice REAL DEFAULT 0,
    ProdTax REAL DEFAULT 0,
    ProdVol INTEGER DEFAULT 0,
    Date TEXT,
    KellnerID TEXT,
    CatID INTEGER DEFAULT 0,
    Mode INTEGER DEFAULT 0,
    KundenRabatt REAL DEFAULT 0,
    vZutaten TEXT,
    vBeilage TEXT,
    vZutatenText TEXT,
    Storno INTEGER DEFAULT 0,
    StornoID INTEGER DEFAULT 0,
    Leergut INTEGER DEFAULT 0,
    KassenID INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_BonNr (
    BonNr TEXT
);

CREATE TABLE TBL_MONITORING (
    MID INTEGER PRIMARY KEY AUTOINCREMENT,
    M_USER TEXT,
    M_DATUM TEXT,
    M_MODE INTEGER DEFAULT 0,
    M_DESCR TEXT,
    StornoText TEXT,
    StornoID INTEGER DEFAULT 0,
    StornoPreis REAL DEFAULT 0,
    StornoMenge REAL DEFAULT 0,
    KassenID INTEGER DEFAULT 0
);

CREATE TABLE tbl_zabschlag (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nr TEXT,
    DatumVon TEXT,
    DatumBis TEXT,
    PersonalID INTEGER DEFAULT 0,
    PersonalName TEXT,
    MengeRechnung INTEGER DEFAULT 0,
    MengeWare INTEGER DEFAULT 0,
    Eingabe INTEGER DEFAULT 0,
    EingabeSum REAL DEFAULT 0,
    Ausgabe INTEGER DEFAULT 0,
    AusgabeSum REAL DEFAULT 0,
    StornoWare INTEGER DEFAULT 0,
    StornoSum REAL DEFAULT 0,
    StornoMwSt REAL DEFAULT 0,
    TotalSum REAL DEFAULT 0,
    TotalMwSt REAL DEFAULT 0,
    TotalSumBar REAL DEFAULT 0,
    TotalMwStBar REAL DEFAULT 0,
    TotalSumEC REAL DEFAULT 0,
    TotalMwStEC REAL DEFAULT 0,
    TotalKundenRabatt REAL DEFAULT 0,
    RNummer TEXT,
    BNummer TEXT,
    Kassenbestand REAL DEFAULT 0,
    KassenID INTEGER DEFAULT 0,
    Checkprotocol TEXT
);

CREATE TABLE tbl_zabLastDate (
    LastDate TEXT
);

CREATE TABLE TBL_ZAB_OTISCHE (
    ZID INTEGER DEFAULT 0,
    E_NAME TEXT,
    T_NAME TEXT,
    T_SUM REAL DEFAULT 0,
    T_USER INTEGER DEFAULT 0
);

CREATE TABLE TBL_ZPROTOKOLL (
    zZNr INTEGER DEFAULT 0,
    z500 INTEGER DEFAULT 0,
    z200 INTEGER DEFAULT 0,
    z100 INTEGER DEFAULT 0,
    z50 INTEGER DEFAULT 0,
    z20 INTEGER DEFAULT 0,
    z10 INTEGER DEFAULT 0,
    z5 INTEGER DEFAULT 0,
    z2 INTEGER DEFAULT 0,
    z1 INTEGER DEFAULT 0,
    z05 INTEGER DEFAULT 0,
    z02 INTEGER DEFAULT 0,
    z01 INTEGER DEFAULT 0,
    z005 INTEGER DEFAULT 0,
    z002 INTEGER DEFAULT 0,
    z001 INTEGER DEFAULT 0
);

CREATE TABLE TBL_TERMINALE (
    TID INTEGER PRIMARY KEY AUTOINCREMENT,
    t_Nr TEXT,
    t_name TEXT,
    UP_DATUM TEXT
);

CREATE TABLE TBL_CONFIG (
    Setting TEXT,
    Value TEXT
);

CREATE TABLE TBL_UPGRADE (
    U_DATUM TEXT,
    U_DESCR TEXT
);

CREATE INDEX ix_artikel_oid ON tbl_artikel (oID);
CREATE INDEX ix_artikel_plu ON tbl_artikel (PLU);
CREATE INDEX ix_artikel_catid ON tbl_artikel (CatID, SortID);
CREATE INDEX ix_tische_bonnr ON tbl_tische (BonNr);
CREATE INDEX ix_temp_bonid ON tbl_temp (tpBonID);
CREATE INDEX ix_bestellungen_datum ON tbl_bestellungen (Datum);
CREATE INDEX ix_bestellungen_zabschlag ON tbl_bestellungen (Zabschlag, Datum);
CREATE INDEX ix_bestellungen_rechnungsnr ON tbl_bestellungen (Rechnungsnr);
CREATE INDEX ix_vwaren_bonnr ON tbl_vwaren (BonNr, Date);
CREATE INDEX ix_vwaren_date ON tbl_vwaren (Date);
CREATE INDEX ix_monitoring_datum ON TBL_MONITORING (M_DATUM);
CREATE INDEX ix_zabschlag_nr ON tbl_zabschlag (Nr);
CREATE INDEX ix_kunden_okid ON TBL_KUNDEN (oKID);
CREATE INDEX ix_config_setting ON TBL_CONFIG (Setting);
