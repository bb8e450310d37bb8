-- The program's saves never merge the pieces of the journal's text index: the program merges them
-- a few pages at a time on a connection of its own, giving way to the saves. The settings a
-- complete index had until now (FTS5's automerge 4, crisismerge 16) made every few saves merge
-- hundreds of pages inside their own commit. Crisismerge stays as a limit for writers of a program
-- that does not merge: a level of the index merges inside a write only once it holds 64 pieces.
INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('automerge', 0);
INSERT INTO DIARIO_TEXTO (DIARIO_TEXTO, rank) VALUES ('crisismerge', 64);
