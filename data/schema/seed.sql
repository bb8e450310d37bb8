-- The rows the company database is delivered with, for both engines.

-- The settings row. Idioma stays empty so that the first start fills it from cfg.ini.
-- Colours are stored as 0x00BBGGRR: a white to light blue header with dark blue text.
INSERT INTO configuracion (
    Codigo, Clave, Idioma, DBVersion, DecimalesMoneda, DecimalesTotalMoneda,
    VerTodos, MaximizarVentanas, NoVistaPrevia, DesactivarDics, Apariencia, AparienciaNativa,
    ImagenFondo, ImagenCabecera, ImagenFondoHeight, ColorCabeceraA, ColorCabeceraB,
    FuenteCabeceraName, FuenteCabeceraSize, FuenteCabeceraBold, FuenteCabeceraColor,
    FuenteCabeceraLeft, FuenteCabeceraTop,
    Nombre, Email, EmailAsunto, EmailCuerpo,
    SMTPNativo, SMTPNombre, SMTPEmail, SMTPServidor, SMTPPuerto, SMTPTLS, SMTPUsuario, SMTPPassword,
    SMTPEmailCC, SMTPEmailBCC, SMTPConfirmacion, SMTPPrioridadAlta,
    FirmaCertificado, FirmaCertificadoPassword, FirmaCampo, FirmaRazon, FirmaLocalizacion, FirmaContacto
) VALUES (
    '1', '', '', 0, 2, 2,
    1, 0, 0, 0, 'Parvela', 0,
    NULL, NULL, 80, 16777215, 16246477,
    'DejaVu Sans', 16, 1, 12412672,
    16, 24,
    '', '', '', '',
    0, '', '', '', 25, '', '', '',
    '', '', 0, 0,
    '', '', 'Firma', '', '', ''
);

-- The periodicities that the generation of periodic entries knows.
INSERT INTO PERIODICIDAD (ID_PERIODICIDAD, Nombre) VALUES
    ('Semanal', 'Semanal'),
    ('Quincenal', 'Quincenal'),
    ('Mensual', 'Mensual'),
    ('Bimensual', 'Bimensual'),
    ('Trimestral', 'Trimestral'),
    ('Semestral', 'Semestral'),
    ('Anual', 'Anual'),
    ('Una vez', 'Una vez');

INSERT INTO CONCEPTOS_BASE (ID_CONCEPTOS_BASE, Nombre) VALUES
    ('+', 'Ingreso'),
    ('-', 'Gasto');

-- The skins, named in each language: Parvela (light, the default), Noche (dark), Oceano (blue),
-- Pizarra (grey); one row per language code as the language switch sets it.
INSERT INTO TEMAS (ID_TEMAS, ID_IDIOMAS, Nombre) VALUES
    ('Parvela', 'ES', 'Parvela'),
    ('Noche', 'ES', 'Noche'),
    ('Oceano', 'ES', 'Océano'),
    ('Pizarra', 'ES', 'Pizarra'),
    ('Parvela', 'EN', 'Parvela'),
    ('Noche', 'EN', 'Night'),
    ('Oceano', 'EN', 'Ocean'),
    ('Pizarra', 'EN', 'Slate'),
    ('Parvela', 'CA', 'Parvela'),
    ('Noche', 'CA', 'Nit'),
    ('Oceano', 'CA', 'Oceà'),
    ('Pizarra', 'CA', 'Pissarra'),
    ('Parvela', 'DE', 'Parvela'),
    ('Noche', 'DE', 'Nacht'),
    ('Oceano', 'DE', 'Ozean'),
    ('Pizarra', 'DE', 'Schiefer'),
    ('Parvela', 'FR', 'Parvela'),
    ('Noche', 'FR', 'Nuit'),
    ('Oceano', 'FR', 'Océan'),
    ('Pizarra', 'FR', 'Ardoise'),
    ('Parvela', 'CN', 'Parvela'),
    ('Noche', 'CN', '夜间'),
    ('Oceano', 'CN', '海洋'),
    ('Pizarra', 'CN', '石板灰'),
    ('Parvela', 'JP', 'Parvela'),
    ('Noche', 'JP', 'ナイト'),
    ('Oceano', 'JP', 'オーシャン'),
    ('Pizarra', 'JP', 'スレート');
