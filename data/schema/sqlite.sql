-- The company database (DB.mdb) on SQLite.
-- Text columns compare without regard to case, as the original Access files did (COLLATE NOCASE);
-- the journal key, all digits, compares by code (BINARY) so that a day's keys are one index range.
-- Dates are stored as text "YYYY-MM-DD HH:MM:SS". Yes/no columns hold 0 or 1.
-- There are no foreign keys: catalogue rows may be deleted while entries still name them.

-- The settings row: one row, Codigo = '1'.
CREATE TABLE configuracion (
    Codigo                   VARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Clave                    VARCHAR(50)  COLLATE NOCASE DEFAULT '',
    Idioma                   VARCHAR(30)  COLLATE NOCASE DEFAULT '',
    DBVersion                INTEGER      DEFAULT 0,
    DecimalesMoneda          INTEGER      DEFAULT 2,
    DecimalesTotalMoneda     INTEGER      DEFAULT 2,
    VerTodos                 BOOLEAN      DEFAULT 0,
    MaximizarVentanas        BOOLEAN      DEFAULT 0,
    NoVistaPrevia            BOOLEAN      DEFAULT 0,
    DesactivarDics           BOOLEAN      DEFAULT 0,
    Apariencia               VARCHAR(50)  COLLATE NOCASE DEFAULT '',
    AparienciaNativa         BOOLEAN      DEFAULT 0,
    ImagenFondo              BLOB,
    ImagenCabecera           BLOB,
    ImagenFondoHeight        INTEGER      DEFAULT 80,
    ColorCabeceraA           INTEGER      DEFAULT 0,
    ColorCabeceraB           INTEGER      DEFAULT 0,
    FuenteCabeceraName       VARCHAR(100) COLLATE NOCASE DEFAULT '',
    FuenteCabeceraSize       INTEGER      DEFAULT 0,
    FuenteCabeceraBold       INTEGER      DEFAULT 0,
    FuenteCabeceraColor      INTEGER      DEFAULT 0,
    FuenteCabeceraLeft       INTEGER      DEFAULT 0,
    FuenteCabeceraTop        INTEGER      DEFAULT 0,
    Nombre                   VARCHAR(100) COLLATE NOCASE DEFAULT '',
    Email                    VARCHAR(100) COLLATE NOCASE DEFAULT '',
    EmailAsunto              VARCHAR(255) COLLATE NOCASE DEFAULT '',
    EmailCuerpo              TEXT         COLLATE NOCASE DEFAULT '',
    SMTPNativo               BOOLEAN      DEFAULT 0,
    SMTPNombre               VARCHAR(100) COLLATE NOCASE DEFAULT '',
    SMTPEmail                VARCHAR(100) COLLATE NOCASE DEFAULT '',
    SMTPServidor             VARCHAR(100) COLLATE NOCASE DEFAULT '',
    SMTPPuerto               INTEGER      DEFAULT 25,
    SMTPTLS                  VARCHAR(3)   COLLATE NOCASE DEFAULT '',
    SMTPUsuario              VARCHAR(100) COLLATE NOCASE DEFAULT '',
    SMTPPassword             VARCHAR(100) COLLATE NOCASE DEFAULT '',
    SMTPEmailCC              VARCHAR(255) COLLATE NOCASE DEFAULT '',
    SMTPEmailBCC             VARCHAR(255) COLLATE NOCASE DEFAULT '',
    SMTPConfirmacion         BOOLEAN      DEFAULT 0,
    SMTPPrioridadAlta        BOOLEAN      DEFAULT 0,
    FirmaCertificado         VARCHAR(255) COLLATE NOCASE DEFAULT '',
    FirmaCertificadoPassword VARCHAR(100) COLLATE NOCASE DEFAULT '',
    FirmaCampo               VARCHAR(100) COLLATE NOCASE DEFAULT '',
    FirmaRazon               VARCHAR(255) COLLATE NOCASE DEFAULT '',
    FirmaLocalizacion        VARCHAR(255) COLLATE NOCASE DEFAULT '',
    FirmaContacto            VARCHAR(255) COLLATE NOCASE DEFAULT ''
);

-- The journal. Keys: two-digit year, month and day and a four-digit sequence of that day.
CREATE TABLE DIARIO (
    ID_DIARIO          VARCHAR(12)  NOT NULL COLLATE BINARY PRIMARY KEY,
    Fecha              DATETIME,
    Importe            DOUBLE,
    Punteado           VARCHAR(1)   COLLATE NOCASE,
    ID_REMITENTES      VARCHAR(6)   COLLATE NOCASE,
    REMITENTESNombre   VARCHAR(50)  COLLATE NOCASE,
    ID_CONCEPTOS       INTEGER,
    ID_CONCEPTOS_BASE  VARCHAR(1)   COLLATE NOCASE,
    CONCEPTOSConcepto  VARCHAR(100) COLLATE NOCASE,
    CONCEPTOSDetalle   VARCHAR(255) COLLATE NOCASE,
    ID_CUENTAS         VARCHAR(32)  COLLATE NOCASE
);
-- Key generation takes the greatest key among the longest ones.
CREATE INDEX IX_DIARIO_KeyLength ON DIARIO (length(ID_DIARIO), ID_DIARIO);

