-- MariaDB has no text index of the journal to merge.
DO 0;
