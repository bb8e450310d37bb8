-- The company database on MariaDB: the same tables as sqlite.sql.
-- Text columns take the tables' case-insensitive collation (utf8mb4_unicode_ci); the journal key,
-- all digits, compares by code (utf8mb4_bin) so that a day's keys are one index range.
-- Yes/no columns are TINYINT(1) holding 0 or 1. Key generation reads a day's journal keys as a
-- range of the primary key; MariaDB keeps no index on key lengths (a generated column would show
-- among the table's columns).
-- There are no foreign keys: catalogue rows may be deleted while entries still name them.

-- The settings row: one row, Codigo = '1'.
CREATE TABLE configuracion (
    Codigo                   VARCHAR(10)  NOT NULL PRIMARY KEY,
    Clave                    VARCHAR(50)  DEFAULT '',
    Idioma                   VARCHAR(30)  DEFAULT '',
    DBVersion                INT      DEFAULT 0,
    DecimalesMoneda          INT      DEFAULT 2,
    DecimalesTotalMoneda     INT      DEFAULT 2,
    VerTodos                 TINYINT(1) DEFAULT 0,
    MaximizarVentanas        TINYINT(1) DEFAULT 0,
    NoVistaPrevia            TINYINT(1) DEFAULT 0,
    DesactivarDics           TINYINT(1) DEFAULT 0,
    Apariencia               VARCHAR(50)  DEFAULT '',
    AparienciaNativa         TINYINT(1) DEFAULT 0,
    ImagenFondo              LONGBLOB,
    ImagenCabecera           LONGBLOB,
    ImagenFondoHeight        INT      DEFAULT 80,
    ColorCabeceraA           INT      DEFAULT 0,
    ColorCabeceraB           INT      DEFAULT 0,
    FuenteCabeceraName       VARCHAR(100) DEFAULT '',
    FuenteCabeceraSize       INT      DEFAULT 0,
    FuenteCabeceraBold       INT      DEFAULT 0,
    FuenteCabeceraColor      INT      DEFAULT 0,
    FuenteCabeceraLeft       INT      DEFAULT 0,
    FuenteCabeceraTop        INT      DEFAULT 0,
    Nombre                   VARCHAR(100) DEFAULT '',
    Email                    VARCHAR(100) DEFAULT '',
    EmailAsunto              VARCHAR(255) DEFAULT '',
    EmailCuerpo              LONGTEXT     DEFAULT '',
    SMTPNativo               TINYINT(1) DEFAULT 0,
    SMTPNombre               VARCHAR(100) DEFAULT '',
    SMTPEmail                VARCHAR(100) DEFAULT '',
    SMTPServidor             VARCHAR(100) DEFAULT '',
    SMTPPuerto               INT      DEFAULT 25,
    SMTPTLS                  VARCHAR(3)   DEFAULT '',
    SMTPUsuario              VARCHAR(100) DEFAULT '',
    SMTPPassword             VARCHAR(100) DEFAULT '',
    SMTPEmailCC              VARCHAR(255) DEFAULT '',
    SMTPEmailBCC             VARCHAR(255) DEFAULT '',
    SMTPConfirmacion         TINYINT(1) DEFAULT 0,
    SMTPPrioridadAlta        TINYINT(1) DEFAULT 0,
    FirmaCertificado         VARCHAR(255) DEFAULT '',
    FirmaCertificadoPassword VARCHAR(100) DEFAULT '',
    FirmaCampo               VARCHAR(100) DEFAULT '',
    FirmaRazon               VARCHAR(255) DEFAULT '',
    FirmaLocalizacion        VARCHAR(255) DEFAULT '',
    FirmaContacto            VARCHAR(255) DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The journal. Keys: two-digit year, month and day and a four-digit sequence of that day.
CREATE TABLE DIARIO (
    ID_DIARIO          VARCHAR(12)  NOT NULL COLLATE utf8mb4_bin PRIMARY KEY,
    Fecha              DATETIME,
    Importe            DOUBLE,
    Punteado           VARCHAR(1),
    ID_REMITENTES      VARCHAR(6),
    REMITENTESNombre   VARCHAR(50),
    ID_CONCEPTOS       INT,
    ID_CONCEPTOS_BASE  VARCHAR(1),
    CONCEPTOSConcepto  VARCHAR(100),
    CONCEPTOSDetalle   VARCHAR(255),
    ID_CUENTAS         VARCHAR(32)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Periodic entries: the journal's columns, then the periodicity and the start and end dates.
CREATE TABLE DIARIO_PROGRAMADO (
    ID_DIARIO          VARCHAR(12)  NOT NULL COLLATE utf8mb4_bin PRIMARY KEY,
    Fecha              DATETIME,
    Importe            DOUBLE,
    Punteado           VARCHAR(1),
    ID_REMITENTES      VARCHAR(6),
    REMITENTESNombre   VARCHAR(50),
    ID_CONCEPTOS       INT,
    ID_CONCEPTOS_BASE  VARCHAR(1),
    CONCEPTOSConcepto  VARCHAR(100),
    CONCEPTOSDetalle   VARCHAR(255),
    ID_CUENTAS         VARCHAR(32),
    Periodicidad       VARCHAR(30),
    FechaInicio        DATETIME,
    FechaFin           DATETIME
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PERIODICIDAD (
    ID_PERIODICIDAD    VARCHAR(30)  NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_PERIODICIDAD_Nombre ON PERIODICIDAD (Nombre);

-- Accounts: the key is the account's name.
CREATE TABLE CUENTAS (
    ID_CUENTAS         VARCHAR(32)  NOT NULL PRIMARY KEY,
    Descripcion        VARCHAR(100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Third parties, each with the habitual operation a journal entry can take over.
CREATE TABLE REMITENTES (
    ID_REMITENTES      VARCHAR(6)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(50),
    Direccion          VARCHAR(100),
    CodigoPostal       VARCHAR(10),
    Ciudad             VARCHAR(100),
    Provincia          VARCHAR(60),
    Telefono           VARCHAR(25),
    Movil              VARCHAR(25),
    Fax                VARCHAR(25),
    Email              VARCHAR(60),
    Web                VARCHAR(60),
    Entidad            VARCHAR(50),
    NumeroCuenta       VARCHAR(23),
    Contacto           VARCHAR(50),
    Observaciones      VARCHAR(255),
    ID_CONCEPTOS       INT,
    ID_CONCEPTOS_BASE  VARCHAR(1),
    CONCEPTOSConcepto  VARCHAR(50),
    CONCEPTOSDetalle   VARCHAR(255),
    CONCEPTOSImporte   DOUBLE,
    ID_CUENTAS         VARCHAR(32)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_REMITENTES_Nombre ON REMITENTES (Nombre);

-- Usual concepts; integer keys, the greatest plus one.
CREATE TABLE CONCEPTOS (
    ID_CONCEPTOS       INT      NOT NULL PRIMARY KEY,
    ID_CONCEPTOS_BASE  VARCHAR(1),
    Concepto           VARCHAR(100),
    Detalle            VARCHAR(255)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_CONCEPTOS_Concepto ON CONCEPTOS (Concepto);

-- Operation types: '+' income, '-' expense.
CREATE TABLE CONCEPTOS_BASE (
    ID_CONCEPTOS_BASE  VARCHAR(1)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- User-defined fields: one row per column the user added to a table.
CREATE TABLE CAMPOS (
    ID_CAMPOS          INT      NOT NULL AUTO_INCREMENT PRIMARY KEY,
    Tabla              VARCHAR(64),
    Campo              VARCHAR(64),
    Tipo               VARCHAR(20),
    Etiqueta           VARCHAR(100),
    Clase              VARCHAR(100),
    Componente         VARCHAR(100),
    Deshabilitado      TINYINT(1) DEFAULT 0,
    Valores            LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Skins offered per language: ID_TEMAS is the skin file's name, ID_IDIOMAS the language code.
CREATE TABLE TEMAS (
    ID_TEMAS           VARCHAR(50)  NOT NULL,
    ID_IDIOMAS         VARCHAR(2)   NOT NULL,
    Nombre             VARCHAR(100),
    PRIMARY KEY (ID_TEMAS, ID_IDIOMAS)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Tables that only scripts and report templates read.
CREATE TABLE CALENDARIO (
    ID_CALENDARIO      INT      NOT NULL PRIMARY KEY,
    Fecha              DATETIME,
    Asunto             VARCHAR(100),
    Descripcion        LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_CALENDARIO_Fecha ON CALENDARIO (Fecha);

CREATE TABLE BANCOS (
    ID_BANCOS          VARCHAR(4)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE FORMAS_PAGO (
    ID_FORMAS_PAGO     VARCHAR(6)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(100),
    Dias               INT      DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PRODUCTOS (
    ID_PRODUCTOS       VARCHAR(20)  NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(100),
    Precio             DOUBLE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE PAISES (
    ID_PAISES          VARCHAR(2)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_PAISES_Nombre ON PAISES (Nombre);

CREATE TABLE PROVINCIAS (
    ID_PROVINCIAS      VARCHAR(6)   NOT NULL PRIMARY KEY,
    ID_PAISES          VARCHAR(2),
    Nombre             VARCHAR(100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_PROVINCIAS_Pais ON PROVINCIAS (ID_PAISES, Nombre);

CREATE TABLE CLIENTES (
    ID_CLIENTES        VARCHAR(6)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(100),
    NombreComercial    VARCHAR(100) DEFAULT '',
    NIF                VARCHAR(20),
    Direccion          VARCHAR(100),
    CodigoPostal       VARCHAR(10),
    Ciudad             VARCHAR(100),
    ID_PROVINCIAS      VARCHAR(6),
    ID_PAISES          VARCHAR(2),
    Telefono           VARCHAR(25),
    Email              VARCHAR(60)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_CLIENTES_Nombre ON CLIENTES (Nombre);

CREATE TABLE PROVEEDORES (
    ID_PROVEEDORES     VARCHAR(6)   NOT NULL PRIMARY KEY,
    Nombre             VARCHAR(100),
    NombreComercial    VARCHAR(100) DEFAULT '',
    NIF                VARCHAR(20),
    Direccion          VARCHAR(100),
    CodigoPostal       VARCHAR(10),
    Ciudad             VARCHAR(100),
    ID_PROVINCIAS      VARCHAR(6),
    ID_PAISES          VARCHAR(2),
    Telefono           VARCHAR(25),
    Email              VARCHAR(60)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX IX_PROVEEDORES_Nombre ON PROVEEDORES (Nombre);
