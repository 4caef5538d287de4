#include "FilterExpr.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// A null value is an empty QVariant: texts and numbers are never stored as "null but typed".
bool IsNull(const QVariant& v) {
    return !v.isValid();
}

// The text a value holds, read in place when it is a text.
const QString& TextOf(const QVariant& v, QString* scratch) {
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    *scratch = DisplayText(v);
    return *scratch;
}

enum class Tok { End, Name, Number, Text, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;
    int at = 0;
};

class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    bool Run(std::vector<Token>* out, QString* error) {
        int i = 0;
        const int n = int(s_.size());
        while (i < n) {
            const QChar c = s_[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.at = i;
            if (c == '(') {
                t.kind = Tok::LParen;
                ++i;
            } else if (c == ')') {
                t.kind = Tok::RParen;
                ++i;
            } else if (c == ',') {
                t.kind = Tok::Comma;
                ++i;
            } else if (c == '\'' || c == '"') {
                const QChar quote = c;
                ++i;
                QString text;
                bool closed = false;
                while (i < n) {
                    if (s_[i] == quote) {
                        if (i + 1 < n && s_[i + 1] == quote) {
                            text += quote;
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    text += s_[i++];
                }
                if (!closed) {
                    *error =
                        QStringLiteral("Незакрытая кавычка в выражении фильтра (позиция %1).").arg(t.at + 1);
                    return false;
                }
                t.kind = Tok::Text;
                t.text = text;
            } else if (c.isDigit() || (c == '.' && i + 1 < n && s_[i + 1].isDigit()) ||
                       (c == '-' && i + 1 < n && (s_[i + 1].isDigit() || s_[i + 1] == '.') &&
                        NumberMayStart(out))) {
                int j = i + 1;
                while (j < n && (s_[j].isDigit() || s_[j] == '.'))
                    ++j;
                t.kind = Tok::Number;
                t.text = s_.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == '_') {
                int j = i + 1;
                while (j < n && (s_[j].isLetterOrNumber() || s_[j] == '_' || s_[j] == '.'))
                    ++j;
                t.kind = Tok::Name;
                t.text = s_.mid(i, j - i);
                i = j;
            } else if (c == '[') {
                const int j = int(s_.indexOf(']', i));
                if (j < 0) {
                    *error = QStringLiteral("Незакрытая скобка в выражении фильтра.");
                    return false;
                }
                t.kind = Tok::Name;
                t.text = s_.mid(i + 1, j - i - 1);
                i = j + 1;
            } else if (c == '=') {
                t.kind = Tok::Op;
                t.text = "=";
                ++i;
            } else if (c == '!' && i + 1 < n && s_[i + 1] == '=') {
                t.kind = Tok::Op;
                t.text = "<>";
                i += 2;
            } else if (c == '<' || c == '>') {
                t.kind = Tok::Op;
                if (i + 1 < n && (s_[i + 1] == '=' || (c == '<' && s_[i + 1] == '>'))) {
                    t.text = s_.mid(i, 2);
                    i += 2;
                } else {
                    t.text = QString(c);
                    ++i;
                }
            } else {
                *error = QStringLiteral("Недопустимый символ «%1» в выражении фильтра (позиция %2).")
                             .arg(c)
                             .arg(i + 1);
                return false;
            }
            out->push_back(t);
        }
        out->push_back(Token{Tok::End, QString(), int(n)});
        return true;
    }

private:
    static bool NumberMayStart(const std::vector<Token>* out) {
        if (out->empty()) return true;
        const Tok k = out->back().kind;
        return k == Tok::Op || k == Tok::LParen || k == Tok::Comma;
    }
    const QString& s_;
};

enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };

// Case-folded wildcard match: % any run, _ one character, a backslash makes the next character plain.
bool LikeMatch(const QString& text, const QString& pattern) {
    int t = 0, p = 0, starP = -1, starT = 0;
    const int tn = int(text.size()), pn = int(pattern.size());
    while (t < tn) {
        if (p < pn && pattern[p] == '%') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p + 1 < pn && pattern[p] == '\\') { // an escaped character stands for itself
            if (pattern[p + 1].toCaseFolded() == text[t].toCaseFolded()) {
                p += 2;
                ++t;
                continue;
            }
        } else if (p < pn && (pattern[p] == '_' || pattern[p].toCaseFolded() == text[t].toCaseFolded())) {
            ++p;
            ++t;
            continue;
        }
        if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
            continue;
        }
        return false;
    }
    while (p < pn && pattern[p] == '%')
        ++p;
    return p == pn;
}

} // namespace

