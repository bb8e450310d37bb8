-- The journal's texts, one line per text column of each entry, as the text index reads them (the
-- index itself is built by a later upgrade; a rebuild of the file reads it again from here).
CREATE VIEW IF NOT EXISTS DIARIO_TEXTO_FUENTE AS
    SELECT rowid AS Fila,
           coalesce(ID_DIARIO, '') || char(10) || coalesce(Punteado, '') || char(10)
           || coalesce(ID_REMITENTES, '') || char(10) || coalesce(REMITENTESNombre, '') || char(10)
           || coalesce(ID_CONCEPTOS_BASE, '') || char(10) || coalesce(CONCEPTOSConcepto, '') || char(10)
           || coalesce(CONCEPTOSDetalle, '') || char(10) || coalesce(ID_CUENTAS, '') AS Texto
    FROM DIARIO;
