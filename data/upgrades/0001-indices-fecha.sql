-- The journal is searched by date, and every start looks for the periodic entries that fall due by
-- their next date: both read through an index on Fecha.
CREATE INDEX IF NOT EXISTS IX_DIARIO_Fecha
    ON DIARIO (Fecha);
CREATE INDEX IF NOT EXISTS IX_DIARIO_PROGRAMADO_Fecha
    ON DIARIO_PROGRAMADO (Fecha);
