// The attachments of a note: the wagon and container statements, rebuilt from the items, and the
// additional sheet that takes over the text of a flagged box.
#include "Statements.h"

#include "ComposeBoxes.h"
#include "ComposeSupport.h"
#include "DBError.h"
#include "DBGuards.h"
#include "DBStreamer.h"
#include "ItemComposers.h"
#include "ViewDatasets.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace qm {

namespace {

struct Added {
    const char* name;
    int type;
    int size;
};

// A statement dataset: an empty copy of the item dataset's columns with the statement's own, made
// at the first run; emptied at every run.
DBAlias* statement(const ComposeContext& ctx, DBAlias* items, const char* suffix,
                   std::initializer_list<Added> added) {
    const QString name = ctx.prefix + QLatin1String(suffix);
    DBAlias* s = ctx.streamer->FindAlias(name);
    if (!s) {
        s = items->CopyTo(name, QStringLiteral("HID=0"), QString());
        if (!s) return nullptr;
        s->NoDeletedRows = true;
        s->SetFilter(QString());
        for (const Added& a : added)
            s->AddField(QLatin1String(a.name), a.type, 0, a.size);
    }
    s->DeleteAll();
    return s;
}

// The longest text each computed column will hold, so that no text is cut.
void widen(DBAlias* s, const std::vector<RowTexts>& rows) {
    QHash<QString, int> longest;
    for (const RowTexts& r : rows)
        for (auto it = r.constBegin(); it != r.constEnd(); ++it)
            longest[it.key()] = qMax(longest.value(it.key()), int(it.value().size()));
    for (auto it = longest.constBegin(); it != longest.constEnd(); ++it)
        WidenColumn(s, it.key(), it.value());
}

// One statement row: every column of the item row, then the computed texts.
void appendRow(DBAlias* s, const DBAlias* items, int itemRow, const RowTexts& computed) {
    s->Append();
    const std::vector<FieldDef>& fields = items->Fields();
    for (int c = 0; c < int(fields.size()); ++c)
        if (s->FieldIndex(fields[size_t(c)].name) >= 0 &&
            !computed.contains(fields[size_t(c)].name.toUpper()))
            s->SetValue(fields[size_t(c)].name, items->ValueAt(itemRow, c));
    for (auto it = computed.constBegin(); it != computed.constEnd(); ++it)
        SetText(s, it.key(), it.value());
    s->Post();
}

// The remarks of an item: its main row's, then those of its further layers, one per line.
QString remarks(const std::vector<RowTexts>& rows, const LayerIndex& layerIndex, const RowTexts& main) {
    QString further;
    for (int c : layerIndex.Of(KeyOf(main)))
        further = AppendPart(further, rows[size_t(c)].value(QStringLiteral("PRIM")), QStringLiteral("\n"));
    return AppendPart(main.value(QStringLiteral("PRIM")), further, QStringLiteral("\n"));
}

// The seals linked to an item (column WAG or KONT), counts and signs line by line; the seals in
// *skipped are left out.
void sealLists(const std::vector<RowTexts>& seals, const char* link, qlonglong key, RowTexts& out,
               const QSet<qlonglong>& skipped = {}) {
    QStringList counts, signs;
    for (const RowTexts& s : seals)
        if (KeyOf(s, link) == key && key != 0 && !skipped.contains(KeyOf(s))) {
            counts << s.value(QStringLiteral("KOL"));
            signs << s.value(QStringLiteral("NUM"));
        }
    out["G19_1"] = counts.join('\n');
    out["G19_2"] = signs.join('\n');
}

// The seals of a wagon on the wagon statement: those on the wagon, then those on the containers it
// carries (`containers` is empty when the containers have a statement of their own, which lists
// their seals, and `skipped` then holds those seals), so that no seal is left off the paper or listed
// twice.
void wagonSealLists(const std::vector<RowTexts>& seals, const std::vector<RowTexts>& containers,
                    qlonglong wagon, RowTexts& out, const QSet<qlonglong>& skipped) {
    QSet<qlonglong> carried;
    for (const RowTexts& k : containers)
        if (wagon != 0 && KeyOf(k, "WAG") == wagon && KeyOf(k) != 0) carried.insert(KeyOf(k));
    QStringList counts, signs;
    for (const RowTexts& s : seals)
        if (wagon != 0 && !skipped.contains(KeyOf(s)) &&
            (KeyOf(s, "WAG") == wagon || carried.contains(KeyOf(s, "KONT")))) {
            counts << s.value(QStringLiteral("KOL"));
            signs << s.value(QStringLiteral("NUM"));
        }
    out["G19_1"] = counts.join('\n');
    out["G19_2"] = signs.join('\n');
}

// The total of a column over the rows of a statement, as its "Итого:" prints it: the sum of the rows
// that have a value, empty when none has. The totals add up on paper to what the rows above them say.
QString columnTotal(const std::vector<RowTexts>& rows, const std::vector<int>& which, const char* column) {
    double sum = 0;
    bool any = false;
    for (int r : which) {
        const QString text = rows[size_t(r)].value(QLatin1String(column));
        if (text.isEmpty()) continue;
        sum += NumberOf(text);
        any = true;
    }
    if (!any) return QString();
    QString t = QString::number(sum, 'f', 3);
    while (t.endsWith('0'))
        t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t;
}

} // namespace

