#pragma once

#include "DBField.h"

namespace qm::test {

inline FieldDef Field(const QString& name, FieldClass cls = FieldClass::Text, int size = 0,
                      bool memo = false) {
    FieldDef def;
    def.name = name;
    def.cls = cls;
    def.size = size;
    def.memo = memo;
    return def;
}

} // namespace qm::test
