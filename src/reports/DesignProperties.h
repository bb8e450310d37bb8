#pragma once

#include <QStringList>

// The properties the designer offers for an element of a template, by its class, in the order the
// property table lists them: those the report engine reads for that kind of element. An element
// shows these beside the attributes it already has, so a new object can be given its text, font,
// data and highlight.
QStringList offeredProperties(const QString &className);
