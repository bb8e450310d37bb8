-- The list of text indexes still being filled, also in a company whose journal index was built
-- whole when it was made (it lists none): every company has the same tables, so a backup of one
-- can be restored over another.
CREATE TABLE IF NOT EXISTS INDICES_TEXTO_PENDIENTES (
    Indice VARCHAR(64) NOT NULL COLLATE NOCASE PRIMARY KEY,
    Desde  INTEGER
);
