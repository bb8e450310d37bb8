-- Nothing left to do here: the text index is built, and merged into one segment, by a later upgrade.
SELECT 1;