void ComposeWagonStatement(ComposeContext& ctx, int) {
    DBAlias* vag = ctx.Alias(QStringLiteral("nakl_vag"));
    DBAlias* plomb = ctx.Alias(QStringLiteral("nakl_plomb"));
    if (!ctx.Alias(QStringLiteral("nakl")) || !vag || !plomb) return;
    const RowTexts note = MainNoteRow(ctx);
    DBAlias* s = statement(ctx, vag, "nakl_vedvag",
                           {{"NWAG_VED", FieldType::WideString, 100},
                            {"G8", FieldType::WideString, 3},
                            {"G19_1", FieldType::WideString, 5},
                            {"G19_2", FieldType::WideString, 50},
                            {"G29", FieldType::WideString, 20},
                            {"G17s", FieldType::Integer, 0},
                            {"G18s", FieldType::Float, 0}});
    if (!s) return;
    UpdatesSuspended still(s);
    const std::vector<RowTexts> rows = ReadRows(vag);
    const LayerIndex layerIndex(rows);
    const std::vector<RowTexts> seals = ReadRows(plomb);
    // A seal on a container is listed with its container when the containers have a statement of
    // their own; without one it is listed with the wagon that carries its container.
    DBAlias* kont = ctx.Alias(QStringLiteral("nakl_kont"));
    const QSet<qlonglong> onContainers =
        ctx.pages.containerStatement ? ContainerSeals(ctx, seals) : QSet<qlonglong>();
    const std::vector<RowTexts> containers =
        kont && !ctx.pages.containerStatement ? ReadRows(kont, {"HID", "WAG"}) : std::vector<RowTexts>();
    std::vector<int> mains = MainRows(rows);
    SortByPriority(mains, rows);
    const QString places = columnTotal(rows, mains, "PLACES");
    const QString mass = columnTotal(rows, mains, "WEIGHT");
    std::vector<RowTexts> computed;
    for (int main : mains) {
        const RowTexts& w = rows[size_t(main)];
        RowTexts c;
        c["NWAG_VED"] =
            JoinPresent({w.value("NWAG"), w.value("KLIENTN"), w.value("OWNERN")}, QStringLiteral(" "));
        c["G8"] = ProvidedBy(w.value("OWNTYPE"));
        wagonSealLists(seals, containers, KeyOf(w), c, onContainers);
        c["PRIM"] = remarks(rows, layerIndex, w);
        c["G29"] = note.value("SMGS");
        c["G17S"] = places;
        c["G18S"] = mass;
        computed.push_back(c);
    }
    widen(s, computed);
    for (size_t i = 0; i < mains.size(); ++i)
        appendRow(s, vag, mains[i], computed[i]);
    s->First();
}

