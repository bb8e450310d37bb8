-- The journal's text index as a rebuild leaves it is many segments still to be merged, and every
-- later write pays for part of that merging (about ten times the cost of the write itself for a
-- run of entries). Merged into one segment once here, later writes pay for their own rows only.
INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO) VALUES ('optimize');
