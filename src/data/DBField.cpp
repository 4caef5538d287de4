#include "DBField.h"

#include "DBAlias.h"
#include "DBError.h"
#include "ParseNumber.h"

#include <QLocale>

namespace qm {

const FieldDef& DBField::Def() const {
    return owner_->fields_[size_t(index_)];
}

QVariant DBField::Value() const {
    return owner_->CurrentValue(index_);
}

namespace {

bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

double FloatOf(const QVariant& v) {
    if (IsNullValue(v)) return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (ok) return d;
    return ParseNumber(v.toString(), &d) ? d : 0;
}

} // namespace

// Reads of a stored cell go to its column directly; a pending value is read as the value it is.
bool DBField::IsNull() const {
    if (const QVariant* p = owner_->PendingValue(index_)) return IsNullValue(*p);
    const RowId r = owner_->CurrentRowId();
    return r == kNoRow || owner_->store_.Column(index_).IsNull(r);
}

QString DBField::AsString() const {
    if (const QVariant* p = owner_->PendingValue(index_))
        return p->typeId() == QMetaType::QString ? *static_cast<const QString*>(p->constData())
                                                 : DisplayText(*p);
    const RowId r = owner_->CurrentRowId();
    return r == kNoRow ? QString() : owner_->store_.Column(index_).String(r);
}

qlonglong DBField::AsInteger() const {
    const RowId r = owner_->CurrentRowId();
    if (!owner_->PendingValue(index_) && r != kNoRow) {
        const CellColumn& col = owner_->store_.Column(index_);
        if (col.IsNull(r)) return 0;
        if (col.Kind() == CellKind::Integer && !col.Odd(r)) return col.Int(r);
    }
    const QVariant v = Value();
    if (v.typeId() == QMetaType::LongLong) return *static_cast<const qlonglong*>(v.constData());
    if (IsNullValue(v)) return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok) return n;
    return qlonglong(FloatOf(v));
}

double DBField::AsFloat() const {
    return FloatOf(Value());
}

QDateTime DBField::AsDateTime() const {
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

void DBField::SetValue(const QVariant& value) {
    if (!owner_->Editing())
        throw DBError(QStringLiteral("Набор данных не находится в режиме редактирования или вставки."));
    owner_->SetPendingValue(index_, value);
}

QVariant CoerceValue(const QVariant& value, const FieldDef& def) {
    if (IsNullValue(value)) return QVariant();
    switch (def.cls) {
    case FieldClass::Integer: {
        if (value.typeId() == QMetaType::LongLong) return value;
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok) return n;
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return QVariant();
        double d = 0;
        if (ParseNumber(text, &d)) return qlonglong(d);
        return value; // kept as given; the database decides
    }
    case FieldClass::Decimal: {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            QString s = QString::number(value.toDouble(), 'f', def.scale > 0 ? def.scale : 6);
            if (def.scale <= 0 && s.contains('.')) {
                while (s.endsWith('0'))
                    s.chop(1);
                if (s.endsWith('.')) s.chop(1);
            }
            return s;
        }
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return QString::number(value.toLongLong());
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return QVariant();
        return QString(text).replace(',', '.');
    }
    case FieldClass::Float: {
        if (value.typeId() == QMetaType::Double) return value;
        bool ok = false;
        double d = value.toDouble(&ok);
        if (!ok) ok = ParseNumber(value.toString(), &d);
        if (ok) return d;
        return value.toString().trimmed().isEmpty() ? QVariant() : value;
    }
    case FieldClass::DateTime:
        if (value.typeId() == QMetaType::QDateTime) {
            // The wall clock is what the database keeps: moments are held without a time zone.
            const QDateTime dt = value.toDateTime();
            return dt.timeSpec() == Qt::UTC ? value : QVariant(QDateTime(dt.date(), dt.time(), Qt::UTC));
        }
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QTime) return value;
        {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) return QVariant();
            QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
            if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            if (dt.isValid()) return QDateTime(dt.date(), dt.time(), Qt::UTC);
            QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            if (d.isValid()) return d;
            return value;
        }
    case FieldClass::Text:
        if (value.typeId() == QMetaType::QString) return value;
        return DisplayText(value);
    case FieldClass::Other:
        return value;
    }
    return value;
}

QString NumberText(const QVariant& value, FieldClass cls) {
    if (IsNullValue(value)) return QString();
    if (cls != FieldClass::Decimal && cls != FieldClass::Float && value.typeId() != QMetaType::Double)
        return DisplayText(value);
    QString s = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                    ? QString::number(value.toDouble(), 'f', 6)
                    : value.toString().trimmed();
    const qsizetype point = s.indexOf('.');
    if (point < 0) return s;
    for (qsizetype i = point + 1; i < s.size(); ++i)
        if (!s[i].isDigit()) return s; // not a plain number: shown as it stands
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    if (s == QLatin1String("-0")) return QStringLiteral("0");
    if (s.size() > point) s.replace(point, 1, QLocale().decimalPoint());
    return s;
}

QString DisplayText(const QVariant& value) {
    if (IsNullValue(value)) return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

} // namespace qm
