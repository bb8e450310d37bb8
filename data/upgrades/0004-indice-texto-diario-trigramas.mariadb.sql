-- MariaDB searches the journal's texts by reading them: nothing to build.
DO 0;
