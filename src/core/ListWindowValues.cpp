#include "core/ListWindowValues.h"

namespace {
ListWindowValueReader installed = nullptr;
}

void InstallListWindowValueReader(ListWindowValueReader reader)
{
    installed = reader;
}

ListWindowValueReader CurrentListWindowValueReader()
{
    return installed;
}