struct FilterExpr::Node {
    enum Kind { And, Or, Not, Compare, Like, IsNullTest, In, Constant } kind;
    // operands: column index >= 0, or a constant
    struct Operand {
        int column = -1;
        QVariant value;
        FieldClass cls = FieldClass::Text;
    };
    std::unique_ptr<Node> a, b;
    Operand left, right;
    std::vector<Operand> list;
    Cmp cmp = Cmp::Eq;
    bool negate = false;
    bool constant = false;
    // LIKE shapes worth a fast path
    enum LikeShape { General, Exact, Prefix, Suffix, Contains } shape = General;
    QString likeCore;

    explicit Node(Kind k) : kind(k) {}

    static const QVariant& Get(const Operand& o, const std::vector<QVariant>& row) {
        return o.column >= 0 ? row[size_t(o.column)] : o.value;
    }

    static bool AsNumber(const QVariant& v, double* out) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
            *out = double(*static_cast<const qlonglong*>(v.constData()));
            return true;
        case QMetaType::QString: {
            bool ok = false;
            *out = static_cast<const QString*>(v.constData())->toDouble(&ok);
            if (ok) return true;
            *out = static_cast<const QString*>(v.constData())->trimmed().replace(',', '.').toDouble(&ok);
            return ok;
        }
        case QMetaType::Int:
            *out = v.toInt();
            return true;
        case QMetaType::Double:
            *out = v.toDouble();
            return true;
        case QMetaType::Bool:
            *out = v.toBool() ? 1 : 0;
            return true;
        default: {
            bool ok = false;
            *out = v.toString().trimmed().replace(',', '.').toDouble(&ok);
            return ok;
        }
        }
    }
    static bool AsDateTime(const QVariant& v, QDateTime* out) {
        if (v.typeId() == QMetaType::QDateTime) {
            *out = v.toDateTime();
            return true;
        }
        if (v.typeId() == QMetaType::QDate) {
            *out = v.toDate().startOfDay();
            return true;
        }
        FieldDef def;
        def.cls = FieldClass::DateTime;
        const QVariant c = CoerceValue(v, def);
        if (c.typeId() == QMetaType::QDateTime) {
            *out = c.toDateTime();
            return true;
        }
        if (c.typeId() == QMetaType::QDate) {
            *out = c.toDate().startOfDay();
            return true;
        }
        return false;
    }
    static bool Numeric(FieldClass c) {
        return c == FieldClass::Integer || c == FieldClass::Decimal || c == FieldClass::Float;
    }

    static int Order(const Operand& lo, const QVariant& l, const Operand& ro, const QVariant& r, bool* ok) {
        *ok = true;
        const bool numeric = Numeric(lo.cls) || Numeric(ro.cls);
        if (numeric) {
            if (l.typeId() == QMetaType::LongLong && r.typeId() == QMetaType::LongLong) {
                const qlonglong x = *static_cast<const qlonglong*>(l.constData());
                const qlonglong y = *static_cast<const qlonglong*>(r.constData());
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            double x, y;
            if (AsNumber(l, &x) && AsNumber(r, &y)) return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (lo.cls == FieldClass::DateTime || ro.cls == FieldClass::DateTime) {
            QDateTime x, y;
            if (AsDateTime(l, &x) && AsDateTime(r, &y)) return x < y ? -1 : (x > y ? 1 : 0);
        }
        QString xs, ys;
        return TextOf(l, &xs).compare(TextOf(r, &ys), Qt::CaseInsensitive);
    }

    bool Holds(int order) const {
        switch (cmp) {
        case Cmp::Eq:
            return order == 0;
        case Cmp::Ne:
            return order != 0;
        case Cmp::Lt:
            return order < 0;
        case Cmp::Le:
            return order <= 0;
        case Cmp::Gt:
            return order > 0;
        case Cmp::Ge:
            return order >= 0;
        }
        return false;
    }

    bool Eval(const std::vector<QVariant>& row) const {
        switch (kind) {
        case And:
            return a->Eval(row) && b->Eval(row);
        case Or:
            return a->Eval(row) || b->Eval(row);
        case Not:
            return !a->Eval(row);
        case Constant:
            return constant;
        case IsNullTest: {
            const QVariant& v = Get(left, row);
            const bool isNull =
                IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty() && false);
            return negate ? !isNull : isNull;
        }
        case Compare: {
            const QVariant& l = Get(left, row);
            const QVariant& r = Get(right, row);
            if (l.typeId() == QMetaType::LongLong && r.typeId() == QMetaType::LongLong) {
                const qlonglong x = *static_cast<const qlonglong*>(l.constData());
                const qlonglong y = *static_cast<const qlonglong*>(r.constData());
                return Holds(x < y ? -1 : (x > y ? 1 : 0));
            }
            if (IsNull(l) || IsNull(r)) return false;
            bool ok;
            return Holds(Order(left, l, right, r, &ok));
        }
        case Like: {
            const QVariant& l = Get(left, row);
            if (IsNull(l)) return false;
            QString scratch;
            const QString& text = TextOf(l, &scratch);
            bool m = false;
            switch (shape) {
            case Exact:
                m = text.compare(likeCore, Qt::CaseInsensitive) == 0;
                break;
            case Prefix:
                m = text.startsWith(likeCore, Qt::CaseInsensitive);
                break;
            case Suffix:
                m = text.endsWith(likeCore, Qt::CaseInsensitive);
                break;
            case Contains:
                m = text.contains(likeCore, Qt::CaseInsensitive);
                break;
            case General:
                m = LikeMatch(text, Get(right, row).toString());
                break;
            }
            return negate ? !m : m;
        }
        case In: {
            const QVariant& l = Get(left, row);
            if (IsNull(l)) return negate ? false : false;
            bool found = false;
            for (const Operand& o : list) {
                const QVariant& r = Get(o, row);
                if (IsNull(r)) continue;
                bool ok;
                if (Order(left, l, o, r, &ok) == 0) {
                    found = true;
                    break;
                }
            }
            return negate ? !found : found;
        }
        }
        return false;
    }
};