void ComposeContainerStatement(ComposeContext& ctx, int) {
    DBAlias* vag = ctx.Alias(QStringLiteral("nakl_vag"));
    DBAlias* kont = ctx.Alias(QStringLiteral("nakl_kont"));
    DBAlias* plomb = ctx.Alias(QStringLiteral("nakl_plomb"));
    if (!ctx.Alias(QStringLiteral("nakl")) || !vag || !kont || !plomb) return;
    const RowTexts note = MainNoteRow(ctx);
    const int text = FieldType::WideString;
    DBAlias* s = statement(ctx, kont, "nakl_vedkont",
                           {{"PRIORITY", text, 20},
                            {"PRINNKON", FieldType::WideMemo, 0},
                            {"G7_1", text, 20},
                            {"G8_1", text, 3},
                            {"G9_1", FieldType::Float, 0},
                            {"G10_1", FieldType::Integer, 0},
                            {"G11_1", FieldType::Float, 0},
                            {"G7_2", text, 20},
                            {"G8_2", text, 3},
                            {"G9_2", FieldType::Float, 0},
                            {"G10_2", FieldType::Integer, 0},
                            {"G11_2", FieldType::Float, 0},
                            {"G19_1", text, 5},
                            {"G19_2", text, 50},
                            {"G29", text, 20},
                            {"G17s", FieldType::Integer, 0},
                            {"G18_1s", FieldType::Float, 0},
                            {"G18_2s", FieldType::Float, 0},
                            {"G18_3s", FieldType::Float, 0}});
    if (!s) return;
    UpdatesSuspended still(s);
    const std::vector<RowTexts> rows = ReadRows(kont);
    const LayerIndex layerIndex(rows);
    const std::vector<RowTexts> wagons = ReadRows(vag);
    const std::vector<RowTexts> seals = ReadRows(plomb);

    // Containers by the place of their wagon; those without a wagon come last.
    struct Item {
        int row;
        qlonglong order;
        const RowTexts* wagon;
    };
    std::vector<Item> items;
    for (int main : MainRows(rows)) {
        const qlonglong link = KeyOf(rows[size_t(main)], "WAG");
        const auto w = std::find_if(wagons.begin(), wagons.end(), [&](const RowTexts& r) {
            return !r.value(QStringLiteral("HID")).isEmpty() && KeyOf(r) == link;
        });
        const bool carried = !rows[size_t(main)].value(QStringLiteral("WAG")).isEmpty() && w != wagons.end();
        items.push_back({main, carried ? KeyOf(*w, "PRIORITY") : 99999, carried ? &*w : nullptr});
    }
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return KeyOf(rows[size_t(a.row)]) < KeyOf(rows[size_t(b.row)]);
    });

    std::vector<int> listed;
    for (const Item& item : items)
        listed.push_back(item.row);
    const QString places = columnTotal(rows, listed, "PLACES");
    const QString net = columnTotal(rows, listed, "WEIGHT");
    const QString tare = columnTotal(rows, listed, "TARA");
    const QString gross = columnTotal(rows, listed, "WEIGHTB");
    std::vector<RowTexts> computed;
    int n = 1;
    for (const Item& item : items) {
        const RowTexts& k = rows[size_t(item.row)];
        RowTexts c;
        c["PRIORITY"] = QString::number(n++);
        c["PRINNKON"] =
            AppendPart(k.value("PRIN") + k.value("NKON"), k.value("VED_CARGO"), QStringLiteral("\n"));
        if (item.wagon) {
            const RowTexts& w = *item.wagon;
            c["G7_1"] = w.value("NWAG");
            c["G8_1"] = ProvidedBy(w.value("OWNTYPE"));
            c["G9_1"] = w.value("GP");
            c["G10_1"] = w.value("AXES");
            c["G11_1"] = w.value("TARA");
        }
        sealLists(seals, "KONT", KeyOf(k), c);
        c["PRIM"] = remarks(rows, layerIndex, k);
        c["G29"] = note.value("SMGS");
        c["G17S"] = places;
        c["G18_1S"] = net;
        c["G18_2S"] = tare;
        c["G18_3S"] = gross;
        computed.push_back(c);
    }
    widen(s, computed);
    for (size_t i = 0; i < items.size(); ++i)
        appendRow(s, kont, items[i].row, computed[i]);
    s->First();
}

// ---------------------------------------------------------------- additional sheet

