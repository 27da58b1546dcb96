-- Rows a new installation starts with, for every backend (run after the
-- schema script).  Checkprotocol values are the stamps of the program's
-- default keys; passwords are stored hashed (see README for the defaults).

-- Category slots: 1-20 kitchen (food page), 21-40 counter (drinks page).
-- Columns in table order: ID, Catname, Catcolor, Mode, Index, Checkprotocol
-- (positional, so the one reserved column name needs no quoting).
INSERT INTO tbl_kategorien VALUES (1, 'Vorspeisen', '', 1, 1, '148058134102141092202208020111');
INSERT INTO tbl_kategorien VALUES (2, 'Hauptgerichte', '', 1, 2, '178062218102003123049121109079185120162');
INSERT INTO tbl_kategorien VALUES (3, 'Desserts', '', 1, 3, '061087232192169167235097');
INSERT INTO tbl_kategorien VALUES (4, NULL, '', 1, 4, NULL);
INSERT INTO tbl_kategorien VALUES (5, NULL, '', 1, 5, NULL);
INSERT INTO tbl_kategorien VALUES (6, NULL, '', 1, 6, NULL);
INSERT INTO tbl_kategorien VALUES (7, NULL, '', 1, 7, NULL);
INSERT INTO tbl_kategorien VALUES (8, NULL, '', 1, 8, NULL);
INSERT INTO tbl_kategorien VALUES (9, NULL, '', 1, 9, NULL);
INSERT INTO tbl_kategorien VALUES (10, NULL, '', 1, 10, NULL);
INSERT INTO tbl_kategorien VALUES (11, NULL, '', 1, 11, NULL);
INSERT INTO tbl_kategorien VALUES (12, NULL, '', 1, 12, NULL);
INSERT INTO tbl_kategorien VALUES (13, NULL, '', 1, 13, NULL);
INSERT INTO tbl_kategorien VALUES (14, NULL, '', 1, 14, NULL);
INSERT INTO tbl_kategorien VALUES (15, NULL, '', 1, 15, NULL);
INSERT INTO tbl_kategorien VALUES (16, NULL, '', 1, 16, NULL);
INSERT INTO tbl_kategorien VALUES (17, NULL, '', 1, 17, NULL);
INSERT INTO tbl_kategorien VALUES (18, NULL, '', 1, 18, NULL);
INSERT INTO tbl_kategorien VALUES (19, NULL, '', 1, 19, NULL);
INSERT INTO tbl_kategorien VALUES (20, NULL, '', 1, 20, NULL);
INSERT INTO tbl_kategorien VALUES (21, 'Alkoholfreie Getränke', '', 2, 1, '202002159120205123233059040014080090002180119188112091049139222');
INSERT INTO tbl_kategorien VALUES (22, 'Bier und Wein', '', 2, 2, '153232053120140179104193250010206210095');
INSERT INTO tbl_kategorien VALUES (23, 'Heissgetränke', '', 2, 3, '125211005119174064015185155195012138162');
INSERT INTO tbl_kategorien VALUES (24, NULL, '', 2, 4, NULL);
INSERT INTO tbl_kategorien VALUES (25, NULL, '', 2, 5, NULL);
INSERT INTO tbl_kategorien VALUES (26, NULL, '', 2, 6, NULL);
INSERT INTO tbl_kategorien VALUES (27, NULL, '', 2, 7, NULL);
INSERT INTO tbl_kategorien VALUES (28, NULL, '', 2, 8, NULL);
INSERT INTO tbl_kategorien VALUES (29, NULL, '', 2, 9, NULL);
INSERT INTO tbl_kategorien VALUES (30, NULL, '', 2, 10, NULL);
INSERT INTO tbl_kategorien VALUES (31, NULL, '', 2, 11, NULL);
INSERT INTO tbl_kategorien VALUES (32, NULL, '', 2, 12, NULL);
INSERT INTO tbl_kategorien VALUES (33, NULL, '', 2, 13, NULL);
INSERT INTO tbl_kategorien VALUES (34, NULL, '', 2, 14, NULL);
INSERT INTO tbl_kategorien VALUES (35, NULL, '', 2, 15, NULL);
INSERT INTO tbl_kategorien VALUES (36, NULL, '', 2, 16, NULL);
INSERT INTO tbl_kategorien VALUES (37, NULL, '', 2, 17, NULL);
INSERT INTO tbl_kategorien VALUES (38, NULL, '', 2, 18, NULL);
INSERT INTO tbl_kategorien VALUES (39, NULL, '', 2, 19, NULL);
INSERT INTO tbl_kategorien VALUES (40, NULL, '', 2, 20, NULL);

INSERT INTO tbl_Tax (Tax, bez, Descr) VALUES (7.7, 'A', 'Normalsatz');
INSERT INTO tbl_Tax (Tax, bez, Descr) VALUES (2.5, 'B', 'Reduzierter Satz');

