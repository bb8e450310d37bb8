-- The journal's texts, searched by any part of them: a trigram index over the text columns of
-- each entry, one line per column, so a search for three characters or more reads only the entries
-- that hold them. The index is read from the journal itself (a view), rebuilt here once and kept in
-- step by the triggers; a rebuild of the file renumbers rows and rebuilds it again.
CREATE VIEW IF NOT EXISTS DIARIO_TEXTO_FUENTE AS
    SELECT rowid AS Fila,
           coalesce(ID_DIARIO, '') || char(10) || coalesce(Punteado, '') || char(10)
           || coalesce(ID_REMITENTES, '') || char(10) || coalesce(REMITENTESNombre, '') || char(10)
           || coalesce(ID_CONCEPTOS_BASE, '') || char(10) || coalesce(CONCEPTOSConcepto, '') || char(10)
           || coalesce(CONCEPTOSDetalle, '') || char(10) || coalesce(ID_CUENTAS, '') AS Texto
    FROM DIARIO;
CREATE VIRTUAL TABLE IF NOT EXISTS DIARIO_TEXTO
    USING fts5(Texto, content='DIARIO_TEXTO_FUENTE', content_rowid='Fila', tokenize='trigram');
INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO) VALUES ('rebuild');
CREATE TRIGGER IF NOT EXISTS DIARIO_TEXTO_ALTA AFTER INSERT ON DIARIO BEGIN
    INSERT INTO DIARIO_TEXTO (rowid, Texto)
    VALUES (new.rowid, coalesce(new.ID_DIARIO, '') || char(10) || coalesce(new.Punteado, '') || char(10)
            || coalesce(new.ID_REMITENTES, '') || char(10) || coalesce(new.REMITENTESNombre, '') || char(10)
            || coalesce(new.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(new.CONCEPTOSConcepto, '') || char(10)
            || coalesce(new.CONCEPTOSDetalle, '') || char(10) || coalesce(new.ID_CUENTAS, '')); END;
CREATE TRIGGER IF NOT EXISTS DIARIO_TEXTO_BAJA AFTER DELETE ON DIARIO BEGIN
    INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rowid, Texto)
    VALUES ('delete', old.rowid, coalesce(old.ID_DIARIO, '') || char(10) || coalesce(old.Punteado, '') || char(10)
            || coalesce(old.ID_REMITENTES, '') || char(10) || coalesce(old.REMITENTESNombre, '') || char(10)
            || coalesce(old.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(old.CONCEPTOSConcepto, '') || char(10)
            || coalesce(old.CONCEPTOSDetalle, '') || char(10) || coalesce(old.ID_CUENTAS, '')); END;
CREATE TRIGGER IF NOT EXISTS DIARIO_TEXTO_CAMBIO AFTER UPDATE ON DIARIO BEGIN
    INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rowid, Texto)
    VALUES ('delete', old.rowid, coalesce(old.ID_DIARIO, '') || char(10) || coalesce(old.Punteado, '') || char(10)
            || coalesce(old.ID_REMITENTES, '') || char(10) || coalesce(old.REMITENTESNombre, '') || char(10)
            || coalesce(old.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(old.CONCEPTOSConcepto, '') || char(10)
            || coalesce(old.CONCEPTOSDetalle, '') || char(10) || coalesce(old.ID_CUENTAS, '')); INSERT INTO DIARIO_TEXTO (rowid, Texto)
    VALUES (new.rowid, coalesce(new.ID_DIARIO, '') || char(10) || coalesce(new.Punteado, '') || char(10)
            || coalesce(new.ID_REMITENTES, '') || char(10) || coalesce(new.REMITENTESNombre, '') || char(10)
            || coalesce(new.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(new.CONCEPTOSConcepto, '') || char(10)
            || coalesce(new.CONCEPTOSDetalle, '') || char(10) || coalesce(new.ID_CUENTAS, '')); END;