QString SheetTitle(const QString& box) {
    static const QHash<QString, QString> titles = {
        {"G1", "Графа 1. Отправитель."},
        {"G3", "Графа 3. Заявления отправителя."},
        {"G4", "Графа 4. Получатель."},
        {"G6", "Графа 6. Пограничные станции переходов."},
        {"G19", "Графа 19. Пломбы."},
        {"G22", "Графа 22. Перевозчики."},
        {"G23", "Графа 23. Уплата провозных платежей."},
        {"G24", "Графа 24. Документы, приложенные отправителем."},
        {"G25", "Графа 25. Информация, не предназначенная для перевозчика, № договора на поставку."},
        {"G28", "Графа 28. Отметки для выполнения таможенных и других административных формальностей."},
        {"G30", "Графа 30. Отметки перевозчика."},
        {"G64", "Графа 64. Отметки для исчисления и взимания провозных платежей."},
    };
    return titles.value(box);
}

QString SheetSealLines(const ComposeContext& ctx) {
    QString text;
    for (const RowTexts& s : ReadRows(ctx.Alias(QStringLiteral("nakl_plomb")))) {
        if (!IsMainRow(s)) continue;
        const QString line =
            AppendPart(s.value(QStringLiteral("KOL")), SealParts(s).text, QStringLiteral(" x "));
        text = AppendPart(text, line, QStringLiteral("\n"));
    }
    return text;
}

QString SheetCarrierLines(const ComposeContext& ctx) {
    const std::vector<RowTexts> rows = ReadRows(ctx.Alias(QStringLiteral("nakl_perevoz")));
    const LayerIndex layerIndex(rows);
    const QString comma = QStringLiteral(", "), blank = QStringLiteral(" ");
    QString text;
    for (int main : MainRows(rows)) {
        const RowTexts& r = rows[size_t(main)];
        QString names = r.value("PEREVOZS"), begins = r.value("STATIONBN"), ends = r.value("STATIONEN");
        for (int c : layerIndex.Of(KeyOf(r))) {
            names = AppendPart(names, rows[size_t(c)].value("PEREVOZS"), comma);
            begins = AppendPart(begins, rows[size_t(c)].value("STATIONBN"), comma);
            ends = AppendPart(ends, rows[size_t(c)].value("STATIONEN"), comma);
        }
        QString line = AppendPart(names, r.value("PEREVOZC"), blank);
        line = AppendPart(line, begins, comma);
        line = AppendPart(line, r.value("STATIONBC"), blank);
        if (!ends.isEmpty() || !r.value("STATIONEC").isEmpty()) line += line.isEmpty() ? "-" : " -";
        line = AppendPart(line, ends, blank);
        line = AppendPart(line, r.value("STATIONEC"), blank);
        text = AppendPart(text, line, QStringLiteral("\n"));
    }
    return text;
}

namespace {

DBAlias* additionalSheet(const ComposeContext& ctx, DBAlias* nakl) {
    const QString name = ctx.prefix + QStringLiteral("nakl_doplist");
    if (DBAlias* sheet = ctx.streamer->FindAlias(name)) return sheet;
    DBAlias* sheet = nakl->CopyTo(name, QStringLiteral("HID=0"), QStringLiteral("HID"));
    if (!sheet) return nullptr;
    sheet->NoDeletedRows = true;
    sheet->SetFilter(QString());
    sheet->DeleteAll();
    sheet->AddField(QStringLiteral("DOPGRAPHA"), FieldType::WideString, 0, 10);
    sheet->AddField(QStringLiteral("DOPNAME"), FieldType::WideString, 0, 100);
    sheet->AddField(QStringLiteral("DOPTEXT"), FieldType::WideMemo, 0, 0);
    sheet->AddField(QStringLiteral("DOPVIEW"), FieldType::WideMemo, 0, 0);
    sheet->AddField(QStringLiteral("G29"), FieldType::WideString, 0, 20);
    sheet->AddIndex(QStringLiteral("idx"), QStringLiteral("HID"));
    sheet->SetIndex(QStringLiteral("idx"), 1);
    return sheet;
}

bool flagged(DBAlias* prn, const QString& box) {
    const int name = prn->FieldIndex(QStringLiteral("NAME"));
    if (name < 0) return false;
    const QString flag = QStringLiteral("DOP_") + box;
    for (int r = 0; r < prn->RecordCount(); ++r)
        if (DisplayText(prn->ValueAt(r, name)) == flag) return true;
    return false;
}

} // namespace