-- Periodic entries: the journal's columns, then the periodicity and the start and end dates.
CREATE TABLE DIARIO_PROGRAMADO (
    ID_DIARIO          VARCHAR(12)  NOT NULL COLLATE BINARY PRIMARY KEY,
    Fecha              DATETIME,
    Importe            DOUBLE,
    Punteado           VARCHAR(1)   COLLATE NOCASE,
    ID_REMITENTES      VARCHAR(6)   COLLATE NOCASE,
    REMITENTESNombre   VARCHAR(50)  COLLATE NOCASE,
    ID_CONCEPTOS       INTEGER,
    ID_CONCEPTOS_BASE  VARCHAR(1)   COLLATE NOCASE,
    CONCEPTOSConcepto  VARCHAR(100) COLLATE NOCASE,
    CONCEPTOSDetalle   VARCHAR(255) COLLATE NOCASE,
    ID_CUENTAS         VARCHAR(32)  COLLATE NOCASE,
    Periodicidad       VARCHAR(30)  COLLATE NOCASE,
    FechaInicio        DATETIME,
    FechaFin           DATETIME
);
CREATE INDEX IX_DIARIO_PROGRAMADO_KeyLength ON DIARIO_PROGRAMADO (length(ID_DIARIO), ID_DIARIO);

CREATE TABLE PERIODICIDAD (
    ID_PERIODICIDAD    VARCHAR(30)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(50)  COLLATE NOCASE
);
CREATE INDEX IX_PERIODICIDAD_Nombre ON PERIODICIDAD (Nombre);

-- Accounts: the key is the account's name.
CREATE TABLE CUENTAS (
    ID_CUENTAS         VARCHAR(32)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Descripcion        VARCHAR(100) COLLATE NOCASE
);

-- Third parties, each with the habitual operation a journal entry can take over.
CREATE TABLE REMITENTES (
    ID_REMITENTES      VARCHAR(6)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(50)  COLLATE NOCASE,
    Direccion          VARCHAR(100) COLLATE NOCASE,
    CodigoPostal       VARCHAR(10)  COLLATE NOCASE,
    Ciudad             VARCHAR(100) COLLATE NOCASE,
    Provincia          VARCHAR(60)  COLLATE NOCASE,
    Telefono           VARCHAR(25)  COLLATE NOCASE,
    Movil              VARCHAR(25)  COLLATE NOCASE,
    Fax                VARCHAR(25)  COLLATE NOCASE,
    Email              VARCHAR(60)  COLLATE NOCASE,
    Web                VARCHAR(60)  COLLATE NOCASE,
    Entidad            VARCHAR(50)  COLLATE NOCASE,
    NumeroCuenta       VARCHAR(23)  COLLATE NOCASE,
    Contacto           VARCHAR(50)  COLLATE NOCASE,
    Observaciones      VARCHAR(255) COLLATE NOCASE,
    ID_CONCEPTOS       INTEGER,
    ID_CONCEPTOS_BASE  VARCHAR(1)   COLLATE NOCASE,
    CONCEPTOSConcepto  VARCHAR(50)  COLLATE NOCASE,
    CONCEPTOSDetalle   VARCHAR(255) COLLATE NOCASE,
    CONCEPTOSImporte   DOUBLE,
    ID_CUENTAS         VARCHAR(32)  COLLATE NOCASE
);
CREATE INDEX IX_REMITENTES_KeyLength ON REMITENTES (length(ID_REMITENTES), ID_REMITENTES);
CREATE INDEX IX_REMITENTES_Nombre ON REMITENTES (Nombre);

