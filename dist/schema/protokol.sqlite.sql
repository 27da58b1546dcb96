-- Protocol database (audit log), SQLite.  Date columns hold text "yyyy-MM-dd HH:mm:ss".
-- The same tables and columns in the same order as the other backend's script.

CREATE TABLE TBL_AUSWERTUNG (
    SID INTEGER PRIMARY KEY AUTOINCREMENT,
    Datum TEXT,
    Aktion TEXT,
    Checkprotocol TEXT
);

CREATE INDEX ix_auswertung_datum ON TBL_AUSWERTUNG (Datum);