void ComposeAdditionalSheet(ComposeContext& ctx, const QString& box) {
    DBAlias* nakl = ctx.Alias(QStringLiteral("nakl"));
    DBAlias* view = ctx.Alias(QStringLiteral("nakl_view"));
    DBAlias* prn = ctx.Alias(QStringLiteral("nakl_prn"));
    const QString title = SheetTitle(box);
    if (!nakl || !view || !prn || title.isEmpty()) return;
    DBAlias* sheet = additionalSheet(ctx, nakl);
    if (!sheet) return;

    const bool found = sheet->Locate(QStringLiteral("DOPGRAPHA"), box);
    if (flagged(prn, box)) {
        ViewEdit v(view);
        QString text;
        QString marked = box; // the column that shows the marker
        if (box == QLatin1String("G1") || box == QLatin1String("G4")) {
            text = AppendPart(v.Text(box + "_1"), v.Text(box + "_2"), QStringLiteral("\n"));
            marked = box + "_2";
        } else if (box == QLatin1String("G19")) {
            text = SheetSealLines(ctx);
            v.Clear(BoxColumns(box));
            marked = QStringLiteral("G19_2_1");
        } else if (box == QLatin1String("G22")) {
            text = SheetCarrierLines(ctx);
            v.Clear(BoxColumns(box).mid(1)); // G22_1_0 in the margin stays
            marked = QStringLiteral("G22_1_1");
        } else {
            text = v.Text(box);
        }
        const QString number = v.Text(QStringLiteral("G29"));
        v.Set(marked, kSheetMarker);
        if (found)
            sheet->Edit();
        else
            sheet->Append();
        sheet->SetValue(QStringLiteral("HID"), box.mid(1).toInt());
        sheet->SetValue(QStringLiteral("DOPGRAPHA"), box);
        SetText(sheet, QStringLiteral("G29"), number);
        sheet->SetValue(QStringLiteral("DOPNAME"), title);
        sheet->SetValue(QStringLiteral("DOPTEXT"), text);
        sheet->SetValue(QStringLiteral("DOPVIEW"), title + QStringLiteral("\n\n") + text);
        sheet->Post();
        v.Post();
        ctx.losses.Clear(box); // the sheet carries every item of the box
    } else if (found) {
        sheet->Delete();
    }
    ctx.pages.additionalSheet = sheet->RecordCount() > 0;
}

QString SheetFlagName(const QString& checkBoxName) {
    return checkBoxName.mid(5);
}

QStringList SheetFlags(const ComposeContext& ctx) {
    QStringList boxes;
    const std::vector<RowTexts> rows = ReadRows(ctx.Alias(QStringLiteral("nakl_prn")));
    for (const QString& box : ComposeDispatcher::SheetBoxes())
        for (const RowTexts& r : rows)
            if (IntOf(r.value(QStringLiteral("PARAMTP"))) == 1 &&
                r.value(QStringLiteral("NAME")) == "DOP_" + box) {
                boxes << box;
                break;
            }
    return boxes;
}

bool SetSheetFlag(ComposeContext& ctx, const QString& box, bool ticked, QString* error) {
    if (error) error->clear();
    DBAlias* prn = ctx.Alias(QStringLiteral("nakl_prn"));
    if (!prn) return true;
    const QString flag = QStringLiteral("DOP_") + box;
    try {
        const bool found = prn->Locate(QStringLiteral("NAME"), flag);
        if (ticked) {
            if (found)
                prn->Edit();
            else
                prn->Append();
            prn->SetValue(QStringLiteral("PARAMTP"), 1);
            prn->SetValue(QStringLiteral("NAME"), flag);
            prn->Post();
        } else if (found) {
            prn->Delete();
        }
    } catch (const DBError& e) {
        if (prn->Editing()) prn->Cancel();
        if (error) *error = e.Message();
        return false;
    }
    return ComposeBoxes(ctx, box, error);
}

} // namespace qm
