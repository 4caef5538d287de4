// The table boxes of the front: wagons (7 to 12), cargo (15 to 18), the container line of box 15 and
// seals (19). Their columns stay level line by line: every column of an item is laid out in the box's
// own font and width, and the shorter columns are padded with empty lines.
#include "ComposeSupport.h"
#include "DBStreamer.h"
#include "FormGeometry.h"
#include "ItemComposers.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <memory>

namespace qm {

const QString kStatementMarker = QStringLiteral("Смотри прилагаемую ведомость.");
const QString kCargoListMarker = QStringLiteral("Перечень грузов прилагается.");
const QString kSheetMarker = QStringLiteral("См. доп. лист.");

namespace {

const QString kLineBreak = QStringLiteral("\n");

// A measuring of a column of a table box, as wide as the box and ten times as high.
std::unique_ptr<BoxMeasure> columnMeasure(const ComposeContext& ctx, const QString& part) {
    std::unique_ptr<BoxMeasure> m = ctx.Measure(part);
    if (m) m->setHeight(m->height() * 10);
    return m;
}

int countLines(BoxMeasure* m, const QString& text) {
    return m ? m->lineCount(text) : int(text.count('\n')) + 1;
}

QStringList textLines(BoxMeasure* m, const QString& text) {
    return m ? m->lines(text) : text.split('\n');
}

// The items of boxes 7 and 19 stay in the box for a single wagon (one row in every layer), for
// coupled wagons and for a refrigerator section; otherwise they go to the wagon statement.
bool staysInBox(const DBAlias* wagons, int layerCount, const RowTexts& note) {
    if (wagons->RecordCount() <= layerCount) return true;
    if (IntOf(note.value(QStringLiteral("LINKTYPE"))) > 0) return true;
    const int refnum = wagons->FieldIndex(QStringLiteral("REFNUM"));
    return refnum >= 0 && !DisplayText(wagons->ValueAt(0, refnum)).isEmpty();
}

// The whole numbers of one column of a dataset (keys and links), row by row; zeros without it.
std::vector<qlonglong> keyColumn(const DBAlias* alias, const char* column) {
    std::vector<qlonglong> keys;
    if (!alias) return keys;
    const int c = alias->FieldIndex(QLatin1String(column));
    keys.reserve(size_t(alias->RecordCount()));
    for (int r = 0; r < alias->RecordCount(); ++r) {
        if (c < 0) {
            keys.push_back(0);
            continue;
        }
        const QVariant value = alias->ValueAt(r, c);
        bool whole = false;
        const qlonglong n = value.toLongLong(&whole);
        keys.push_back(whole ? n : IntOf(DisplayText(value)));
    }
    return keys;
}

// With the wagons on the wagon statement: the main seals that no printed statement lists. A seal on
// a container is listed with the container when the container statement prints, else with the wagon
// that carries the container; any other seal with its wagon.
int unprintedSeals(const ComposeContext& ctx, const DBAlias* plomb, const DBAlias* vag) {
    QSet<qlonglong> mainWagons;
    QHash<qlonglong, qlonglong> containerWagon;
    const std::vector<qlonglong> wagonKeys = keyColumn(vag, "HID"), wagonParents = keyColumn(vag, "PARENTID");
    for (size_t r = 0; r < wagonKeys.size(); ++r)
        if (wagonParents[r] == 0) mainWagons.insert(wagonKeys[r]);
    const DBAlias* kont = ctx.Alias(QStringLiteral("nakl_kont"));
    const std::vector<qlonglong> containerKeys = keyColumn(kont, "HID"), carriers = keyColumn(kont, "WAG");
    for (size_t r = 0; r < containerKeys.size(); ++r)
        if (containerKeys[r] != 0)
            containerWagon.insert(containerKeys[r], r < carriers.size() ? carriers[r] : 0);
    const std::vector<qlonglong> parents = keyColumn(plomb, "PARENTID"), wagons = keyColumn(plomb, "WAG"),
                                 onContainer = keyColumn(plomb, "KONT");
    int unlisted = 0;
    for (size_t r = 0; r < parents.size(); ++r) {
        if (parents[r] != 0) continue;
        const auto container = containerWagon.constFind(onContainer[r]);
        const bool listed = container != containerWagon.constEnd()
                                ? ctx.pages.containerStatement || mainWagons.contains(wagons[r]) ||
                                      mainWagons.contains(container.value())
                                : mainWagons.contains(wagons[r]);
        if (!listed) ++unlisted;
    }
    return unlisted;
}

// Column alignment of one item appended to the column totals: measured alone (with a blank after
// it), the texts of the item are padded to the same number of lines, and follow the totals on the
// next line.
template <size_t N>
void appendLevel(std::array<QString, N>& totals, std::array<QString, N> texts,
                 const std::array<std::unique_ptr<BoxMeasure>, N>& measures) {
    std::array<int, N> lines{};
    int height = 0;
    for (size_t k = 0; k < N; ++k) {
        lines[k] = countLines(measures[k].get(), texts[k] + ' ');
        height = qMax(height, lines[k]);
    }
    bool started = false;
    for (const QString& t : totals)
        started = started || !t.isEmpty();
    for (size_t k = 0; k < N; ++k) {
        if (started) texts[k].prepend('\n');
        totals[k] += texts[k] + QString(height - lines[k], '\n');
    }
}

QStringList boxColumns(const char* pattern, int first, int last, int lines) {
    QStringList c;
    for (int i = 1; i <= lines; ++i)
        for (int k = first; k <= last; ++k)
            c << QString::fromLatin1(pattern).arg(k).arg(i);
    return c;
}

} // namespace

// ---------------------------------------------------------------- wagons

void ComposeWagons(ComposeContext& ctx, int layerCount) {
    DBAlias* view = ctx.Alias(QStringLiteral("nakl_view"));
    DBAlias* vag = ctx.Alias(QStringLiteral("nakl_vag"));
    DBAlias* vagView = ctx.Alias(QStringLiteral("nakl_vag_view"));
    ctx.losses.Clear(QStringLiteral("G7"));
    if (!ctx.Alias(QStringLiteral("nakl")) || !view || !vag || !vagView) {
        ctx.pages.wagonStatement = false;
        return;
    }
    const RowTexts note = MainNoteRow(ctx, {"LINKTYPE"});
    static const QStringList kColumns = {"HID",     "NAKL",   "PARENTID", "PRIORITY", "NWAG",
                                         "KLIENTN", "OWNERN", "REFNUM",   "REFCOUNT", "OWNTYPE",
                                         "GP",      "AXES",   "TARA",     "CIST"};
    const bool stays = staysInBox(vag, layerCount, note);
    GridRefill grid(vagView, QStringLiteral("nakl_vag_view"));
    // The wagons are read when the box or the grid shows them; the marker needs nothing of them.
    const std::vector<RowTexts> rows =
        stays || grid.Active() ? ReadRows(vag, kColumns) : std::vector<RowTexts>();
    const LayerIndex layerIndex(rows);
    ViewEdit v(view);
    static const QStringList kBox = QStringList{"G7_0"} + boxColumns("G%1_%2", 7, 12, 8);
    v.Clear(kBox);

    std::array<std::unique_ptr<BoxMeasure>, 6> m; // the marker needs column 7 alone
    for (int k = 0; k < (stays ? 6 : 1); ++k)
        m[size_t(k)] = columnMeasure(ctx, QStringLiteral("G%1_1").arg(7 + k));

    std::array<QString, 6> totals;
    std::vector<int> mains = MainRows(rows);
    SortByPriority(mains, rows);
    for (int main : mains) {
        const RowTexts& w = rows[size_t(main)];
        grid.Add(w);
        std::array<QString, 6> texts = WagonParts(w);
        std::vector<int> children = layerIndex.Of(KeyOf(w));
        SortByPriority(children, rows);
        for (int child : children) {
            const RowTexts& c = rows[size_t(child)];
            grid.Add(c);
            texts[0] = AppendPart(texts[0], c.value(QStringLiteral("KLIENTN")), kLineBreak);
            texts[5] = AppendPart(texts[5], c.value(QStringLiteral("CIST")), kLineBreak);
        }
        if (stays) appendLevel(totals, texts, m); // otherwise the box shows the marker alone
    }

    std::array<QStringList, 6> lines;
    if (stays) {
        for (size_t k = 0; k < 6; ++k)
            lines[k] = textLines(m[k].get(), totals[k]);
    } else if (m[0]) {
        // The marker stands alone on the first line: it runs on over the empty columns 8 to 12.
        m[0]->setWidth(qMax(m[0]->width(), FormGeometry::instance().runOn(QStringLiteral("G7_1")).width));
        lines[0] = m[0]->lines(kStatementMarker);
    } else {
        lines[0] = QStringList{kStatementMarker};
    }
    if (IntOf(note.value(QStringLiteral("LINKTYPE"))) > 0)
        v.Set(QStringLiteral("G7_0"), QStringLiteral("СЦЕП"));
    const int shown = qMin(8, int(lines[0].size()));
    for (int j = 1; j <= shown; ++j)
        for (int k = 0; k < 6; ++k)
            v.Set(QStringLiteral("G%1_%2").arg(7 + k).arg(j), LineAt(lines[size_t(k)], j));

    // Lines after the eighth are not on the form: the wagon statement, printed with the note,
    // carries every wagon.
    const int hidden = stays ? int(lines[0].size()) - 8 : 0;
    if (hidden > 0)
        ctx.losses.Add({QStringLiteral("G7"), hidden,
                        QStringLiteral("Графа 7 вмещает 8 строк: не видно строк вагонов - %1."),
                        QStringLiteral("Все вагоны печатаются в вагонной ведомости.")});
    ctx.pages.wagonStatement = !stays || hidden > 0;
    v.Post();
}

// ---------------------------------------------------------------- cargo

namespace {

// The cargo list: made by the first cargo composition, emptied by every later one.
DBAlias* cargoList(const ComposeContext& ctx, DBAlias* gruz, DBAlias* gruzView) {
    const QString name = ctx.prefix + QStringLiteral("nakl_vedgruz");
    DBAlias* list = ctx.streamer->FindAlias(name);
    if (list) {
        list->DeleteAll();
        return list;
    }
    const bool fromView = gruzView && gruzView->FieldIndex(QStringLiteral("G15")) >= 0;
    list = fromView ? gruzView->CopyTo(name, QStringLiteral("HID=0"), QString())
                    : gruz->CopyTo(name, QStringLiteral("HID=0"), QStringLiteral("HID,NAKL,PARENTID"));
    if (!list) return nullptr;
    list->NoDeletedRows = true;
    list->SetFilter(QString());
    list->DeleteAll();
    for (const char* c : {"G15", "G16", "G17", "G18"})
        list->AddField(QLatin1String(c), FieldType::WideString, 0, 4000);
    list->AddField(QStringLiteral("PRIORITY"), FieldType::Integer, 0, 0);
    list->AddField(QStringLiteral("G15_1"), FieldType::WideMemo, 0, 0);
    list->AddField(QStringLiteral("G15_2"), FieldType::WideMemo, 0, 0);
    list->AddField(QStringLiteral("G18_1"), FieldType::WideString, 0, 50);
    list->AddField(QStringLiteral("G18_2"), FieldType::WideString, 0, 50);
    list->AddField(QStringLiteral("G29"), FieldType::WideString, 0, 20);
    list->AddField(QStringLiteral("G17s"), FieldType::Integer, 0, 0);
    list->AddField(QStringLiteral("G18s"), FieldType::Float, 0, 0);
    return list;
}

// Box 15 column measure: 3 % narrower than the box, as high as the box.
std::unique_ptr<BoxMeasure> cargoMeasure(const ComposeContext& ctx, const QString& part) {
    std::unique_ptr<BoxMeasure> m = ctx.Measure(part);
    if (m) m->setWidth(m->width() - m->width() * 3 / 100);
    return m;
}

struct CargoListRow {
    RowTexts main;
    std::array<QString, 4> texts;
};

} // namespace

void ComposeCargo(ComposeContext& ctx, int) {
    DBAlias* nakl = ctx.Alias(QStringLiteral("nakl"));
    DBAlias* view = ctx.Alias(QStringLiteral("nakl_view"));
    DBAlias* gruz = ctx.Alias(QStringLiteral("nakl_gruz"));
    DBAlias* gruzView = ctx.Alias(QStringLiteral("nakl_gruz_view"));
    ctx.losses.Clear(QStringLiteral("G15"));
    if (!nakl || !view || !gruz) {
        ctx.pages.cargoList = false;
        return;
    }
    static const QStringList kColumns = {
        "HID",      "NAKL",     "PARENTID", "GNGN",    "GNGC",     "ETSNGC",   "TOOLSN", "DANGSIGN",
        "DANGERC",  "OONC",     "OONN",     "DANGNOM", "DANGNOMD", "PACKINGG", "AVCARD", "PLACESP",
        "PACKINGN", "PACKINGS", "PLACES",   "PLACEST", "MNET",     "TARA",     "TOOLS",  "MBRT"};
    const std::vector<RowTexts> rows = ReadRows(gruz, kColumns);
    const LayerIndex layerIndex(rows);
    GridRefill grid(gruzView, QStringLiteral("nakl_gruz_view"));
    ViewEdit v(view);
    const QStringList columns = {"G15_1", "G16", "G17", "G18"};
    v.Clear(columns + QStringList{"G18_B"});
    DBAlias* list = cargoList(ctx, gruz, gruzView);

    std::array<std::unique_ptr<BoxMeasure>, 4> m;
    for (int k = 0; k < 4; ++k)
        m[size_t(k)] = cargoMeasure(ctx, columns[k]);

    std::array<QString, 4> box;
    std::vector<CargoListRow> listRows;
    qlonglong places = 0;
    double mass = 0;
    bool overflowed = false;
    for (int main : MainRows(rows)) {
        const RowTexts& r = rows[size_t(main)];
        grid.Add(r);
        const CargoTexts c = CargoParts(r);
        QString names = c.name, devices = c.devices, dangers = c.danger, packages = c.packageName;
        QString placeTexts = c.places;
        for (int child : layerIndex.Of(KeyOf(r))) {
            const RowTexts& l = rows[size_t(child)];
            grid.Add(l);
            const CargoTexts lc = CargoParts(l);
            names = AppendPart(names, lc.name, kLineBreak);
            devices = AppendPart(devices, lc.devices, kLineBreak);
            dangers = AppendPart(dangers, lc.danger, kLineBreak);
            packages = AppendPart(packages, lc.packageName, kLineBreak);
            if (!l.value(QStringLiteral("PLACEST")).isEmpty())
                placeTexts = AppendPart(placeTexts, lc.places, kLineBreak);
        }
        std::array<QString, 4> texts = {
            JoinPresent({names, c.codes, devices, dangers}), JoinPresent({c.packageWord, packages}),
            JoinPresent({c.packageCount, placeTexts}), JoinPresent({c.net, c.deviceMass})};
        listRows.push_back({r, texts});

        places += IntOf(r.value(QStringLiteral("PLACES")));
        mass += NumberOf(r.value(QStringLiteral("MBRT")));
        // Once the table is taller than box 15 it goes to the cargo list whatever follows: the
        // further cargoes are not laid out for the box.
        if (overflowed) continue;

        // One empty line between two cargoes; each text laid out with a blank after it, its
        // wrapped lines made hard, and padded to the height of the tallest column.
        const bool started =
            std::any_of(box.begin(), box.end(), [](const QString& t) { return !t.isEmpty(); });
        std::array<QStringList, 4> lines;
        int height = 0;
        for (size_t k = 0; k < 4; ++k) {
            if (started) texts[k].prepend(QStringLiteral("\n\n"));
            lines[k] = textLines(m[k].get(), texts[k] + ' ');
            QString& last = lines[k].last();
            if (last.endsWith(' ')) last.chop(1);
            height = qMax(height, int(lines[k].size()));
        }
        for (size_t k = 0; k < 4; ++k) {
            while (lines[k].size() < height)
                lines[k] << QString();
            box[k] += lines[k].join('\n');
        }
        // The lines of the table are those the box wraps them into: counted, not laid out again.
        overflowed = m[0] && !box[0].isEmpty() && int(box[0].count('\n')) + 1 > m[0]->capacity();
    }

    if (list) {
        const QString number = CurrentNoteRow(ctx).value(QStringLiteral("SMGS"));
        int longest = 0;
        for (const CargoListRow& row : listRows)
            for (const QString& t : row.texts)
                longest = qMax(longest, int(t.size()));
        for (const char* c : {"G15", "G16", "G17", "G18"})
            WidenColumn(list, QLatin1String(c), longest);
        WidenColumn(list, QStringLiteral("G29"), int(number.size()));
        int p = 1;
        for (const CargoListRow& row : listRows) {
            list->Append();
            SetText(list, QStringLiteral("HID"), row.main.value(QStringLiteral("HID")));
            SetText(list, QStringLiteral("NAKL"), row.main.value(QStringLiteral("NAKL")));
            SetText(list, QStringLiteral("PARENTID"), row.main.value(QStringLiteral("PARENTID")));
            list->SetValue(QStringLiteral("PRIORITY"), p++);
            SetText(list, QStringLiteral("G29"), number);
            for (int k = 0; k < 4; ++k)
                SetText(list, QStringLiteral("G%1").arg(15 + k), row.texts[size_t(k)]);
            list->Post();
        }
        list->SetValueAll(QStringLiteral("G17s"), places);
        list->SetValueAll(QStringLiteral("G18s"), mass);
    }

    // A table taller than box 15 goes to the cargo list.
    if (overflowed) box = {kCargoListMarker, {}, {}, {}};

    // The cargo information of every layer stands at the foot of box 15, on the last lines that fit.
    QString information;
    const std::vector<RowTexts> layers = ReadRows(nakl, {"PARENTID", "CARGOINFO"});
    const auto mainLayer =
        std::find_if(layers.begin(), layers.end(), [](const RowTexts& r) { return IsMainRow(r); });
    if (mainLayer != layers.end()) information = mainLayer->value(QStringLiteral("CARGOINFO"));
    for (auto it = layers.begin(); it != layers.end(); ++it)
        if (it != mainLayer)
            information = AppendPart(information, it->value(QStringLiteral("CARGOINFO")), kLineBreak);
    if (!information.isEmpty() && m[0]) {
        BoxMeasure& box15 = *m[0];
        QString cargo = box[0];
        if (!cargo.isEmpty()) information.prepend(QStringLiteral("\n\n"));
        bool taller = box15.tallerThanBox(cargo + information);
        if (!cargo.isEmpty() && taller && cargo != kCargoListMarker) {
            box = {kCargoListMarker, {}, {}, {}};
            cargo = kCargoListMarker;
            taller = box15.tallerThanBox(cargo + information);
        }
        if (!taller) {
            information.prepend(QString(box15.capacity() - box15.lineCount(cargo + information), '\n'));
        } else {
            const int hidden = box15.lineCount(cargo + information) - box15.capacity();
            ctx.losses.Add(
                {QStringLiteral("G15"), hidden,
                 QStringLiteral("Информация о грузе не помещается в графу 15: не видно строк - %1."),
                 QStringLiteral("Сократите её или уменьшите шрифт графы 15 в параметрах печати.")});
        }
        box[0] = cargo + information;
    }

    for (int k = 0; k < 4; ++k)
        v.Set(columns[k], box[size_t(k)]);
    ctx.pages.cargoList = box[0].contains(kCargoListMarker);
    if (list) list->First();
    v.Post();
}

// ---------------------------------------------------------------- containers

void ComposeContainers(ComposeContext& ctx, int layerCount) {
    DBAlias* view = ctx.Alias(QStringLiteral("nakl_view"));
    DBAlias* kont = ctx.Alias(QStringLiteral("nakl_kont"));
    DBAlias* kontView = ctx.Alias(QStringLiteral("nakl_kont_view"));
    if (!ctx.Alias(QStringLiteral("nakl")) || !view || !kont || !kontView) {
        ctx.pages.containerStatement = false;
        return;
    }
    const std::vector<RowTexts> rows = ReadRows(kont);
    GridRefill grid(kontView, QStringLiteral("nakl_kont_view"));
    // One container present in every layer shows in the box; more go to the container statement.
    QString text;
    if (!rows.empty()) text = int(rows.size()) == layerCount ? ContainerText(rows.front()) : kStatementMarker;
    ViewEdit v(view);
    v.Set(QStringLiteral("G15_3"), text);
    for (const RowTexts& r : rows)
        grid.Add(r);
    ctx.pages.containerStatement = text.contains(kStatementMarker);
    v.Post();
}

// ---------------------------------------------------------------- seals

void ComposeSeals(ComposeContext& ctx, int layerCount) {
    DBAlias* view = ctx.Alias(QStringLiteral("nakl_view"));
    DBAlias* plomb = ctx.Alias(QStringLiteral("nakl_plomb"));
    DBAlias* plombView = ctx.Alias(QStringLiteral("nakl_plomb_view"));
    DBAlias* vag = ctx.Alias(QStringLiteral("nakl_vag"));
    ctx.losses.Clear(QStringLiteral("G19"));
    if (!ctx.Alias(QStringLiteral("nakl")) || !view || !plomb || !plombView || !vag) return;
    const RowTexts note = MainNoteRow(ctx, {"LINKTYPE"});
    const bool stays = staysInBox(vag, layerCount, note);
    GridRefill grid(plombView, QStringLiteral("nakl_plomb_view"));
    // The seals are read when the box or the grid shows them; for the statements their links are
    // enough.
    static const QStringList kAll = {"HID", "NAKL", "PARENTID", "KOL", "ADMN", "TYPEF", "NUM", "WAG", "KONT"};
    const std::vector<RowTexts> rows =
        stays || grid.Active() ? ReadRows(plomb, kAll) : std::vector<RowTexts>();
    const LayerIndex layerIndex(rows);
    ViewEdit v(view);
    static const QStringList kBox = boxColumns("G19_%1_%2", 1, 2, 7);
    v.Clear(kBox);

    std::array<std::unique_ptr<BoxMeasure>, 2> m;
    if (stays)
        m = {columnMeasure(ctx, QStringLiteral("G19_1_1")), columnMeasure(ctx, QStringLiteral("G19_2_1"))};
    std::array<QString, 2> totals;
    for (int main : MainRows(rows)) {
        const RowTexts& s = rows[size_t(main)];
        grid.Add(s);
        for (int child : layerIndex.Of(KeyOf(s)))
            grid.Add(rows[size_t(child)]);
        if (stays) {
            const SealTexts t = SealParts(s);
            appendLevel(totals, std::array<QString, 2>{t.count, t.text}, m);
        }
    }
    const int unlisted = stays ? 0 : unprintedSeals(ctx, plomb, vag);

    if (stays) {
        const QStringList counts = textLines(m[0].get(), totals[0]);
        const QStringList signs = textLines(m[1].get(), totals[1]);
        for (int i = 1; i <= qMin(7, int(signs.size())); ++i) {
            v.Set(QStringLiteral("G19_1_%1").arg(i), LineAt(counts, i));
            v.Set(QStringLiteral("G19_2_%1").arg(i), LineAt(signs, i));
        }
        const int hidden = int(signs.size()) - 7;
        if (hidden > 0 && !rows.empty())
            ctx.losses.Add(
                {QStringLiteral("G19"), hidden,
                 QStringLiteral("Графа 19 вмещает 7 строк: не видно строк пломб - %1."),
                 QStringLiteral("Отметьте \"На дополнительный лист\" в графе 19: там печатаются все "
                                "пломбы.")});
    } else if (unlisted > 0) {
        ctx.losses.Add(
            {QStringLiteral("G19"), unlisted,
             QStringLiteral("Пломбы, не привязанные ни к вагону, ни к контейнеру ведомости, не "
                            "печатаются ни в графе 19, ни в ведомости: %1."),
             QStringLiteral("Привяжите их к вагону или отметьте \"На дополнительный лист\" в графе 19.")});
    }
    v.Post();
}

} // namespace qm