-- Demo menu: in the house at 7.7 %, takeaway food and soft drinks at 2.5 %.
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0101', 'Tagessuppe', 8.50, 0, 7.7, 2.5, 1, 1, 1, 0, 0, 0, 0, '0101', '179205003161112080057063067021156252155196');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0102', 'Gemischter Salat', 9.50, 0, 7.7, 2.5, 1, 1, 2, 0, 0, 0, 0, '0102', '081027145106118015127195033108134217056034240092058138194175');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0201', 'Wiener Schnitzel mit Pommes frites', 32.00, 0, 7.7, 2.5, 1, 2, 1, 0, 0, 0, 0, '0201', '135255199158148083196101239146012079071030223183180109186050024209166194216028173214034001207047066209095148187021058');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0202', 'Zürcher Geschnetzeltes mit Rösti', 36.50, 0, 7.7, 2.5, 1, 2, 2, 0, 0, 0, 0, '0202', '159196093124021134158226175254140031250040126001178193126160021014047054255228102227064047065168004226126050091');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0203', 'Spaghetti Bolognese', 22.00, 0, 7.7, 2.5, 1, 2, 3, 0, 0, 0, 0, '0203', '128043211203009210053184144151138232049165204178066130171096222079069189');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0301', 'Meringue mit Rahm', 9.00, 0, 7.7, 2.5, 1, 3, 1, 0, 0, 0, 0, '0301', '050008121034052050148018246253141179118253133199172070151001185');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '0302', 'Coupe Dänemark', 11.50, 0, 7.7, 2.5, 1, 3, 2, 0, 0, 0, 0, '0302', '225075002155001014246175165038094237042143092092217135134');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2101', 'Mineralwasser 5dl', 5.50, 0, 7.7, 2.5, 1, 21, 1, 0, 0, 0, 0, '2101', '200031244220159232094187166169196031213248038054187108188234222');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2102', 'Cola 3.3dl', 5.00, 0, 7.7, 2.5, 1, 21, 2, 0, 0, 0, 0, '2102', '072233000252065138244097004155054090134129');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2103', 'Orangensaft 3dl', 5.50, 0, 7.7, 2.5, 1, 21, 3, 0, 0, 0, 0, '2103', '138227171129235008230109175206087036070101212136071041156');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2201', 'Lagerbier 5dl', 6.50, 0, 7.7, 7.7, 1, 22, 1, 0, 0, 0, 0, '2201', '051149148160173177081050244064017231024068177119234');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2202', 'Hauswein rot 1dl', 7.00, 0, 7.7, 7.7, 1, 22, 2, 0, 0, 0, 0, '2202', '069203179025220078037139049219112208152083191044030131241165');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2301', 'Kaffee Crème', 4.50, 0, 7.7, 2.5, 1, 23, 1, 0, 0, 0, 0, '2301', '236254096175115095111163217043068137228062000010');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2302', 'Espresso', 4.20, 0, 7.7, 2.5, 1, 23, 2, 0, 0, 0, 0, '2302', '061064124140231050112041210228190155');
INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, ProdTaxID, CatID, SortID, Beilage, bestand, TaxMode, aktiv_update, ProdNr, Checkprotocol) VALUES (0, '2303', 'Tee', 4.50, 0, 7.7, 2.5, 1, 23, 3, 0, 0, 0, 0, '2303', '179235226020211003198');
UPDATE tbl_artikel SET oID = ID WHERE oID = 0;

-- Staff member 1 (all rights) and a service member without rights.
INSERT INTO tbl_personal (Login, Username, Password, UserSetting1, UserSetting2, UserSetting3, UserSetting4, UserSetting5, UserSetting6, UserSetting7, UserSetting8, UserSetting9, UserSetting10, UserSetting11, tischFree, Status, tischColor, aktiv, Checkprotocol) VALUES ('Admin', 'Administrator', 'pbkdf2-sha256$800$LlArR4Aovg1CFGWUYKZLIQ==$KvDR8lqBHoAbokBEZTX6YGnRIBSNEQruzE3duO4hekw=', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 8421376, 1, '055252225221105');
INSERT INTO tbl_personal (Login, Username, Password, UserSetting1, UserSetting2, UserSetting3, UserSetting4, UserSetting5, UserSetting6, UserSetting7, UserSetting8, UserSetting9, UserSetting10, UserSetting11, tischFree, Status, tischColor, aktiv, Checkprotocol) VALUES ('Service', 'Servicepersonal', 'pbkdf2-sha256$800$b3JNOIFgRRidsUklRZV6vw==$i8jqDqN4Bpe6ZRtAEmb/hCy3y4gNl5JFTOn5ITA6B4Y=', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32768, 1, '015099234077099233248');

-- Payment methods: cash (counts as cash, opens the drawer) and two cards
-- (the payment terminal is asked first).
INSERT INTO TBL_ZAHLUNG (ZMNAME, ZMTEXT, ZMAKTIV, ZMMESSAGE, ZMDRAWER, ZMBAR, Checkprotocol) VALUES ('Bar', 'Barzahlung', 1, 0, 1, 1, '069160103');
INSERT INTO TBL_ZAHLUNG (ZMNAME, ZMTEXT, ZMAKTIV, ZMMESSAGE, ZMDRAWER, ZMBAR, Checkprotocol) VALUES ('EC-Karte', 'Debitkarte', 1, 1, 0, 0, '093181120165011204235177');
INSERT INTO TBL_ZAHLUNG (ZMNAME, ZMTEXT, ZMAKTIV, ZMMESSAGE, ZMDRAWER, ZMBAR, Checkprotocol) VALUES ('Kreditkarte', 'Kreditkarte', 1, 1, 0, 0, '084125135213131120198241168209');

INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES ('Falsch gebucht');
INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES ('Gast hat storniert');
INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES ('Bon reaktivieren');

-- Numbering and single-row tables that the program only updates.
INSERT INTO tbl_BonNr (BonNr) VALUES ('');
INSERT INTO tbl_BonNr_temp (tpBonNr) VALUES (0);
INSERT INTO tbl_zabLastDate (LastDate) VALUES ('');

-- Schema version; update.ini brings it to the program's version.
INSERT INTO TBL_CONFIG (Setting, Value) VALUES ('version', '3.4.12');
