/*
 * Turns the values of a note row into the print texts of single boxes. ReadRow gives a map from
 * upper-case column names to non-empty texts. SenderFields and RecipientFields pull the S- or
 * R-prefixed columns of that map into PartyFields, and PartyText joins them with AppendPart,
 * choosing labels through PartyLabelsFor by the row's LANGID. The other helpers build the texts of
 * the station, mass, contract and loading boxes, with the line break or blank chosen by the layer
 * count.
 */
#include "BoxTexts.h"

#include "DBAlias.h"

#include <QDate>
#include <QDateTime>

namespace qm {

QString ValueText(const QVariant& value, FieldClass cls) {
    return NumberText(value, cls);
}

// A null alias gives an empty map.
RowTexts ReadRow(const DBAlias* alias, int row) {
    RowTexts texts;
    if (!alias) return texts;
    const std::vector<FieldDef>& fields = alias->Fields();
    for (int c = 0; c < int(fields.size()); ++c) {
        const QString text = ValueText(alias->ValueAt(row, c), fields[size_t(c)].cls);
        // Empty texts are not stored, so a null column and a missing one read alike through
        // value().
        if (!text.isEmpty()) texts.insert(fields[size_t(c)].name.toUpper(), text);
    }
    return texts;
}

QString AppendPart(const QString& column, const QString& part, const QString& separator) {
    // Example: column "A", part "B" and separator ", " give "A, B"; an empty column gives just
    // "B".
    if (part.isEmpty()) return column;
    if (column.isEmpty()) return part;
    return column + separator + part;
}

bool BoxSelected(const QString& boxList, const QString& box) {
    if (boxList.isEmpty()) return true;
    // With the list "G1,G15" the search text is ",G1,G15,", in which ",G15," is found and ",G5,"
    // is not.
    return ("," + boxList + ",").contains("," + box + ",");
}

namespace {

PartyFields partyOf(const RowTexts& r, const QString& p) {
    // With prefix S, column NAME reads SNAME.
    auto v = [&](const char* column) { return r.value(p + QLatin1String(column)); };
    PartyFields f;
    f.name = v("NAME");
    f.bankCity = v("BANKT");
    f.bank = v("BANK");
    f.account = v("RS");
    f.bankCode = v("MFO");
    f.taxNumber = v("UNP");
    f.taxLabel = v("UNPN");
    f.okpo = v("OKPO");
    f.house = v("ADDRDOM");
    f.street = v("ADDRUL");
    f.city = v("ADDRCITY");
    f.region = v("REGION");
    f.countryCode = v("COUNTRYC");
    f.countryName = v("COUNTRYN");
    f.postalIndex = v("ADDRIND");
    f.address = v("ADDR");
    // LANGID carries no prefix, so the sender and recipient of one row share one language.
    f.language = r.value(QStringLiteral("LANGID"));
    return f;
}

// Latin letters for a Cyrillic label ("ИНН" gives "INN"), other letters kept.
QString LatinLetters(const QString& text) {
    static const char* const kLetters[] = {"a",  "b",  "v",  "g",    "d", "e", "zh", "z", "i",  "y", "k",
                                           "l",  "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f", "kh",
                                           "ts", "ch", "sh", "shch", "",  "y", "",   "e", "yu", "ya"};
    // A label written all in capitals keeps its Latin letters all capital; otherwise only the
    // first Latin letter of each upper-case letter is raised, so "Щи" gives "Shchi".
    const bool capitals = text == text.toUpper();
    QString out;
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        if (lower == QChar(0x0451)) { // ё
            out += c.isUpper() ? QStringLiteral("E") : QStringLiteral("e");
            continue;
        }
        // Characters that fall outside the lower-case Cyrillic range after lowering are copied
        // unchanged.
        if (lower < QChar(0x0430) || lower > QChar(0x044F)) {
            out += c;
            continue;
        }
        // The offset from 0x0430 picks the entry, so the table follows the alphabet from а to я.
        QString latin = QLatin1String(kLetters[lower.unicode() - 0x0430]);
        if (c.isUpper())
            latin = capitals ? latin.toUpper()
                             : (latin.isEmpty() ? latin : latin.left(1).toUpper() + latin.mid(1));
        out += latin;
    }
    return out;
}

} // namespace

