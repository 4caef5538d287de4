/*
 * Turns a filter text into a tree of FilterExpr::Node that is later evaluated row by row. Lexer
 * splits the text into tokens closed by an End token. Parser then descends by precedence, from OR
 * to AND to NOT to a primary: a comparison, IS NULL, LIKE, IN or a parenthesised group. Field
 * names become column indexes, recorded in the expression's column list, and constants are
 * converted to their column's class once. LIKE patterns are classified by shape. FilterExpr::Parse
 * compiles the finished tree against the fields before Matches may use it. FilterQuote and
 * FilterLikeQuote escape user text for placing inside filter texts.
 */
#include "FilterExpr.h"

#include "FilterNode.h"
#include "ParseNumber.h"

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

// Keywords such as AND, OR, NOT, IS, LIKE, IN and NULL are lexed as Name tokens. The parser
// recognises them without regard to case; Op holds only comparison signs.
enum class Tok { End, Name, Number, Text, Op, LParen, RParen, Comma };

// at is the 0-based character index of the token's start; error messages show it plus one.
struct Token {
    Tok kind = Tok::End;
    QString text;
    int at = 0;
};

// Keeps only a reference to the text, so the text must outlive Run.
class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    // On success, the tokens are followed by an End token placed at the text's length. On failure,
    // error is set and out may hold a partial list.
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
                // A bracketed name runs to the first ']', so it can hold spaces but cannot contain
                // ']' itself.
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
                // "!=" is stored as "<>", so the parser has one spelling of inequality.
                t.text = "<>";
                i += 2;
            } else if (c == '<' || c == '>') {
                t.kind = Tok::Op;
                // Takes "<=", ">=" and "<>" as two-character signs and otherwise a lone "<" or
                // ">".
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

} // namespace

namespace {

// A recursive-descent parser over the token list. i_ is the cursor, and each parse method returns
// null on failure after recording a message. used_ collects the column index of every field name
// resolved, duplicates included.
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

