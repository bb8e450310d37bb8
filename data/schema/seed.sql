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
-- Pizarra (grey).
INSERT INTO TEMAS (ID_TEMAS, ID_IDIOMAS, Nombre) VALUES
    ('Parvela', 'es', 'Parvela'),
    ('Noche', 'es', 'Noche'),
    ('Oceano', 'es', 'Océano'),
    ('Pizarra', 'es', 'Pizarra'),
    ('Parvela', 'en', 'Parvela'),
    ('Noche', 'en', 'Night'),
    ('Oceano', 'en', 'Ocean'),
    ('Pizarra', 'en', 'Slate'),
    ('Parvela', 'ca', 'Parvela'),
    ('Noche', 'ca', 'Nit'),
    ('Oceano', 'ca', 'Oceà'),
    ('Pizarra', 'ca', 'Pissarra'),
    ('Parvela', 'de', 'Parvela'),
    ('Noche', 'de', 'Nacht'),
    ('Oceano', 'de', 'Ozean'),
    ('Pizarra', 'de', 'Schiefer'),
    ('Parvela', 'fr', 'Parvela'),
    ('Noche', 'fr', 'Nuit'),
    ('Oceano', 'fr', 'Océan'),
    ('Pizarra', 'fr', 'Ardoise'),
    ('Parvela', 'zh', 'Parvela'),
    ('Noche', 'zh', '夜间'),
    ('Oceano', 'zh', '海洋'),
    ('Pizarra', 'zh', '石板灰'),
    ('Parvela', 'ja', 'Parvela'),
    ('Noche', 'ja', 'ナイト'),
    ('Oceano', 'ja', 'オーシャン'),
    ('Pizarra', 'ja', 'スレート');
