-- The journal's texts, searched by any part of them: a trigram index over the text columns of each
-- entry (read from DIARIO_TEXTO_FUENTE), so a search for three characters or more reads only the
-- entries that hold all of its runs of three characters, and checks them with its own conditions.
-- The index keeps which entries hold a run, not where (detail=none) nor the texts' sizes
-- (columnsize=0): what such a search needs, at less than half the size. An index built before in
-- the larger form goes first.
-- The index is made empty here and filled by the program after it starts, a few rows at a time in
-- rowid order (INDICES_TEXTO_PENDIENTES: the rows from Desde on are not in it yet; searches read
-- every row until it is complete). The triggers keep in step only the rows already read into it,
-- so that each row goes in exactly once, by a trigger or by the fill.
DROP TRIGGER IF EXISTS DIARIO_TEXTO_ALTA;
DROP TRIGGER IF EXISTS DIARIO_TEXTO_BAJA;
DROP TRIGGER IF EXISTS DIARIO_TEXTO_CAMBIO;
DROP TABLE IF EXISTS DIARIO_TEXTO;
CREATE VIRTUAL TABLE DIARIO_TEXTO
    USING fts5(Texto, content='DIARIO_TEXTO_FUENTE', content_rowid='Fila', tokenize='trigram', detail='none',
               columnsize=0);
-- While it is filled, writes leave its pieces alone: the fill merges them a few pages at a time.
INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('automerge', 0);
INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('crisismerge', 64);
CREATE TABLE IF NOT EXISTS INDICES_TEXTO_PENDIENTES (
    Indice VARCHAR(64) NOT NULL COLLATE NOCASE PRIMARY KEY,
    Desde  INTEGER
);
INSERT OR REPLACE INTO INDICES_TEXTO_PENDIENTES (Indice, Desde)
    SELECT 'DIARIO_TEXTO', coalesce(min(rowid), 0) FROM DIARIO;
CREATE TRIGGER IF NOT EXISTS DIARIO_TEXTO_ALTA AFTER INSERT ON DIARIO BEGIN
    INSERT INTO DIARIO_TEXTO (rowid, Texto)
    SELECT new.rowid, coalesce(new.ID_DIARIO, '') || char(10) || coalesce(new.Punteado, '') || char(10)
            || coalesce(new.ID_REMITENTES, '') || char(10) || coalesce(new.REMITENTESNombre, '') || char(10)
            || coalesce(new.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(new.CONCEPTOSConcepto, '') || char(10)
            || coalesce(new.CONCEPTOSDetalle, '') || char(10) || coalesce(new.ID_CUENTAS, '')
    WHERE NOT EXISTS (SELECT 1 FROM INDICES_TEXTO_PENDIENTES
                      WHERE Indice = 'DIARIO_TEXTO' AND Desde <= new.rowid); END;
CREATE TRIGGER IF NOT EXISTS DIARIO_TEXTO_BAJA AFTER DELETE ON DIARIO BEGIN
    INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rowid, Texto)
    SELECT 'delete', old.rowid, coalesce(old.ID_DIARIO, '') || char(10) || coalesce(old.Punteado, '') || char(10)
            || coalesce(old.ID_REMITENTES, '') || char(10) || coalesce(old.REMITENTESNombre, '') || char(10)
            || coalesce(old.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(old.CONCEPTOSConcepto, '') || char(10)
            || coalesce(old.CONCEPTOSDetalle, '') || char(10) || coalesce(old.ID_CUENTAS, '')
    WHERE NOT EXISTS (SELECT 1 FROM INDICES_TEXTO_PENDIENTES
                      WHERE Indice = 'DIARIO_TEXTO' AND Desde <= old.rowid); END;
CREATE TRIGGER IF NOT EXISTS DIARIO_TEXTO_CAMBIO AFTER UPDATE ON DIARIO BEGIN
    INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rowid, Texto)
    SELECT 'delete', old.rowid, coalesce(old.ID_DIARIO, '') || char(10) || coalesce(old.Punteado, '') || char(10)
            || coalesce(old.ID_REMITENTES, '') || char(10) || coalesce(old.REMITENTESNombre, '') || char(10)
            || coalesce(old.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(old.CONCEPTOSConcepto, '') || char(10)
            || coalesce(old.CONCEPTOSDetalle, '') || char(10) || coalesce(old.ID_CUENTAS, '')
    WHERE NOT EXISTS (SELECT 1 FROM INDICES_TEXTO_PENDIENTES
                      WHERE Indice = 'DIARIO_TEXTO' AND Desde <= old.rowid); INSERT INTO DIARIO_TEXTO (rowid, Texto)
    SELECT new.rowid, coalesce(new.ID_DIARIO, '') || char(10) || coalesce(new.Punteado, '') || char(10)
            || coalesce(new.ID_REMITENTES, '') || char(10) || coalesce(new.REMITENTESNombre, '') || char(10)
            || coalesce(new.ID_CONCEPTOS_BASE, '') || char(10) || coalesce(new.CONCEPTOSConcepto, '') || char(10)
            || coalesce(new.CONCEPTOSDetalle, '') || char(10) || coalesce(new.ID_CUENTAS, '')
    WHERE NOT EXISTS (SELECT 1 FROM INDICES_TEXTO_PENDIENTES
                      WHERE Indice = 'DIARIO_TEXTO' AND Desde <= new.rowid); END;