PartyLabels PartyLabelsFor(const QString& language, const QString& taxLabel) {
    // An empty LANGID, or RUS in any case, counts as the main layer.
    if (language.isEmpty() || language.compare(QLatin1String("RUS"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("ОКПО"), taxLabel, QStringLiteral("РС"), QStringLiteral("МФО"),
                QStringLiteral("г.")};
    // A further layer reads in Latin letters: the registry's name, the clerk's tax label spelled in
    // them (or the words of the English texts when there is none), no Russian abbreviation.
    return {QStringLiteral("OKPO"), taxLabel.isEmpty() ? QStringLiteral("Tax No.") : LatinLetters(taxLabel),
            QStringLiteral("Account"), QStringLiteral("MFO"), QString()};
}

namespace {} // namespace

PartyFields SenderFields(const RowTexts& row) {
    return partyOf(row, QStringLiteral("S"));
}

PartyFields RecipientFields(const RowTexts& row) {
    return partyOf(row, QStringLiteral("R"));
}

QString PartyText(int layerCount, const PartyFields& p) {
    if (p.name.isEmpty()) return QString();
    // With one layer each part gets its own line; with two layers the text reads "name, address".
    const QString separator = layerCount <= 1 ? QStringLiteral("\n") : QStringLiteral(", ");
    QString text = p.name;
    // A filled ADDR text replaces the built address and leaves out the numbers and the bank.
    if (!p.address.isEmpty()) return text + separator + p.address;

    QString address;
    for (const QString* part :
         {&p.postalIndex, &p.countryName, &p.countryCode, &p.region, &p.city, &p.street, &p.house})
        address = AppendPart(address, *part, QStringLiteral(" "));
    text = AppendPart(text, address, separator);

    const PartyLabels labels = PartyLabelsFor(p.language, p.taxLabel);
    // Example: OKPO 123 and tax number 456 with label УНП give "ОКПО - 123, УНП - 456".
    if (!p.taxNumber.isEmpty() || !p.okpo.isEmpty()) {
        QString registration;
        if (!p.okpo.isEmpty()) registration = labels.okpo + QStringLiteral(" - ") + p.okpo;
        if (!p.taxNumber.isEmpty())
            registration = AppendPart(registration, labels.tax + QStringLiteral(" - ") + p.taxNumber,
                                      QStringLiteral(", "));
        text = AppendPart(text, registration, separator);
    }

    // The bank block starts only with a bank code or a bank name; an account alone is not printed.
    if (!p.bankCode.isEmpty() || !p.bank.isEmpty()) {
        QString bank;
        if (!p.account.isEmpty()) bank = labels.account + QStringLiteral(" - ") + p.account;
        if (!p.bankCode.isEmpty())
            bank = AppendPart(bank, labels.bankCode + QStringLiteral(" - ") + p.bankCode, " ");
        bank = AppendPart(bank, p.bank, QStringLiteral(" "));
        // The Russian label "г." is joined straight to the city with no blank; the Latin label is
        // empty, so only the city remains.
        if (!p.bankCity.isEmpty()) bank = AppendPart(bank, labels.bankCity + p.bankCity, " ");
        text = AppendPart(text, bank, separator);
    }
    return text;
}

QString StationText(int layerCount, const QString& station, const QString& administration,
                    const QString& extra) {
    QString text = AppendPart(station, administration, QStringLiteral(" "));
    // With three layers or more the extra stays on the same line after a blank.
    return AppendPart(text, extra, layerCount < 3 ? QStringLiteral("\n") : QStringLiteral(" "));
}

QString MassMethodText(int layerCount, const QString& method, const QString& error) {
    return AppendPart(method, error, layerCount < 3 ? QStringLiteral("\n") : QStringLiteral(" "));
}

QString ContractText(const QString& number, const QString& information) {
    // An empty number still yields "Договор " with its trailing blank.
    return AppendPart(QStringLiteral("Договор ") + number, information, QStringLiteral("\n"));
}

QString LoadingText(const QString& loading) {
    bool ok = false;
    // Surrounding blanks are dropped, so " 4 " reads as 4; any other code, or text that is not a
    // number, gives an empty text.
    const int code = loading.trimmed().toInt(&ok);
    if (!ok) return QString();
    if (code == 1) return QStringLiteral("перевозчик");
    if (code == 4) return QStringLiteral("отправитель");
    return QString();
}

} // namespace qm