-- Usual concepts; integer keys, the greatest plus one.
CREATE TABLE CONCEPTOS (
    ID_CONCEPTOS       INTEGER      NOT NULL PRIMARY KEY,
    ID_CONCEPTOS_BASE  VARCHAR(1)   COLLATE NOCASE,
    Concepto           VARCHAR(100) COLLATE NOCASE,
    Detalle            VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX IX_CONCEPTOS_Concepto ON CONCEPTOS (Concepto);

-- Operation types: '+' income, '-' expense.
CREATE TABLE CONCEPTOS_BASE (
    ID_CONCEPTOS_BASE  VARCHAR(1)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(50)  COLLATE NOCASE
);

-- User-defined fields: one row per column the user added to a table.
CREATE TABLE CAMPOS (
    ID_CAMPOS          INTEGER      NOT NULL PRIMARY KEY AUTOINCREMENT,
    Tabla              VARCHAR(64)  COLLATE NOCASE,
    Campo              VARCHAR(64)  COLLATE NOCASE,
    Tipo               VARCHAR(20)  COLLATE NOCASE,
    Etiqueta           VARCHAR(100) COLLATE NOCASE,
    Clase              VARCHAR(100) COLLATE NOCASE,
    Componente         VARCHAR(100) COLLATE NOCASE,
    Deshabilitado      BOOLEAN      DEFAULT 0,
    Valores            TEXT         COLLATE NOCASE
);

-- Skins offered per language: ID_TEMAS is the skin file's name, ID_IDIOMAS the language code.
CREATE TABLE TEMAS (
    ID_TEMAS           VARCHAR(50)  NOT NULL COLLATE NOCASE,
    ID_IDIOMAS         VARCHAR(2)   NOT NULL COLLATE NOCASE,
    Nombre             VARCHAR(100) COLLATE NOCASE,
    PRIMARY KEY (ID_TEMAS, ID_IDIOMAS)
);

-- Tables that only scripts and report templates read.
CREATE TABLE CALENDARIO (
    ID_CALENDARIO      INTEGER      NOT NULL PRIMARY KEY,
    Fecha              DATETIME,
    Asunto             VARCHAR(100) COLLATE NOCASE,
    Descripcion        TEXT         COLLATE NOCASE
);
CREATE INDEX IX_CALENDARIO_Fecha ON CALENDARIO (Fecha);

CREATE TABLE BANCOS (
    ID_BANCOS          VARCHAR(4)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(100) COLLATE NOCASE
);

CREATE TABLE FORMAS_PAGO (
    ID_FORMAS_PAGO     VARCHAR(6)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(100) COLLATE NOCASE,
    Dias               INTEGER      DEFAULT 0
);

CREATE TABLE PRODUCTOS (
    ID_PRODUCTOS       VARCHAR(20)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(100) COLLATE NOCASE,
    Precio             DOUBLE
);

CREATE TABLE PAISES (
    ID_PAISES          VARCHAR(2)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(100) COLLATE NOCASE
);
CREATE INDEX IX_PAISES_Nombre ON PAISES (Nombre);

CREATE TABLE PROVINCIAS (
    ID_PROVINCIAS      VARCHAR(6)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    ID_PAISES          VARCHAR(2)   COLLATE NOCASE,
    Nombre             VARCHAR(100) COLLATE NOCASE
);
CREATE INDEX IX_PROVINCIAS_Pais ON PROVINCIAS (ID_PAISES, Nombre);

CREATE TABLE CLIENTES (
    ID_CLIENTES        VARCHAR(6)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(100) COLLATE NOCASE,
    NombreComercial    VARCHAR(100) COLLATE NOCASE DEFAULT '',
    NIF                VARCHAR(20)  COLLATE NOCASE,
    Direccion          VARCHAR(100) COLLATE NOCASE,
    CodigoPostal       VARCHAR(10)  COLLATE NOCASE,
    Ciudad             VARCHAR(100) COLLATE NOCASE,
    ID_PROVINCIAS      VARCHAR(6)   COLLATE NOCASE,
    ID_PAISES          VARCHAR(2)   COLLATE NOCASE,
    Telefono           VARCHAR(25)  COLLATE NOCASE,
    Email              VARCHAR(60)  COLLATE NOCASE
);
CREATE INDEX IX_CLIENTES_Nombre ON CLIENTES (Nombre);

CREATE TABLE PROVEEDORES (
    ID_PROVEEDORES     VARCHAR(6)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Nombre             VARCHAR(100) COLLATE NOCASE,
    NombreComercial    VARCHAR(100) COLLATE NOCASE DEFAULT '',
    NIF                VARCHAR(20)  COLLATE NOCASE,
    Direccion          VARCHAR(100) COLLATE NOCASE,
    CodigoPostal       VARCHAR(10)  COLLATE NOCASE,
    Ciudad             VARCHAR(100) COLLATE NOCASE,
    ID_PROVINCIAS      VARCHAR(6)   COLLATE NOCASE,
    ID_PAISES          VARCHAR(2)   COLLATE NOCASE,
    Telefono           VARCHAR(25)  COLLATE NOCASE,
    Email              VARCHAR(60)  COLLATE NOCASE
);
CREATE INDEX IX_PROVEEDORES_Nombre ON PROVEEDORES (Nombre);
