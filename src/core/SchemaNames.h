#pragma once

#include <QString>

// The company database's tables and the columns the program names, each written once.
namespace schema {

namespace table {
inline const QString Journal = QStringLiteral("DIARIO");
inline const QString PeriodicEntries = QStringLiteral("DIARIO_PROGRAMADO");
inline const QString Accounts = QStringLiteral("CUENTAS");
inline const QString ThirdParties = QStringLiteral("REMITENTES");
inline const QString Concepts = QStringLiteral("CONCEPTOS");
inline const QString ConceptTypes = QStringLiteral("CONCEPTOS_BASE");
} // namespace table

namespace column {
// Keys: an entry's (journal and periodic entries alike), and the catalogues' an entry names.
inline const QString EntryKey = QStringLiteral("ID_DIARIO");
inline const QString AccountKey = QStringLiteral("ID_CUENTAS");
inline const QString ThirdPartyKey = QStringLiteral("ID_REMITENTES");
inline const QString ConceptKey = QStringLiteral("ID_CONCEPTOS");
inline const QString ConceptType = QStringLiteral("ID_CONCEPTOS_BASE");
inline const QString PeriodicityKey = QStringLiteral("ID_PERIODICIDAD");
// An entry's own columns (a third party's habitual operation has the concept's three too).
inline const QString ThirdPartyName = QStringLiteral("REMITENTESNombre");
inline const QString ConceptText = QStringLiteral("CONCEPTOSConcepto");
inline const QString ConceptDetail = QStringLiteral("CONCEPTOSDetalle");
inline const QString Amount = QStringLiteral("Importe");
inline const QString Date = QStringLiteral("Fecha");
inline const QString Ticked = QStringLiteral("Punteado");
// A periodic entry's.
inline const QString Periodicity = QStringLiteral("Periodicidad");
inline const QString StartDate = QStringLiteral("FechaInicio");
inline const QString EndDate = QStringLiteral("FechaFin");
// The journal list's running balance, a column of its browse query only.
inline const QString Balance = QStringLiteral("Saldo");
} // namespace column

} // namespace schema