namespace {

class Parser {
public:
    Parser(const std::vector<Token>& toks, const std::vector<FieldDef>& fields, std::vector<int>* used)
        : t_(toks), fields_(fields), used_(used) {}

    std::unique_ptr<FilterExpr::Node> Parse(QString* error) {
        auto n = ParseOr();
        if (n && Peek().kind != Tok::End)
            Fail(QStringLiteral("Лишний текст в выражении фильтра: «%1».").arg(Peek().text));
        if (!error_.isEmpty()) {
            *error = error_;
            return nullptr;
        }
        return n;
    }

private:
    using NodeP = std::unique_ptr<FilterExpr::Node>;
    using Node = FilterExpr::Node;

    const Token& Peek(int ahead = 0) const { return t_[std::min(size_t(i_ + ahead), t_.size() - 1)]; }
    const Token& Take() {
        const Token& t = Peek();
        if (i_ < int(t_.size()) - 1) ++i_;
        return t;
    }
    bool IsWord(const Token& t, const char* w) const {
        return t.kind == Tok::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void Fail(const QString& msg) {
        if (error_.isEmpty()) error_ = msg;
    }

    NodeP ParseOr() {
        NodeP left = ParseAnd();
        while (left && IsWord(Peek(), "OR")) {
            Take();
            NodeP right = ParseAnd();
            if (!right) return nullptr;
            auto n = std::make_unique<Node>(Node::Or);
            n->a = std::move(left);
            n->b = std::move(right);
            left = std::move(n);
        }
        return left;
    }
    NodeP ParseAnd() {
        NodeP left = ParseNot();
        while (left && IsWord(Peek(), "AND")) {
            Take();
            NodeP right = ParseNot();
            if (!right) return nullptr;
            auto n = std::make_unique<Node>(Node::And);
            n->a = std::move(left);
            n->b = std::move(right);
            left = std::move(n);
        }
        return left;
    }
    NodeP ParseNot() {
        if (IsWord(Peek(), "NOT")) {
            Take();
            NodeP inner = ParseNot();
            if (!inner) return nullptr;
            auto n = std::make_unique<Node>(Node::Not);
            n->a = std::move(inner);
            return n;
        }
        return ParsePrimary();
    }
    bool ParseOperand(Node::Operand* o) {
        const Token t = Take();
        switch (t.kind) {
        case Tok::Number: {
            bool ok = false;
            if (!t.text.contains('.')) {
                const qlonglong n = t.text.toLongLong(&ok);
                if (ok) {
                    o->value = n;
                    o->cls = FieldClass::Integer;
                    return true;
                }
            }
            const double d = t.text.toDouble(&ok);
            if (!ok) {
                Fail(QStringLiteral("Неверное число «%1» в выражении фильтра.").arg(t.text));
                return false;
            }
            o->value = d;
            o->cls = FieldClass::Decimal;
            return true;
        }
        case Tok::Text:
            o->value = t.text;
            o->cls = FieldClass::Text;
            return true;
        case Tok::Name: {
            if (IsWord(t, "NULL")) {
                o->value = QVariant();
                return true;
            }
            QString name = t.text;
            const int dot = int(name.lastIndexOf('.'));
            if (dot >= 0) name = name.mid(dot + 1);
            for (size_t c = 0; c < fields_.size(); ++c) {
                if (fields_[c].name.compare(name, Qt::CaseInsensitive) == 0) {
                    o->column = int(c);
                    o->cls = fields_[c].cls;
                    used_->push_back(int(c));
                    return true;
                }
            }
            Fail(QStringLiteral("Неизвестное поле «%1» в выражении фильтра.").arg(t.text));
            return false;
        }
        case Tok::End:
            Fail(QStringLiteral("Выражение фильтра не закончено."));
            return false;
        default:
            Fail(QStringLiteral("Неожиданный символ «%1» в выражении фильтра.")
                     .arg(t.text.isEmpty() ? QString(QChar(' ')) : t.text));
            return false;
        }
    }
    // A constant compared with a column takes the column's class once, not per row.
    static void Settle(Node::Operand* constant, const Node::Operand& column) {
        if (constant->column >= 0 || column.column < 0 || IsNull(constant->value)) return;
        FieldDef def;
        def.cls = column.cls;
        if (column.cls == FieldClass::Integer) {
            bool ok = false;
            const qlonglong n = constant->value.toLongLong(&ok);
            if (ok)
                constant->value = n;
            else {
                double d;
                if (Node::AsNumber(constant->value, &d)) constant->value = d;
            }
        } else if (column.cls == FieldClass::Decimal || column.cls == FieldClass::Float) {
            double d;
            if (Node::AsNumber(constant->value, &d)) constant->value = d;
        } else if (column.cls == FieldClass::DateTime) {
            QDateTime dt;
            if (Node::AsDateTime(constant->value, &dt)) constant->value = dt;
        } else if (column.cls == FieldClass::Text) {
            constant->value = DisplayText(constant->value);
        }
    }
    NodeP ParsePrimary() {
        if (Peek().kind == Tok::LParen) {
            Take();
            NodeP inner = ParseOr();
            if (!inner) return nullptr;
            if (Peek().kind != Tok::RParen) {
                Fail(QStringLiteral("Не хватает закрывающей скобки в выражении фильтра."));
                return nullptr;
            }
            Take();
            return inner;
        }
        Node::Operand left;
        if (!ParseOperand(&left)) return nullptr;
        // IS [NOT] NULL
        if (IsWord(Peek(), "IS")) {
            Take();
            auto n = std::make_unique<Node>(Node::IsNullTest);
            if (IsWord(Peek(), "NOT")) {
                Take();
                n->negate = true;
            }
            if (!IsWord(Peek(), "NULL")) {
                Fail(QStringLiteral("После IS ожидается NULL."));
                return nullptr;
            }
            Take();
            n->left = left;
            return n;
        }
        bool negate = false;
        if (IsWord(Peek(), "NOT") && (IsWord(Peek(1), "LIKE") || IsWord(Peek(1), "IN"))) {
            Take();
            negate = true;
        }
        if (IsWord(Peek(), "LIKE")) {
            Take();
            auto n = std::make_unique<Node>(Node::Like);
            n->negate = negate;
            n->left = left;
            if (!ParseOperand(&n->right)) return nullptr;
            if (n->right.column < 0) {
                const QString p = n->right.value.toString();
                n->right.value = p;
                // The pattern's plain text, and where its unescaped wildcards stand.
                QString core;
                int pc = 0;
                bool plain = true, first = false, last = false;
                for (int i = 0; i < int(p.size()); ++i) {
                    const QChar c = p[i];
                    if (c == '\\' && i + 1 < int(p.size())) {
                        core += p[++i];
                    } else if (c == '%') {
                        ++pc;
                        first = first || i == 0;
                        last = last || i == int(p.size()) - 1;
                    } else {
                        plain = plain && c != '_';
                        core += c;
                    }
                }
                if (plain && pc == 0) {
                    n->shape = Node::Exact;
                    n->likeCore = core;
                } else if (plain && pc == 1 && last) {
                    n->shape = Node::Prefix;
                    n->likeCore = core;
                } else if (plain && pc == 1 && first) {
                    n->shape = Node::Suffix;
                    n->likeCore = core;
                } else if (plain && pc == 2 && first && last) {
                    n->shape = Node::Contains;
                    n->likeCore = core;
                }
            }
            return n;
        }
        if (IsWord(Peek(), "IN")) {
            Take();
            auto n = std::make_unique<Node>(Node::In);
            n->negate = negate;
            n->left = left;
            if (Peek().kind != Tok::LParen) {
                Fail(QStringLiteral("После IN ожидается список в скобках."));
                return nullptr;
            }
            Take();
            while (true) {
                Node::Operand o;
                if (!ParseOperand(&o)) return nullptr;
                Settle(&o, left);
                n->list.push_back(o);
                if (Peek().kind == Tok::Comma) {
                    Take();
                    continue;
                }
                if (Peek().kind == Tok::RParen) {
                    Take();
                    break;
                }
                Fail(QStringLiteral("Список IN не закрыт."));
                return nullptr;
            }
            return n;
        }
        if (Peek().kind != Tok::Op) {
            Fail(Peek().kind == Tok::End
                     ? QStringLiteral("Выражение фильтра не закончено.")
                     : QStringLiteral("Ожидается знак сравнения вместо «%1».").arg(Peek().text));
            return nullptr;
        }
        const QString op = Take().text;
        auto n = std::make_unique<Node>(Node::Compare);
        n->left = left;
        if (!ParseOperand(&n->right)) return nullptr;
        if (op == "=")
            n->cmp = Cmp::Eq;
        else if (op == "<>")
            n->cmp = Cmp::Ne;
        else if (op == "<")
            n->cmp = Cmp::Lt;
        else if (op == "<=")
            n->cmp = Cmp::Le;
        else if (op == ">")
            n->cmp = Cmp::Gt;
        else
            n->cmp = Cmp::Ge;
        Settle(&n->right, n->left);
        Settle(&n->left, n->right);
        // Comparing with NULL selects nothing, as in SQL.
        if ((n->left.column < 0 && IsNull(n->left.value)) ||
            (n->right.column < 0 && IsNull(n->right.value))) {
            auto c = std::make_unique<Node>(Node::Constant);
            c->constant = false;
            return c;
        }
        return n;
    }

    const std::vector<Token>& t_;
    const std::vector<FieldDef>& fields_;
    std::vector<int>* used_;
    int i_ = 0;
    QString error_;
};

} // namespace

FilterExpr::FilterExpr() = default;
FilterExpr::~FilterExpr() = default;

std::unique_ptr<FilterExpr> FilterExpr::Parse(const QString& text, const std::vector<FieldDef>& fields,
                                              QString* error) {
    QString dummy;
    if (!error) error = &dummy;
    std::vector<Token> toks;
    if (!Lexer(text).Run(&toks, error)) return nullptr;
    std::unique_ptr<FilterExpr> e(new FilterExpr());
    Parser p(toks, fields, &e->columns_);
    e->root_ = p.Parse(error);
    if (!e->root_) {
        if (error->isEmpty()) *error = QStringLiteral("Неверное выражение фильтра.");
        return nullptr;
    }
    return e;
}

bool FilterExpr::Matches(const std::vector<QVariant>& row) const {
    return root_->Eval(row);
}

bool FilterExpr::Uses(int column) const {
    return std::find(columns_.begin(), columns_.end(), column) != columns_.end();
}

QString LikeEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

QString FilterQuote(const QString& text) {
    return QString(text).replace('\'', QStringLiteral("''"));
}

} // namespace qm
