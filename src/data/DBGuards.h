#pragma once

#include "DBAlias.h"
#include "DBStreamer.h"

#include <QString>

namespace qm {

// A dataset freed when the scope ends, however it ends (a temporary copy, a directory read once).
class FreedAtEnd {
public:
    FreedAtEnd(DBStreamer* db, DBAlias* alias) : db_(db), alias_(alias) {}
    ~FreedAtEnd() {
        if (db_ && alias_) db_->FreeAlias(alias_);
    }
    FreedAtEnd(const FreedAtEnd&) = delete;
    FreedAtEnd& operator=(const FreedAtEnd&) = delete;

private:
    DBStreamer* db_;
    DBAlias* alias_;
};

// A dataset's controls stay still for the scope and are told once at its end.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(DBAlias* alias) : alias_(alias) {
        if (alias_) alias_->BeginUpdate();
    }
    ~UpdatesSuspended() {
        if (alias_) alias_->EndUpdate();
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    DBAlias* alias_;
};

// Every row of a dataset seen for the scope: its filter is lifted and put back when the scope ends,
// however it ends.
class FilterLifted {
public:
    explicit FilterLifted(DBAlias* alias) : alias_(alias), filter_(alias ? alias->Filter() : QString()) {
        if (!filter_.isEmpty()) alias_->SetFilter(QString());
    }
    ~FilterLifted() {
        if (!filter_.isEmpty()) alias_->SetFilter(filter_);
    }
    FilterLifted(const FilterLifted&) = delete;
    FilterLifted& operator=(const FilterLifted&) = delete;

private:
    DBAlias* alias_;
    QString filter_;
};

} // namespace qm
