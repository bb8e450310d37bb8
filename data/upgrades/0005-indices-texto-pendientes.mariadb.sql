-- MariaDB has no text index of the journal to fill.
DO 0;