    // Reading past the end is clamped to the last token, which is End, so lookahead never runs off
    // the list.
    const Token& Peek(int ahead = 0) const { return t_[std::min(size_t(i_ + ahead), t_.size() - 1)]; }
    // The cursor never moves past End, so repeated Take calls at the end keep returning End.
    const Token& Take() {
        const Token& t = Peek();
        if (i_ < int(t_.size()) - 1) ++i_;
        return t;
    }
    bool IsWord(const Token& t, const char* w) const {
        return t.kind == Tok::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void Fail(const QString& msg) {
        // Keeps the first message only, so the deeper cause is reported rather than failures
        // raised while unwinding.
        if (error_.isEmpty()) error_ = msg;
    }

    // Builds left-nested nodes: "a OR b OR c" becomes Or(Or(a, b), c). Because each side is parsed
    // by ParseAnd, AND binds tighter.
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
        // NOT applies to one following unit: "NOT a = 1 AND b = 2" parses as And(Not(a = 1), b =
        // 2).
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
        // Consumes one token even when it then fails.
        const Token t = Take();
        switch (t.kind) {
        case Tok::Number: {
            bool ok = false;
            // A number without a dot that fits a long long becomes an Integer constant. Anything
            // else goes through ParseNumber as a double of class Decimal, so "12" gives 12 and
            // "1.5" gives 1.5.
            if (!t.text.contains('.')) {
                const qlonglong n = t.text.toLongLong(&ok);
                if (ok) {
                    o->value = n;
                    o->cls = FieldClass::Integer;
                    return true;
                }
            }
            double d = 0;
            ok = ParseNumber(t.text, &d);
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
            // NULL becomes an empty value with no column; the comparison and IN code below treat
            // it as null.
            if (IsWord(t, "NULL")) {
                o->value = QVariant();
                return true;
            }
            QString name = t.text;
            const int dot = int(name.lastIndexOf('.'));
            if (dot >= 0) name = name.mid(dot + 1);
            // The first field whose name matches without regard to case wins.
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
    // The shape of a constant LIKE pattern, for the fast paths: letters only, letters then %,
    // % then letters, or % letters %; anything else is matched in general.
    static void Shape(Node* n) {
        // items counts pattern items, with an escaped pair counting as one, and percents records
        // the item positions of each %. "ab%" gives items 3 and percents [2], so the shape is
        // Prefix with core "ab". Any _ leaves the shape as it was and likeCore unset; so does a %
        // in the middle, or three % signs.
        const QString p = n->right.value.toString();
        QString core;
        std::vector<qsizetype> percents;
        qsizetype items = 0;
        for (qsizetype i = 0; i < p.size(); ++i, ++items) {
            const QChar c = p[i];
            if (c == '\\' && i + 1 < p.size()) {
                core += p[++i];
            } else if (c == '_') {
                return; // General
            } else if (c == '%') {
                percents.push_back(items);
            } else {
                core += c;
            }
        }
        n->likeCore = core;
        if (percents.empty())
            n->shape = Node::Exact;
        else if (percents.size() == 1 && percents[0] == items - 1)
            n->shape = Node::Prefix;
        else if (percents.size() == 1 && percents[0] == 0)
            n->shape = Node::Suffix;
        else if (percents.size() == 2 && percents[0] == 0 && percents[1] == items - 1)
            n->shape = Node::Contains;
    }
    // A constant compared with a column takes the column's class once, not per row.
    static void Settle(Node::Operand* constant, const Node::Operand& column) {
        // Only a non-null constant set against a column is converted. The constant's cls stays as
        // parsed.
        if (constant->column >= 0 || column.column < 0 || IsNull(constant->value)) return;
        FieldDef def;
        def.cls = column.cls;
        // An Integer column takes the constant as a long long when it converts, otherwise as a
        // double when it reads as a number, and otherwise leaves it. So '5' becomes 5, which
        // Compile can test on integer cells, while 'abc' stays text.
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
            // A Text column turns any constant into its display text.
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
        // NOT here belongs to "NOT LIKE" or "NOT IN" only; a NOT followed by anything else is left
        // for the comparison check, which then fails.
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
            // A constant pattern is forced to text and shaped now; a pattern from a column stays
            // General and is read per row.
            if (n->right.column < 0) {
                n->right.value = n->right.value.toString();
                Shape(n.get());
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
                // Each item is settled against the tested operand, so every item of an integer
                // column's list can become a long long.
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
            // At the end of the text the message says the expression is unfinished; otherwise it
            // names the token found.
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
            n->cmp = FilterCmp::Eq;
        else if (op == "<>")
            n->cmp = FilterCmp::Ne;
        else if (op == "<")
            n->cmp = FilterCmp::Lt;
        else if (op == "<=")
            n->cmp = FilterCmp::Le;
        else if (op == ">")
            n->cmp = FilterCmp::Gt;
        else
            n->cmp = FilterCmp::Ge;
        // Settle is tried both ways, and at most one call converts: the one whose constant faces a
        // column.
        Settle(&n->right, n->left);
        Settle(&n->left, n->right);
        // Comparing with NULL selects nothing, as in SQL.
        if ((n->left.column < 0 && IsNull(n->left.value)) ||
            (n->right.column < 0 && IsNull(n->right.value))) {
            // The whole comparison is replaced by a node that is always false.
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

// error may be null, in which case messages go to a local string. The text is lexed, parsed and
// then compiled. The parser writes resolved columns straight into the new expression's column
// list. A null result always comes with a non-empty message.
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
    e->root_->Compile(fields);
    return e;
}

// root_ is set whenever Parse returned the expression, so every row yields a result.
bool FilterExpr::Matches(const CellStore& store, RowId row) const {
    return root_->Eval(store, row);
}

// A linear search over the columns the filter names.
bool FilterExpr::Uses(int column) const {
    return std::find(columns_.begin(), columns_.end(), column) != columns_.end();
}

// Doubles single quotes only and adds no enclosing quotes: it's becomes it''s.
QString FilterQuote(const QString& text) {
    return QString(text).replace('\'', QStringLiteral("''"));
}

// Escapes the LIKE specials with a backslash before quoting, so 50%_a becomes 50\%\_a and matches
// that text literally.
QString FilterLikeQuote(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return FilterQuote(out);
}

} // namespace qm
